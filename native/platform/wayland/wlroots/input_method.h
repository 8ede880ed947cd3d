// Text committed whole through the input-method protocol, for characters a
// virtual keyboard cannot bring to every client: Chromium's Wayland key
// events carry 16 bits of a keysym's character, so one outside the BMP
// arrives there as another. The seat has one input method at a time, so
// ours is taken only for the command of such a text and given back at its
// end: never held while idle, never taken from the person's own.
#ifndef KORVEL_PLATFORM_WAYLAND_WLROOTS_INPUT_METHOD_H_
#define KORVEL_PLATFORM_WAYLAND_WLROOTS_INPUT_METHOD_H_

#include <cstdint>
#include <vector>

namespace korvel_wlroots {

// How long the focused client has to enable its text input once an input
// method appears (it answers the compositor's enter with an enable; Chromium
// within a millisecond).
constexpr double kTextInputSeconds = 0.1;
// After a client without text input (or the person's own input method)
// declined, texts go by the keymap for this long without asking again (a
// burst of texts into such a client waits once), unless a click or a key
// of ours may have moved the keyboard's focus meanwhile.
constexpr double kDeclinedSeconds = 1;

// Whether a text has characters that only the input method brings whole.
bool WantsInputMethod(const std::vector<uint32_t>& code_points);

// Takes the seat's input method and waits for the focused client to
// enable text input; false, with nothing held, where the compositor has no
// such protocol, another input method holds the seat, or the focused
// client has no text input enabled in time (then not asked again for
// kDeclinedSeconds).
bool OpenInputMethod();

// A click or a key may have given the keyboard's focus to a client that
// takes text input: the next text asks again.
void FocusMayHaveMoved();

// Taken, and the focused client's text input still enabled.
bool InputMethodActive();

// The characters, committed as text into the focused client.
void CommitText(const std::vector<uint32_t>& code_points);

// Gives the input method back: the client's text input is left, as it
// was before.
void CloseInputMethod();

}  // namespace korvel_wlroots

#endif  // KORVEL_PLATFORM_WAYLAND_WLROOTS_INPUT_METHOD_H_
