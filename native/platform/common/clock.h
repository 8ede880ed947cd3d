// Monotonic time for the deadlines of every wait a backend makes, and the
// pace at which a backend reads its server during a burst; std::chrono
// only, as every system of ours compiles it.
#ifndef KORVEL_PLATFORM_COMMON_CLOCK_H_
#define KORVEL_PLATFORM_COMMON_CLOCK_H_

namespace korvel_platform {

// Seconds on a clock that never goes back.
double Now();

// Says at most once per `seconds` (on a forced call, always) that it is
// time: how often a burst of commands stops to read what its server said,
// so the burst costs no read between its events.
class Pace {
 public:
  explicit constexpr Pace(double seconds) : seconds_(seconds) {}
  bool Due(bool forced = false) {
    const double now = Now();
    if (!forced && now - last_ < seconds_) return false;
    last_ = now;
    return true;
  }

 private:
  double seconds_;
  double last_ = -1e9;
};

// How often every backend reads its server during a burst.
constexpr double kReadSeconds = 0.005;

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_COMMON_CLOCK_H_
