// Keys and text through XTest: named keys on the keycodes of the physical
// keys, text on the layout's keys where it has them and on spare keys
// mapped for the purpose where it does not.
#ifndef KORVEL_PLATFORM_X11_KEYS_H_
#define KORVEL_PLATFORM_X11_KEYS_H_

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace korvel_x11 {

// Reads the keymap again, keeping our spare keys out of the layout.
void ReloadKeymap();

// A key of the key table (Mac key code) down or up, with the modifiers of
// `flags` held around its press.
void PressKey(uint16_t mac_code, bool down, CGEventFlags flags);

// Whether every character of a text has a key: those the layout lacks are
// mapped to spare keys now, for the whole text at once.
bool KeysForText(const std::vector<uint32_t>& code_points);

// Types each character of a text.
void TypeText(const std::vector<uint32_t>& code_points);

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_KEYS_H_
