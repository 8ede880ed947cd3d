// Our virtual keyboard: keys of the key table on the person's own keymap,
// with modifiers around them, and text on keymaps made for it.
#ifndef KORVEL_PLATFORM_WAYLAND_WLROOTS_KEYBOARD_H_
#define KORVEL_PLATFORM_WAYLAND_WLROOTS_KEYBOARD_H_

#include <cstdint>
#include <vector>

#include "platform/wayland/wlroots/connection.h"

namespace korvel_wlroots {

// Made as needed, with a keymap; false when the compositor would not.
bool KeyboardReady();

// A key of the key table (Mac key code) down or up; the modifiers in
// `flags` are held around its press.
void PressKey(uint16_t mac_code, bool down, CGEventFlags flags);

// Types each character of a text.
void TypeText(const std::vector<uint32_t>& code_points);

// Lets go of every key and modifier we hold.
void ReleaseKeys();

bool HasKeyboard();
// The keyboard goes (the connection is closing).
void DropKeyboard();

}  // namespace korvel_wlroots

#endif  // KORVEL_PLATFORM_WAYLAND_WLROOTS_KEYBOARD_H_
