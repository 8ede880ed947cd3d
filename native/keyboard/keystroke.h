#ifndef KORVEL_KEYBOARD_KEYSTROKE_H_
#define KORVEL_KEYBOARD_KEYSTROKE_H_

#include "held_record.h"
#include "platform/platform.h"

namespace korvel {

// Creates one keyboard event, lets `stamp` set what it carries, posts and
// releases it; an event the platform cannot create is skipped.
template <typename Stamp>
void Keystroke(CGKeyCode code, bool down, Stamp stamp) {
  CGEventRef event = CGEventCreateKeyboardEvent(nullptr, code, down);
  if (event == nullptr) return;
  stamp(event);
  CGEventPost(kCGHIDEventTap, event);
  CFRelease(event);
}

// A key held by keydown goes down (again, as a repeat) or up.
void PostHeldKey(const korvel_keys::Key& key, bool down, bool repeat);
// Lets go of a key held by keydown.
void ReleaseKey(const HeldPress& press);
// The modifier keys held by keydown let up before a text (down false) and
// pressed again after it (down true), so that the text types unmodified
// and apps still know what is held.
void PostModifiersAroundText(bool down);

}  // namespace korvel

#endif  // KORVEL_KEYBOARD_KEYSTROKE_H_
