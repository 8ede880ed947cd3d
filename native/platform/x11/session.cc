// The platform operations on the one X connection of the process, in the
// order a command needs them, under one lock for every thread.
#include "session.h"

#include <mutex>

#include "../common/clock.h"
#include "bounds.h"
#include "connection.h"
#include "input.h"
#include "keys.h"
#include "owners.h"
#include "pointer.h"
#include "spare_keys.h"

namespace korvel_x11 {
namespace {

std::mutex mutex;
korvel_platform::Pace reads(korvel_platform::kReadSeconds);

// Connected, with the keymap read and our record on the display.
bool Up() {
  if (!Ready()) return false;
  if (session.owner == 0) {
    ReloadKeymap();
    if (session.connection == nullptr || !JoinDisplay()) {
      Forget();
      return false;
    }
  }
  return true;
}

// Up, with what the server said taken in: during a burst at most every few
// milliseconds unless `forced`. Reading is how a vanished server shows (as
// does writing), so ask once more after it.
bool CaughtUp(bool forced) {
  if (!Up()) return false;
  if (!reads.Due(forced)) return true;
  Drain();
  return Up();
}

// A press whose release comes in the same command: both go out together.
bool ReleaseFollows(const __CGEvent& event) {
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      return event.type == kCGEventLeftMouseDown || event.type == kCGEventRightMouseDown;
    case __CGEvent::Kind::Key:
      return event.down && !event.hasText;
    case __CGEvent::Kind::Wheel:
      return false;
  }
  return false;
}

}  // namespace

bool Trusted() {
  std::lock_guard<std::mutex> lock(mutex);
  NewCommand();
  if (!CaughtUp(false)) return false;
  ReleaseIdleSpareKeys();
  Flush();
  return session.connection != nullptr;
}

CGRect MainDisplayBounds() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Up()) return CGRect{};
  return MainDisplay();
}

void PlayEvent(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  const bool text = event.kind == __CGEvent::Kind::Key && event.hasText;
  // What a text types on follows the keymap, group and Caps Lock as they
  // are now.
  if (!(text ? CaughtUp(true) : Up())) return;
  if (!text) session.after_carriage_return = false;
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      PlayMouse(event);
      break;
    case __CGEvent::Kind::Wheel:
      PlayWheel(event);
      break;
    case __CGEvent::Kind::Key:
      PlayKey(event);
      break;
  }
  if (!ReleaseFollows(event)) Flush();
}

void Teardown() {
  std::lock_guard<std::mutex> lock(mutex);
  if (session.connection == nullptr) return;
  if (!Xcb().xcb_connection_has_error(session.connection)) {
    ReleaseEverything();
    ReleaseSpareKeys();
    LeaveDisplay();
    // A round trip before closing: the server drops what it has not yet
    // processed once it finds us gone.
    RoundTrip();
  }
  Forget();
}

}  // namespace korvel_x11
