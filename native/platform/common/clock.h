// Monotonic time for the deadlines of every wait a backend makes.
#ifndef KORVEL_PLATFORM_COMMON_CLOCK_H_
#define KORVEL_PLATFORM_COMMON_CLOCK_H_

namespace korvel_platform {

// Seconds on a clock that never goes back.
double Now();

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_COMMON_CLOCK_H_
