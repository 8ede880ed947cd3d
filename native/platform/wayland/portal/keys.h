// Keys and text on the EIS keyboard: physical keys by their evdev codes,
// with the left modifier keys pressed around them, and text typed with the
// keys and levels of the server's own keymap.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_KEYS_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_KEYS_H_

#include <cstdint>
#include <vector>

#include "platform/route.h"

namespace korvel_portal {

void PressKey(uint16_t mac_code, bool down, CGEventFlags flags);
void TypeText(const std::vector<uint32_t>& code_points);
// Whether the server's keymap has a key for every character.
bool KeymapTypes(const std::vector<uint32_t>& code_points);
void PressButton(korvel_platform::Button button, bool down);
// Lets go of every key and button we hold.
void ReleaseAll();
// Forgets what we held on a connection that is gone: its server let go.
void ForgetHeld();

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_KEYS_H_
