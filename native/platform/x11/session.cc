// The X11 route for the Linux chooser: trust is a working connection with
// XTEST, the main display is the RandR primary monitor, and events are
// played through XTest. Everything runs on the one private X connection of
// the process (shared by every thread that loads the module), in the order
// a command needs it, under one lock for every thread.
#include <mutex>

#include "platform/common/clock.h"
#include "platform/linux/backend.h"
#include "platform/route.h"
#include "platform/x11/bounds.h"
#include "platform/x11/connection.h"
#include "platform/x11/input.h"
#include "platform/x11/keyboard_state.h"
#include "platform/x11/keymap.h"
#include "platform/x11/keys.h"
#include "platform/x11/notifications.h"
#include "platform/x11/owners.h"
#include "platform/x11/per_connection.h"
#include "platform/x11/pointer.h"
#include "platform/x11/spare_keys.h"

namespace korvel_x11 {
namespace {

std::mutex mutex;
korvel_platform::Pace reads(korvel_platform::kReadSeconds);
korvel_platform::Route route({MovePointer, MovePointerBy, PressButton, Scroll, PressKey,
                              korvel_platform::LiftByReleasing<PressKey>, TypeText},
                             korvel_platform::Repeats::kHosts);

// Connected, with the keymap read and our record on the display.
bool ConnectedAndJoined() {
  static const bool hooked = (SetConnectionHooks({TakeNotification, SyncRecord, ForgetConnectionState}), true);
  if (!hooked || !Ready()) return false;
  if (!JoinedDisplay()) {
    // A new connection: nothing typed on it yet.
    route.Restart();
    ReadKeyboardState();
    ReloadKeymap();
    if (Server().connection == nullptr || !JoinDisplay()) {
      Disconnect();
      return false;
    }
  }
  return true;
}

// Connected and joined, with what the server said taken in: during a burst at most every few
// milliseconds unless `forced`. Reading is how a vanished server shows (as
// does writing), so ask once more after it.
bool ConnectedAndCaughtUp(bool forced) {
  if (!ConnectedAndJoined()) return false;
  if (!reads.Due(forced)) return true;
  Drain();
  return ConnectedAndJoined();
}

// Connected (reconnecting if the server went away) with XTEST present.
bool Trusted() {
  std::lock_guard<std::mutex> lock(mutex);
  NewCommand();
  if (!ConnectedAndCaughtUp(false)) return false;
  ReleaseIdleSpareKeys();
  Flush();
  return Server().connection != nullptr;
}

// The main display in root-window coordinates; zero when not connected.
CGRect MainDisplayBounds() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!ConnectedAndJoined()) return CGRect{};
  return MainDisplay();
}

std::vector<korvel_platform::Display> DisplayList() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!ConnectedAndJoined()) return {};
  return Displays();
}

// Plays one event through XTest; it goes out with the rest of its command.
void PlayEvent(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  const bool text = event.kind == __CGEvent::Kind::Key && event.hasText;
  // What a text types on follows the keymap, group and Caps Lock as they
  // are now.
  if (!(text ? ConnectedAndCaughtUp(true) : ConnectedAndJoined())) return;
  route.Play(event);
}

// The command's events in one write.
void Deliver() {
  std::lock_guard<std::mutex> lock(mutex);
  if (Server().connection != nullptr) Flush();
}

// Every character of a text has a key, mapped now for the whole text at
// once where the layout lacks it.
bool CanType(const std::vector<uint32_t>& code_points) {
  std::lock_guard<std::mutex> lock(mutex);
  return ConnectedAndCaughtUp(true) && KeysForText(code_points);
}

// Releases every key and button we hold, clears our spare-key mappings and
// closes the connection.
void Teardown() {
  std::lock_guard<std::mutex> lock(mutex);
  if (Server().connection == nullptr) return;
  if (!Xcb().xcb_connection_has_error(Server().connection)) {
    ReleaseEverything();
    ReleaseSpareKeys();
    LeaveDisplay();
    // A round trip before closing: the server drops what it has not yet
    // processed once it finds us gone.
    RoundTrip();
  }
  Disconnect();
}

}  // namespace
}  // namespace korvel_x11

namespace korvel_linux {

const Backend& X11Backend() {
  static const Backend backend = {"x11", nullptr, korvel_x11::Trusted, korvel_x11::Trusted,
                                  korvel_x11::MainDisplayBounds, korvel_x11::DisplayList, korvel_x11::PlayEvent,
                                  korvel_x11::Deliver, korvel_x11::CanType, korvel_x11::Teardown,
                                  // XTest keys stay down when the client that pressed them goes.
                                  false};
  return backend;
}

}  // namespace korvel_linux
