// The one call the held record makes: the first record that is not empty
// starts the watchdog, and every record goes to the page it reads.
#include <mutex>

#include "watchdog/start.h"
#include "watchdog/watchdog.h"

namespace korvel_watchdog {
namespace {

std::mutex mutex;
bool tried = false;
SharedRecord* shared = nullptr;

}  // namespace

void Watch(const std::string& record) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!tried) {
    if (record.empty()) return;
    tried = true;
    shared = StartWatchdog();
  }
  if (shared != nullptr) Publish(*shared, record);
}

}  // namespace korvel_watchdog
