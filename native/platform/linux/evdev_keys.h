// The Linux input (evdev) code of each physical key in the key table, as a
// US keyboard has it; the layout decides what each one types.
#ifndef KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_
#define KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_

#include <cstdint>

#include "../common/modifiers.h"
#include "../route.h"

namespace korvel_platform {

// 0 where the key table has no such key.
uint32_t EvdevKeyFor(uint16_t mac_code);

// The left-hand modifier keys.
uint32_t EvdevModifierKey(Modifier modifier);

// Pointer buttons.
constexpr uint32_t kEvdevLeftButton = 0x110;
constexpr uint32_t kEvdevRightButton = 0x111;

constexpr uint32_t EvdevButton(Button button) {
  return button == Button::kRight ? kEvdevRightButton : kEvdevLeftButton;
}

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_LINUX_EVDEV_KEYS_H_
