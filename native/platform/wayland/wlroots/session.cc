// The wlroots route for the Linux chooser: the compositor's virtual pointer
// and keyboard protocols, with no permission prompt.
#include <mutex>

#include "platform/common/clock.h"
#include "platform/linux/backend.h"
#include "platform/route.h"
#include "platform/wayland/wlroots/connection.h"
#include "platform/wayland/wlroots/input_method.h"
#include "platform/wayland/wlroots/keyboard.h"
#include "platform/wayland/wlroots/pointer.h"

namespace korvel_wlroots {
namespace {

// A text the input method was opened for is committed through it whole:
// line ends and tabs too, as characters (as a Mac's text event carries
// them), since a client may handle a key after text committed later.
void Type(const std::vector<uint32_t>& code_points) {
  if (InputMethodActive()) return CommitText(code_points);
  TypeText(code_points);
}

// A press of a button or a key may move the keyboard's focus.
void Press(korvel_platform::Button button, bool down) {
  if (down) FocusMayHaveMoved();
  PressButton(button, down);
}
void Key(uint16_t mac_code, bool down, CGEventFlags flags) {
  if (down) FocusMayHaveMoved();
  PressKey(mac_code, down, flags);
}

std::mutex mutex;
korvel_platform::Pace reads(korvel_platform::kReadSeconds);
korvel_platform::Route route({MovePointer, MovePointerBy, Press, Scroll, Key,
                              korvel_platform::LiftByReleasing<PressKey>, Type},
                             korvel_platform::Repeats::kHosts);

// Our devices go before the connection does.
void DropDevices() {
  CloseInputMethod();
  DropPointer();
  DropKeyboard();
}

// Connected with both devices ready. Every command asks for trust first,
// which takes in what the compositor has told us since the last one.
bool DevicesReady() {
  static const bool hooked = (SetBeforeDisconnect(DropDevices), true);
  if (!hooked || Connect() != korvel_linux::Offer::kOffered) return false;
  const bool fresh = !HasPointer() || !HasKeyboard();
  if (!PointerReady() || !KeyboardReady()) {
    Disconnect();
    return false;
  }
  if (!fresh) return true;
  // New devices: nothing typed on them yet, nothing held. They are the
  // compositor's before we answer that input works.
  route.Restart();
  return RoundTrip();
}

korvel_linux::Offer Offered() {
  std::lock_guard<std::mutex> lock(mutex);
  return Connect();
}

bool Trusted() {
  std::lock_guard<std::mutex> lock(mutex);
  // A compositor that went away shows when we read (or write): then a new
  // one is tried. Reading at most every few milliseconds keeps a burst of
  // commands at one write each.
  if (connection.display != nullptr && reads.Due()) TakeInEvents();
  return DevicesReady();
}

CGRect MainDisplayBounds() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!DevicesReady()) return CGRect{};
  const Output* main = MainOutput();
  return main != nullptr ? BoundsOf(*main) : CGRect{};
}

// The outputs need the connection only: listing them makes no devices.
std::vector<korvel_platform::Display> DisplayList() {
  std::lock_guard<std::mutex> lock(mutex);
  if (Connect() == korvel_linux::Offer::kUnreachable || !TakeInEvents()) return {};
  return Outputs();
}

void PlayEvent(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!DevicesReady()) return;
  route.Play(event);
}

// Any text keeps every character through the keymap but those outside
// the BMP, which need the input method where the client takes text input:
// it is taken for this command only.
bool PrepareText(const std::vector<uint32_t>& code_points) {
  std::lock_guard<std::mutex> lock(mutex);
  if (WantsInputMethod(code_points) && DevicesReady()) OpenInputMethod();
  return true;
}

// The command's requests in one write, the input method given back in it.
void Deliver() {
  std::lock_guard<std::mutex> lock(mutex);
  if (connection.display == nullptr) return;
  CloseInputMethod();
  Flush();
}

void Teardown() {
  std::lock_guard<std::mutex> lock(mutex);
  if (connection.display == nullptr) return;
  ReleaseButtons();
  ReleaseKeys();
  // The compositor has our releases before our devices go.
  RoundTrip();
  Disconnect();
}

}  // namespace
}  // namespace korvel_wlroots

namespace korvel_linux {

const Backend& WlrootsBackend() {
  static const Backend backend = {"wlroots", korvel_wlroots::Offered, korvel_wlroots::Trusted, korvel_wlroots::Trusted,
                                  korvel_wlroots::MainDisplayBounds, korvel_wlroots::DisplayList,
                                  korvel_wlroots::PlayEvent, korvel_wlroots::Deliver, korvel_wlroots::PrepareText,
                                  korvel_wlroots::Teardown,
                                  // sway lets go of a gone virtual keyboard's keys, not of its pointer's buttons.
                                  false};
  return backend;
}

}  // namespace korvel_linux
