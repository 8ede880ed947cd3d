// The Linux input (evdev) code of each physical key of the key table, as a
// US keyboard has it; the layout decides what each one types.
#ifndef KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_
#define KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_

#include <cstdint>

#include "platform/common/held.h"
#include "platform/common/modifiers.h"
#include "platform/route.h"

namespace korvel_linux {

// 0 where the key table has no such key.
uint32_t EvdevKeyFor(uint16_t mac_code);

// The left-hand modifier keys.
uint32_t EvdevModifierKey(korvel_platform::Modifier modifier);

// The evdev routes' keys (wlroots, the portal): `key(evdev, down)` presses
// or releases one on the route's own device.
//
// Holds exactly the modifiers of `flags`, by their left-hand keys.
template <typename Key>
void HoldEvdevModifiers(CGEventFlags flags, korvel_platform::HeldModifiers& held, const Key& key) {
  korvel_platform::MatchModifiers(flags, held, [&key](korvel_platform::Modifier modifier, bool down) {
    key(EvdevModifierKey(modifier), down);
    return true;
  });
}
// A key of the key table down or up, with the modifiers of `flags` held
// around its press through `hold(flags)`.
template <typename Hold, typename Key>
void PressEvdevKey(uint16_t mac_code, bool down, CGEventFlags flags, const Hold& hold, const Key& key) {
  const uint32_t evdev = EvdevKeyFor(mac_code);
  korvel_platform::PressAmidModifiers(down, flags, hold, [&key, evdev](bool key_down) {
    if (evdev != 0) key(evdev, key_down);
  });
}

// Pointer buttons: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA.
constexpr uint32_t EvdevButton(korvel_platform::Button button) {
  switch (button) {
    case korvel_platform::Button::kLeft:
      return 0x110;
    case korvel_platform::Button::kRight:
      return 0x111;
    case korvel_platform::Button::kMiddle:
      return 0x112;
    case korvel_platform::Button::kBack:
      return 0x113;
    case korvel_platform::Button::kForward:
      return 0x114;
  }
  return 0x110;
}

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_
