#include "platform/x11/keyboard_state.h"

#include <cstdlib>

#include "platform/x11/connection.h"
#include "platform/x11/per_connection.h"

namespace korvel_x11 {
namespace {

// Groups past the first two are typed as the first.
constexpr size_t kTypedGroups = 2;

struct Known {
  GroupAndLocks keyboard;
  bool caps_request_pending = false;
  uint16_t caps_request = 0;
};
PerConnection<Known> known;

GroupAndLocks GroupAndLocksOf(uint8_t group, uint8_t locked_mods) {
  GroupAndLocks state;
  state.group = group < kTypedGroups ? group : 0;
  state.caps_locked = (locked_mods & XCB_MOD_MASK_LOCK) != 0;
  return state;
}

}  // namespace

const GroupAndLocks& KeyboardNow() { return known->keyboard; }

void ReadKeyboardState() {
  if (!Server().xkb) return;
  const XcbLibrary& xcb = Xcb();
  auto* reply = static_cast<xcb_xkb_get_state_reply_t*>(
      Await(xcb.xcb_xkb_get_state(Server().connection, XCB_XKB_ID_USE_CORE_KBD)));
  if (reply == nullptr) return;
  known->keyboard = GroupAndLocksOf(reply->group, reply->lockedMods);
  std::free(reply);
}

void TakeStateNotification(uint8_t group, uint8_t locked_mods, uint16_t sequence) {
  const GroupAndLocks told = GroupAndLocksOf(group, locked_mods);
  known->keyboard.group = told.group;
  const bool before_our_change =
      known->caps_request_pending && static_cast<int16_t>(static_cast<uint16_t>(sequence - known->caps_request)) < 0;
  if (!before_our_change) {
    known->keyboard.caps_locked = told.caps_locked;
    known->caps_request_pending = false;
  }
}

void NoteCapsRequest(bool locked, uint16_t sequence) {
  known->keyboard.caps_locked = locked;
  known->caps_request = sequence;
  known->caps_request_pending = true;
}

}  // namespace korvel_x11
