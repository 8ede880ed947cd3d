// The keys of the key table as Windows knows them: physical keys of a US
// keyboard, by their set-1 scan codes.
#ifndef KORVEL_PLATFORM_WINDOWS_KEYS_H_
#define KORVEL_PLATFORM_WINDOWS_KEYS_H_

#include <windows.h>

#include <cstdint>

#include "platform/common/modifiers.h"

namespace korvel_windows {

struct PhysicalKey {
  uint16_t scan = 0;      // 0: no such key
  bool extended = false;  // the E0 prefix
  uint16_t fixed_vk = 0;  // for keys whose meaning no layout changes
};

// By Mac virtual key code.
PhysicalKey KeyFor(uint16_t mac_code);

// The layout of the window that gets the keys.
HKL ActiveLayout();

// The virtual key the active layout gives the physical key.
uint16_t VirtualKeyOf(const PhysicalKey& key);

using korvel_platform::kModifierCount;
using korvel_platform::Modifier;
PhysicalKey ModifierKey(Modifier modifier);
uint16_t ModifierVirtualKey(Modifier modifier);

}  // namespace korvel_windows

#endif  // KORVEL_PLATFORM_WINDOWS_KEYS_H_
