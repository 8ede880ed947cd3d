// Where no watchdog is built yet (Windows): a process killed while it
// holds input leaves it held, as the README's table says.
#include "watchdog.h"

namespace korvel_watchdog {

void Watch(const std::string&) {}

}  // namespace korvel_watchdog
