// What the server's keyboard looks like to us: which keycode is each Mac
// key, where each character of the layout sits, and which keycodes are spare.
#ifndef KORVEL_PLATFORM_X11_KEYMAP_H_
#define KORVEL_PLATFORM_X11_KEYMAP_H_

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/common/modifiers.h"
#include "platform/linux/keysyms.h"
#include "platform/x11/library.h"

namespace korvel_x11 {

struct KeyPlace {
  xcb_keycode_t keycode;
  bool shifted;  // level 2 of its group
  // Caps Lock swaps its two levels (a letter and its capital).
  bool caps_swaps = false;
};

using korvel_platform::kAlt;
using korvel_platform::kControl;
using korvel_platform::kModifierCount;
using korvel_platform::kShift;
using korvel_platform::kSuper;
using korvel_platform::Modifier;

struct Keymap {
  // Indexed by the key table's key code; 0 where this server has no such
  // key.
  std::array<xcb_keycode_t, 256> by_mac_code{};
  std::array<xcb_keycode_t, kModifierCount> modifiers{};
  xcb_keycode_t return_key = 0;
  xcb_keycode_t tab_key = 0;
  // Characters of the layout by keysym, for the first two groups.
  std::array<std::unordered_map<uint32_t, KeyPlace>, 2> layout;
  // The symbols on the two levels of each keycode, as the server has them now.
  std::array<std::array<uint32_t, 2>, 256> level_keysyms{};
  // Keycodes with no symbols at all (or ours), free to carry any character.
  std::vector<xcb_keycode_t> spare;
  // Keycodes that may be lent to a character when no spare one is free:
  // each has one symbol, of a multimedia key or a function key past F12,
  // and is no key of the key table; given back with it.
  struct Lendable {
    xcb_keycode_t keycode;
    uint32_t keysym;
  };
  std::vector<Lendable> lendable;
};

using korvel_linux::KeysymFor;

// Reads the keyboard of the connected server (a few round trips). The
// keycodes in `ours` carry characters we mapped: they count as spare.
Keymap LoadKeymap(bool with_xkb, const std::vector<xcb_keycode_t>& ours);

// The keymap as we last read it, and whether the server has changed it
// since (then it is read again before the next key).
const Keymap& CurrentKeymap();

// Whether the server maps `keycode` to these two symbols now, unshifted
// and shifted (asked now, not from the keymap we hold).
bool KeycodeCarriesOnly(xcb_keycode_t keycode, uint32_t unshifted, uint32_t shifted);
bool KeymapStale();
void SetCurrentKeymap(Keymap keymap);
void KeymapChanged();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_KEYMAP_H_
