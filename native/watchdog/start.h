// Starting the watchdog, per system (posix.cc, windows.cc): the page the
// records go to, shared with a watchdog started now; null where none could
// be started, and then why.
#ifndef KORVEL_WATCHDOG_START_H_
#define KORVEL_WATCHDOG_START_H_

#include "watchdog/shared_record.h"
#include "watchdog/watchdog.h"

namespace korvel_watchdog {

struct Started {
  SharedRecord* page = nullptr;
  WatchdogState state;
};

Started StartWatchdog();

}  // namespace korvel_watchdog

#endif  // KORVEL_WATCHDOG_START_H_
