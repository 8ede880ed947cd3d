#include "platform/x11/input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/linux/lagging_client.h"
#include "platform/x11/connection.h"
#include "platform/x11/keyboard_state.h"
#include "platform/x11/keymap.h"
#include "platform/x11/per_connection.h"

namespace korvel_x11 {
namespace {

constexpr size_t kFakeInputBytes = 36;
constexpr size_t kLatchLockBytes = 16;
constexpr size_t kKeyMappingBytes = 16;

struct Ours {
  Held held;
  // Spare keys are mapped again only once it has handled their last press.
  korvel_linux::LaggingClient clients;
};
PerConnection<Ours> ours;

void FakeInput(uint8_t type, uint8_t detail, xcb_window_t window, int16_t x, int16_t y) {
  if (Server().connection == nullptr) return;
  Queue(kFakeInputBytes);
  Xcb().xcb_test_fake_input(Server().connection, type, detail, XCB_CURRENT_TIME, window, x, y, 0);
}

void LockCaps(bool locked) {
  if (Server().connection == nullptr) return;
  Queue(kLatchLockBytes);
  const xcb_void_cookie_t request = Xcb().xcb_xkb_latch_lock_state(
      Server().connection, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK, locked ? XCB_MOD_MASK_LOCK : 0, 0, 0, 0, 0, 0);
  NoteCapsRequest(locked, static_cast<uint16_t>(request.sequence));
}

int16_t Pixel(double coordinate) {
  const double nearest = std::nearbyint(coordinate);
  return static_cast<int16_t>(std::clamp(nearest, static_cast<double>(std::numeric_limits<int16_t>::min()),
                                         static_cast<double>(std::numeric_limits<int16_t>::max())));
}

void SendKey(xcb_keycode_t keycode, bool down) {
  FakeInput(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_NONE, 0, 0);
  if (down) ours->clients.NotePress();
}

void SendButton(uint8_t button, bool down) {
  FakeInput(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_NONE, 0, 0);
}

}  // namespace

const Held& HeldNow() { return ours->held; }
double ClientsDoneAt() { return ours->clients.DoneAt(); }

void FakeKey(xcb_keycode_t keycode, bool down) {
  if (keycode == 0) return;
  SendKey(keycode, down);
  ours->held.keys.Note(keycode, down);
  ++ours->held.version;
}

void FakeButton(uint8_t button, bool down) {
  SendButton(button, down);
  ours->held.buttons.Note(button, down);
  ++ours->held.version;
}

// XTest moves the pointer within the screen it is on (or by a layout of
// screens the server may not have): onto our screen it is warped instead.
bool WarpedOntoOurScreen(int16_t x, int16_t y) {
  const XcbLibrary& xcb = Xcb();
  auto* pointer =
      static_cast<xcb_query_pointer_reply_t*>(Await(xcb.xcb_query_pointer(Server().connection, Server().root)));
  if (pointer == nullptr) return false;
  const bool elsewhere = !pointer->same_screen;
  std::free(pointer);
  if (elsewhere) {
    Queue(24);
    xcb.xcb_warp_pointer(Server().connection, XCB_NONE, Server().root, 0, 0, 0, 0, x, y);
  }
  return elsewhere;
}

void FakeMotion(CGPoint point) {
  const int16_t x = Pixel(point.x);
  const int16_t y = Pixel(point.y);
  if (Server().other_screens && WarpedOntoOurScreen(x, y)) return;
  FakeInput(XCB_MOTION_NOTIFY, 0, Server().root, x, y);
}

// XTest's relative motion (detail 1): the server moves the pointer by the
// step through the XTEST device's acceleration, and raw-motion readers get
// the step itself.
void FakeRelativeMotion(int32_t dx, int32_t dy) {
  FakeInput(XCB_MOTION_NOTIFY, 1, XCB_NONE, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
}

void Tap(xcb_keycode_t keycode) {
  FakeKey(keycode, true);
  FakeKey(keycode, false);
}

void HoldModifiers(CGEventFlags flags) {
  korvel_platform::MatchModifiers(flags, ours->held.modifiers, [](Modifier modifier, bool down) {
    FakeKey(CurrentKeymap().modifiers[modifier], down);
    return true;
  });
}

void MapKeycode(xcb_keycode_t keycode, uint32_t unshifted, uint32_t shifted) {
  if (Server().connection == nullptr) return;
  const xcb_keysym_t both[2] = {unshifted != 0 ? unshifted : shifted, shifted != 0 ? shifted : unshifted};
  Queue(kKeyMappingBytes);
  Xcb().xcb_change_keyboard_mapping(Server().connection, 1, keycode, 2, both);
}

void GiveBackKeycode(xcb_keycode_t keycode, uint32_t keysym) {
  if (Server().connection == nullptr) return;
  const xcb_keysym_t levels[2] = {keysym, 0};
  Queue(kKeyMappingBytes);
  Xcb().xcb_change_keyboard_mapping(Server().connection, 1, keycode, 2, levels);
}

void UnlockCapsForText() {
  if (!KeyboardNow().caps_locked || ours->held.caps_owed) return;
  ours->held.caps_owed = true;
  ++ours->held.version;
  LockCaps(false);
}

void GiveCapsBack() {
  if (!ours->held.caps_owed) return;
  LockCaps(true);
  ours->held.caps_owed = false;
  ++ours->held.version;
}

void ReleaseLeftBehind(const std::vector<uint32_t>& keys, const std::vector<uint32_t>& buttons, bool caps_owed) {
  // Only what a process of ours could have held: keycodes the server has,
  // the buttons the route presses (1 to 9).
  constexpr uint32_t kLastButton = 9;
  const xcb_setup_t* setup = Xcb().xcb_get_setup(Server().connection);
  for (const uint32_t keycode : keys) {
    if (keycode >= setup->min_keycode && keycode <= setup->max_keycode) {
      SendKey(static_cast<xcb_keycode_t>(keycode), false);
    }
  }
  for (const uint32_t button : buttons) {
    if (button >= 1 && button <= kLastButton) SendButton(static_cast<uint8_t>(button), false);
  }
  if (caps_owed) LockCaps(true);
}

void ReleaseEverything() {
  ours->held.keys.ReleaseAll([](uint32_t keycode) { SendKey(static_cast<xcb_keycode_t>(keycode), false); });
  ours->held.buttons.ReleaseAll([](uint32_t button) { SendButton(static_cast<uint8_t>(button), false); });
  ours->held.modifiers = {};
  ++ours->held.version;
  GiveCapsBack();
}

}  // namespace korvel_x11
