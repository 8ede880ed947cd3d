// XTest input, keeping our own record of every key and button we hold, of
// Caps Lock when we owe it back, and of how far behind a lagging client
// may be in handling our key presses.
#ifndef KORVEL_PLATFORM_X11_INPUT_H_
#define KORVEL_PLATFORM_X11_INPUT_H_

#include <vector>

#include "platform/common/held.h"
#include "platform/platform.h"
#include "platform/x11/library.h"

namespace korvel_x11 {

struct Held {
  korvel_platform::HeldInput keys;
  korvel_platform::HeldInput buttons;
  korvel_platform::HeldModifiers modifiers{};
  bool caps_owed = false;  // we unlocked Caps Lock and owe it back
  // Changes whenever keys, buttons or the debt do: what the display-wide
  // record says is written again when it has.
  unsigned version = 0;
};

const Held& HeldNow();

// When a lagging client (linux/lagging_client.h) would have handled every
// key we have pressed so far.
double ClientsDoneAt();

void FakeKey(xcb_keycode_t keycode, bool down);
void FakeButton(uint8_t button, bool down);
void FakeMotion(CGPoint point);
// The pointer moved by a step of pixels.
void FakeRelativeMotion(int32_t dx, int32_t dy);
void Tap(xcb_keycode_t keycode);

// Holds exactly the modifiers of `flags` among those we press ourselves.
void HoldModifiers(CGEventFlags flags);

// Puts `unshifted` and `shifted` on the two levels of `keycode`; where one
// is 0 the other goes on both (a lone keysym would be case-folded on the
// shifted one). Both 0 leave the keycode without symbols.
void MapKeycode(xcb_keycode_t keycode, uint32_t unshifted, uint32_t shifted);
// Gives a lent keycode its one symbol back, as the layout had it: on the
// first level alone.
void GiveBackKeycode(xcb_keycode_t keycode, uint32_t keysym);

// Caps Lock would turn typed letters to capitals: off while a text is
// typed (owed back), and locked again after it.
void UnlockCapsForText();
void GiveCapsBack();

// What a process that is gone left held: released, and not ours to
// remember.
void ReleaseLeftBehind(const std::vector<uint32_t>& keys, const std::vector<uint32_t>& buttons, bool caps_owed);

// Lets go of every key and button we hold, and gives Caps Lock back.
void ReleaseEverything();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_INPUT_H_
