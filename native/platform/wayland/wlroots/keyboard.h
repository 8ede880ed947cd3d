// Our virtual keyboard: keys of the key table on the person's own keymap,
// with modifiers around them, and text on keymaps made for it.
#ifndef KORVEL_PLATFORM_WAYLAND_WLROOTS_KEYBOARD_H_
#define KORVEL_PLATFORM_WAYLAND_WLROOTS_KEYBOARD_H_

#include <string_view>

#include "connection.h"

namespace korvel_wlroots {

// Made as needed, with a keymap; false when the compositor would not.
bool KeyboardReady();

// A key of the key table (Mac key code) down or up; the modifiers in
// `flags` are held around its press.
void PressKey(uint16_t mac_code, bool down, CGEventFlags flags);

// Types each character of `text`; `after_carriage_return` carries a CR
// that ended the previous piece.
void TypeText(std::u16string_view text, bool after_carriage_return);

// Lets go of every key and modifier we hold.
void ReleaseKeys();

}  // namespace korvel_wlroots

#endif  // KORVEL_PLATFORM_WAYLAND_WLROOTS_KEYBOARD_H_
