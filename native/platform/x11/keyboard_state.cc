#include "platform/x11/keyboard_state.h"

#include <cstdlib>

#include "platform/x11/connection.h"

namespace korvel_x11 {
namespace {

// Groups past the first two are typed as the first.
constexpr size_t kTypedGroups = 2;

GroupAndLocks keyboard;
bool caps_request_pending = false;
uint16_t caps_request = 0;

GroupAndLocks GroupAndLocksOf(uint8_t group, uint8_t locked_mods) {
  GroupAndLocks state;
  state.group = group < kTypedGroups ? group : 0;
  state.caps_locked = (locked_mods & XCB_MOD_MASK_LOCK) != 0;
  return state;
}

}  // namespace

const GroupAndLocks& KeyboardNow() { return keyboard; }

void ReadKeyboardState() {
  if (!Server().xkb) return;
  const XcbLibrary& xcb = Xcb();
  auto* reply = static_cast<xcb_xkb_get_state_reply_t*>(
      Await(xcb.xcb_xkb_get_state(Server().connection, XCB_XKB_ID_USE_CORE_KBD)));
  if (reply == nullptr) return;
  keyboard = GroupAndLocksOf(reply->group, reply->lockedMods);
  std::free(reply);
}

void TakeStateNotification(uint8_t group, uint8_t locked_mods, uint16_t sequence) {
  const GroupAndLocks told = GroupAndLocksOf(group, locked_mods);
  keyboard.group = told.group;
  const bool before_our_change =
      caps_request_pending && static_cast<int16_t>(static_cast<uint16_t>(sequence - caps_request)) < 0;
  if (!before_our_change) {
    keyboard.caps_locked = told.caps_locked;
    caps_request_pending = false;
  }
}

void NoteCapsRequest(bool locked, uint16_t sequence) {
  keyboard.caps_locked = locked;
  caps_request = sequence;
  caps_request_pending = true;
}

void ForgetKeyboardState() {
  keyboard = GroupAndLocks();
  caps_request_pending = false;
  caps_request = 0;
}

}  // namespace korvel_x11
