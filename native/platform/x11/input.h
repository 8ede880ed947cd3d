// XTest input, keeping our own record of every key and button we hold.
#ifndef KORVEL_PLATFORM_X11_INPUT_H_
#define KORVEL_PLATFORM_X11_INPUT_H_

#include "../platform.h"
#include "library.h"

namespace korvel_x11 {

void FakeKey(xcb_keycode_t keycode, bool down);
void FakeButton(uint8_t button, bool down);
void FakeMotion(CGPoint point);
void Tap(xcb_keycode_t keycode);

// Holds exactly the modifiers of `flags` among those we press ourselves.
void HoldModifiers(CGEventFlags flags);

// Puts `unshifted` and `shifted` on the two levels of `keycode`; where one
// is 0 the other goes on both (a lone keysym would be case-folded on the
// shifted one). Both 0 leave the keycode without symbols.
void MapKeycode(xcb_keycode_t keycode, uint32_t unshifted, uint32_t shifted);

// Locks or unlocks Caps Lock on the core keyboard.
void LockCaps(bool locked);

// Lets go of every key and button we hold, and gives Caps Lock back.
void ReleaseEverything();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_INPUT_H_
