#include "platform/windows/keys.h"

#include <windows.h>

#include "key_table.h"

namespace korvel_windows {
namespace {

PhysicalKey FromTable(const korvel_keys::Key* key) {
  return key != nullptr ? PhysicalKey{key->scan, key->extended, key->fixed_vk} : PhysicalKey{};
}

}  // namespace

HKL ActiveLayout() {
  const HWND foreground = GetForegroundWindow();
  return GetKeyboardLayout(foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0);
}

PhysicalKey KeyFor(uint16_t mac_code) { return FromTable(korvel_keys::KeyByMacCode(mac_code)); }

uint16_t VirtualKeyOf(const PhysicalKey& key) {
  if (key.fixed_vk != 0) return key.fixed_vk;
  return static_cast<uint16_t>(MapVirtualKeyExW(key.scan, MAPVK_VSC_TO_VK_EX, ActiveLayout()));
}

PhysicalKey ModifierKey(Modifier modifier) {
  return FromTable(korvel_keys::KeyByCode(korvel_platform::kModifierKeyCodes[modifier]));
}

uint16_t ModifierVirtualKey(Modifier modifier) { return ModifierKey(modifier).fixed_vk; }

}  // namespace korvel_windows
