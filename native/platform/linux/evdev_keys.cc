#include "platform/linux/evdev_keys.h"

#include "key_table.h"

namespace korvel_linux {

uint32_t EvdevKeyFor(uint16_t mac_code) {
  const korvel_keys::Key* key = korvel_keys::KeyByMacCode(mac_code);
  return key != nullptr ? key->evdev : 0;
}

uint32_t EvdevModifierKey(korvel_platform::Modifier modifier) {
  return korvel_keys::KeyByCode(korvel_platform::kModifierKeyCodes[modifier])->evdev;
}

}  // namespace korvel_linux
