// The Linux input (evdev) code of each physical key of the key table, as a
// US keyboard has it; the layout decides what each one types.
#ifndef KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_
#define KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_

#include <cstdint>

#include "platform/common/modifiers.h"
#include "platform/route.h"

namespace korvel_platform {

// 0 where the key table has no such key.
uint32_t EvdevKeyFor(uint16_t mac_code);

// The left-hand modifier keys.
uint32_t EvdevModifierKey(Modifier modifier);

// Pointer buttons: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA.
constexpr uint32_t EvdevButton(Button button) {
  switch (button) {
    case Button::kLeft:
      return 0x110;
    case Button::kRight:
      return 0x111;
    case Button::kMiddle:
      return 0x112;
    case Button::kBack:
      return 0x113;
    case Button::kForward:
      return 0x114;
  }
  return 0x110;
}

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_
