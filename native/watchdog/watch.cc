// The one call the held record makes: the first record that is not empty
// starts the watchdog, and every record goes to the page it reads.
#include <cstdio>
#include <mutex>

#include "watchdog/start.h"
#include "watchdog/watchdog.h"

namespace korvel_watchdog {
namespace {

std::mutex mutex;
bool tried = false;
Started started;

}  // namespace

void Watch(const std::string& record) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!tried) {
    if (record.empty()) return;
    tried = true;
    started = StartWatchdog();
    // An app that runs without one (a packager left it out) is told, once.
    if (started.page == nullptr) {
      std::fprintf(stderr, "korvel-input: no watchdog (%s: %s): input held when this process is killed stays held\n",
                   started.state.state, started.state.detail.c_str());
    }
  }
  if (started.page != nullptr) Publish(*started.page, record);
}

WatchdogState WatchdogNow() {
  std::lock_guard<std::mutex> lock(mutex);
  return tried ? started.state : WatchdogState{};
}

}  // namespace korvel_watchdog
