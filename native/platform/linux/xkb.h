// libxkbcommon, loaded at run time, declared here from its published API:
// compiling a keymap and following the modifier state that keys make.
#ifndef KORVEL_PLATFORM_LINUX_XKB_H_
#define KORVEL_PLATFORM_LINUX_XKB_H_

#include <cstdint>
#include <string>

#include "platform/linux/library.h"

namespace korvel_linux {

struct XkbContext;
struct XkbKeymap;
struct XkbState;

// xkb keycodes are Linux (evdev) key codes plus 8.
constexpr uint32_t kXkbEvdevOffset = 8;
constexpr int kXkbKeymapTextFormat = 1;
constexpr int kXkbKeyUp = 0;
constexpr int kXkbKeyDown = 1;
constexpr int kXkbModsDepressed = 1 << 0;
constexpr int kXkbModsLatched = 1 << 1;
constexpr int kXkbModsLocked = 1 << 2;
constexpr int kXkbLayoutEffective = 1 << 7;

#define KORVEL_XKB_CALLS(X)                                                                                  \
  X(XkbContext*, xkb_context_new, (int flags))                                                               \
  X(XkbKeymap*, xkb_keymap_new_from_string, (XkbContext * context, const char* text, int format, int flags)) \
  X(XkbKeymap*, xkb_keymap_new_from_names, (XkbContext * context, const void* names, int flags))             \
  X(char*, xkb_keymap_get_as_string, (XkbKeymap * keymap, int format))                                       \
  X(void, xkb_keymap_unref, (XkbKeymap * keymap))                                                            \
  X(XkbState*, xkb_state_new, (XkbKeymap * keymap))                                                          \
  X(void, xkb_state_unref, (XkbState * state))                                                               \
  X(int, xkb_state_update_key, (XkbState * state, uint32_t keycode, int direction))                          \
  X(uint32_t, xkb_state_serialize_mods, (XkbState * state, int components))                                  \
  X(uint32_t, xkb_state_serialize_layout, (XkbState * state, int components))                                \
  X(uint32_t, xkb_keymap_min_keycode, (XkbKeymap * keymap))                                                  \
  X(uint32_t, xkb_keymap_max_keycode, (XkbKeymap * keymap))                                                  \
  X(uint32_t, xkb_state_key_get_one_sym, (XkbState * state, uint32_t keycode))                               \
  X(uint32_t, xkb_keysym_to_utf32, (uint32_t keysym))                                                        \
  X(uint32_t, xkb_keysym_to_upper, (uint32_t keysym))                                                        \
  X(int, xkb_state_update_mask,                                                                              \
    (XkbState * state, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t depressed_layout,     \
     uint32_t latched_layout, uint32_t locked_layout))

struct XkbLibrary {
  KORVEL_XKB_CALLS(KORVEL_CALL_POINTER)
  bool complete = false;
};

// Loaded on first use and kept for the life of the process.
const XkbLibrary& Xkb();

// One context for every keymap the process compiles; null without the
// library.
XkbContext* SharedXkbContext();

// Whether `keymap` is a whole keyboard's layout, as a person's keyboard
// has: Return, Escape, the arrows, the editing and the function keys on
// their own keycodes. A keymap another program's virtual keyboard made for
// the characters it types is not, and never stands for the person's.
bool IsKeyboardLayout(const std::string& keymap);

// Whether a key with these two levels is one Caps Lock acts on, as XKB
// takes a key whose second symbol is the capital of its first: the lock
// gives the second, and Shift then the first. False without the library.
bool IsCasePair(uint32_t first, uint32_t second);
// Whether a symbol is its own capital: Caps Lock, on a key it does not
// swap the levels of, leaves it as it is (it capitalizes what a key gives).
bool IsOwnCapital(uint32_t keysym);

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_XKB_H_
