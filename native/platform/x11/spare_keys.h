// Characters the layout lacks are typed on spare keycodes that we map to
// them. X clients translate a key press with the mapping they hold when
// they handle it, which may be late: so a key is pressed only once clients
// have had time to take in its new mapping, and mapped again only once a
// client that lags behind has handled its last press.
#ifndef KORVEL_PLATFORM_X11_SPARE_KEYS_H_
#define KORVEL_PLATFORM_X11_SPARE_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/x11/connection.h"

namespace korvel_x11 {

// One level of a spare keycode: each carries a character of its own, the
// second typed with Shift.
struct SpareKey {
  xcb_keycode_t keycode;
  uint8_t level = 0;       // 0 unshifted, 1 with Shift
  uint32_t keysym = 0;     // 0: nothing of ours on it
  double ready_at = 0;     // clients have taken in its mapping
  double reusable_at = 0;  // clients have handled its last press
  // For a keycode lent to us (Keymap::lendable): the symbol it is given
  // back with; 0 for a spare one.
  uint32_t lent = 0;
};

// The levels of the spare keycodes this process has claimed on the
// display, both levels of a keycode side by side.
const std::vector<SpareKey>& OurSpareKeys();
// Changes whenever a keycode is claimed or given back.
unsigned SpareKeysVersion();
// Every keycode from `first` on, `count` of them, is one of ours.
bool OnlyOurSpareKeys(unsigned first, unsigned count);

// The spare key carrying keysyms[at], ready to press now. When no key
// carries it, maps it together with the characters after it that need keys
// (one wait for all). `keysyms` holds 0 for characters the layout types.
// Those from `text_end` on are not the text's but likely next (the rest of
// an alphabet): they take keys that are free or unused for a while, never
// one a character typed in the last seconds is on. Null when no key can
// carry keysyms[at].
SpareKey* SpareKeyFor(const std::vector<uint32_t>& keysyms, size_t at, size_t text_end);

// Caps Lock swaps the two levels of `key`'s keycode (a letter and its
// capital).
bool CapsSwaps(const SpareKey& key);

// After pressing `key`.
void NotePress(SpareKey& key);

// The keymap was read again: our keys keep what they still carry.
void KeepSpareKeys();

// Gives our spare keys back when unused for a while (clearing what they
// carry), or now.
void ReleaseIdleSpareKeys();
void ReleaseSpareKeys();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_SPARE_KEYS_H_
