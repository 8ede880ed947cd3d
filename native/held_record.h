// What this process holds through keydown and mousedown, in the order it
// was pressed, one record for every thread. Held modifiers act on every
// event after them, as a person's would: their flags go on it, and a move
// while a button is held is that button's drag.
#ifndef KORVEL_HELD_RECORD_H_
#define KORVEL_HELD_RECORD_H_

#include <vector>

#include "key_table.h"
#include "platform/platform.h"

namespace korvel {

struct HeldPress {
  const korvel_keys::Key* key;  // null for a button
  CGMouseButton button;
  CGPoint at;       // where a button went down
  int click_state;  // the click state its down carried
};

// A key goes down: false when it is held already (the press is a repeat).
bool NoteKeyDown(const korvel_keys::Key& key);
// A key comes up: false when this process does not hold it.
bool NoteKeyUp(const korvel_keys::Key& key);
// A button goes down: false when it is held already.
bool NoteButtonDown(CGMouseButton button, CGPoint at, int click_state);
bool HoldsButton(CGMouseButton button);
// A key held now whose Mac key code is `code`.
bool HoldsKeyCode(CGKeyCode code);
// A button comes up: false when this process does not hold it; else the
// click state its down carried.
bool NoteButtonUp(CGMouseButton button, int& click_state);

// The flags a key holds while it is down: its modifier and its side's
// device bit; 0 for a key that is no modifier.
CGEventFlags FlagsOf(const korvel_keys::Key& key);
// The flags of the modifier keys held now; 0 when none is.
CGEventFlags HeldModifierFlags();
// The modifier keys held now, in the order they went down.
std::vector<const korvel_keys::Key*> HeldModifierKeys();

// What a mouse event takes from what is held, read at once: the modifiers'
// flags and whether a button is held (the one held first, which a move
// drags with).
struct HeldForMouse {
  CGEventFlags flags;
  bool dragging;
  CGMouseButton button;
};
HeldForMouse HeldNowForMouse();

// The press made last, forgotten as it is handed over; false when nothing
// is held.
bool TakeLastHeld(HeldPress& press);

}  // namespace korvel

#endif  // KORVEL_HELD_RECORD_H_
