// The active group and Caps Lock of the core keyboard, kept current by XKB
// state notifications and by our own changes to Caps Lock.
#ifndef KORVEL_PLATFORM_X11_KEYBOARD_STATE_H_
#define KORVEL_PLATFORM_X11_KEYBOARD_STATE_H_

#include <cstddef>
#include <cstdint>

namespace korvel_x11 {

struct GroupAndLocks {
  size_t group = 0;
  bool caps_locked = false;
};

const GroupAndLocks& KeyboardNow();

// Read once at connect; notifications keep it current after that.
void ReadKeyboardState();
// A state notification, the sequence number of our last request the server
// had handled when it sent it.
void TakeStateNotification(uint8_t group, uint8_t locked_mods, uint16_t sequence);
// We asked for Caps Lock so by request `sequence`: the state is ours now,
// and notifications sent before the server handled it tell an older one.
void NoteCapsRequest(bool locked, uint16_t sequence);

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_KEYBOARD_STATE_H_
