// Nothing this process holds stays held when it dies, however it dies: a
// small process of the module's own (korvel_input_watchdog, beside the
// module file) is told what is held whenever that changes, and when this
// process ends it lets go of exactly that through the same platform route,
// then ends too. Started with the first held press, so commands cost what
// they did until something is held; one for the whole process.
#ifndef KORVEL_WATCHDOG_WATCHDOG_H_
#define KORVEL_WATCHDOG_WATCHDOG_H_

#include <string>

namespace korvel_watchdog {

// What this process holds now, whole (record.h); empty when nothing is.
void Watch(const std::string& record);

// How the watchdog stands: "not needed yet" until something is first held,
// then "running", "dies with its job" (Windows: a job the host is in
// forbids breaking away), "missing" (`detail`: the path looked at) or
// "failed" (`detail`: why). Said once on stderr when it is missing or failed.
struct WatchdogState {
  const char* state = "not needed yet";
  std::string detail;
};
WatchdogState WatchdogNow();

}  // namespace korvel_watchdog

#endif  // KORVEL_WATCHDOG_WATCHDOG_H_
