#include "platform/linux/evdev_keys.h"

#include "key_table.h"

namespace korvel_platform {

uint32_t EvdevKeyFor(uint16_t mac_code) {
  const korvel_keys::Key* key = korvel_keys::KeyByMacCode(mac_code);
  return key != nullptr ? key->evdev : 0;
}

uint32_t EvdevModifierKey(Modifier modifier) { return korvel_keys::KeyByCode(kModifierKeyCodes[modifier])->evdev; }

}  // namespace korvel_platform
