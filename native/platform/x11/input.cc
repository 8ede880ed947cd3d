#include "input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "connection.h"

namespace korvel_x11 {
namespace {

constexpr size_t kFakeInputBytes = 36;
// What we assume of a busy client: it handles a key press in this time, and
// it is never further behind than this. Spare keys are mapped again only
// once such a client has handled their last press.
constexpr double kClientKeySeconds = 0.02;
constexpr double kMostClientLagSeconds = 3;
constexpr size_t kLatchLockBytes = 16;
constexpr size_t kKeyMappingBytes = 16;

void FakeInput(uint8_t type, uint8_t detail, xcb_window_t window, int16_t x, int16_t y) {
  if (session.connection == nullptr) return;
  Queue(kFakeInputBytes);
  Xcb().xcb_test_fake_input(session.connection, type, detail, XCB_CURRENT_TIME, window, x, y, 0);
}

int16_t Pixel(double coordinate) {
  const double nearest = std::nearbyint(coordinate);
  return static_cast<int16_t>(std::clamp(nearest, static_cast<double>(std::numeric_limits<int16_t>::min()),
                                         static_cast<double>(std::numeric_limits<int16_t>::max())));
}

}  // namespace

void FakeKey(xcb_keycode_t keycode, bool down) {
  if (keycode == 0) return;
  FakeInput(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_NONE, 0, 0);
  session.held_keys.Note(keycode, down);
  session.record_stale = true;
  if (down) {
    const double now = Now();
    session.clients_done_at =
        std::min(std::max(session.clients_done_at, now) + kClientKeySeconds, now + kMostClientLagSeconds);
  }
}

void FakeButton(uint8_t button, bool down) {
  FakeInput(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_NONE, 0, 0);
  session.held_buttons.Note(button, down);
  session.record_stale = true;
}

// XTest moves the pointer within the screen it is on (or by a layout of
// screens the server may not have): onto our screen it is warped instead.
bool WarpedOntoOurScreen(int16_t x, int16_t y) {
  const XcbLibrary& xcb = Xcb();
  auto* pointer =
      static_cast<xcb_query_pointer_reply_t*>(Await(xcb.xcb_query_pointer(session.connection, session.root)));
  if (pointer == nullptr) return false;
  const bool elsewhere = !pointer->same_screen;
  std::free(pointer);
  if (elsewhere) {
    Queue(24);
    xcb.xcb_warp_pointer(session.connection, XCB_NONE, session.root, 0, 0, 0, 0, x, y);
  }
  return elsewhere;
}

void FakeMotion(CGPoint point) {
  const int16_t x = Pixel(point.x);
  const int16_t y = Pixel(point.y);
  if (session.other_screens && WarpedOntoOurScreen(x, y)) return;
  FakeInput(XCB_MOTION_NOTIFY, 0, session.root, x, y);
}

void Tap(xcb_keycode_t keycode) {
  FakeKey(keycode, true);
  FakeKey(keycode, false);
}

void HoldModifiers(CGEventFlags flags) {
  korvel_platform::MatchModifiers(flags, session.held_modifiers, [](Modifier modifier, bool down) {
    FakeKey(session.keymap.modifiers[modifier], down);
    return true;
  });
}

void MapKeycode(xcb_keycode_t keycode, uint32_t unshifted, uint32_t shifted) {
  if (session.connection == nullptr) return;
  const xcb_keysym_t both[2] = {unshifted != 0 ? unshifted : shifted, shifted != 0 ? shifted : unshifted};
  Queue(kKeyMappingBytes);
  Xcb().xcb_change_keyboard_mapping(session.connection, 1, keycode, 2, both);
}

void LockCaps(bool locked) {
  if (session.connection == nullptr) return;
  Queue(kLatchLockBytes);
  const xcb_void_cookie_t request = Xcb().xcb_xkb_latch_lock_state(
      session.connection, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK, locked ? XCB_MOD_MASK_LOCK : 0, 0, 0, 0, 0, 0);
  // The state is ours now; notifications sent before the server has
  // handled this request tell an older one.
  session.keyboard.caps_locked = locked;
  session.caps_request = static_cast<uint16_t>(request.sequence);
  session.caps_request_pending = true;
}

void ReleaseEverything() {
  session.held_keys.ReleaseAll([](uint32_t keycode) { FakeKey(static_cast<xcb_keycode_t>(keycode), false); });
  session.held_buttons.ReleaseAll([](uint32_t button) { FakeButton(static_cast<uint8_t>(button), false); });
  session.held_modifiers = {};
  if (session.caps_cleared) {
    LockCaps(true);
    session.caps_cleared = false;
    session.record_stale = true;
  }
}

}  // namespace korvel_x11
