#include "keys.h"

#include <windows.h>

namespace korvel_windows {
namespace {

struct Entry {
  uint16_t mac_code;
  PhysicalKey key;
};

constexpr Entry kKeys[] = {
    {0, {0x1E}},
    {1, {0x1F}},
    {2, {0x20}},
    {3, {0x21}},
    {4, {0x23}},
    {5, {0x22}},
    {6, {0x2C}},
    {7, {0x2D}},
    {8, {0x2E}},
    {9, {0x2F}},
    {11, {0x30}},
    {12, {0x10}},
    {13, {0x11}},
    {14, {0x12}},
    {15, {0x13}},
    {16, {0x15}},
    {17, {0x14}},
    {18, {0x02}},
    {19, {0x03}},
    {20, {0x04}},
    {21, {0x05}},
    {22, {0x07}},
    {23, {0x06}},
    {25, {0x0A}},
    {26, {0x08}},
    {28, {0x09}},
    {29, {0x0B}},
    {31, {0x18}},
    {32, {0x16}},
    {34, {0x17}},
    {35, {0x19}},
    {37, {0x26}},
    {38, {0x24}},
    {40, {0x25}},
    {45, {0x31}},
    {46, {0x32}},
    {36, {0x1C, false, VK_RETURN}},
    {48, {0x0F, false, VK_TAB}},
    {51, {0x0E, false, VK_BACK}},
    {53, {0x01, false, VK_ESCAPE}},
    {117, {0x53, true, VK_DELETE}},
    {115, {0x47, true, VK_HOME}},
    {119, {0x4F, true, VK_END}},
    {116, {0x49, true, VK_PRIOR}},
    {121, {0x51, true, VK_NEXT}},
    {123, {0x4B, true, VK_LEFT}},
    {124, {0x4D, true, VK_RIGHT}},
    {125, {0x50, true, VK_DOWN}},
    {126, {0x48, true, VK_UP}},
};

constexpr PhysicalKey kModifierKeys[kModifierCount] = {
    {0x2A, false, VK_LSHIFT}, {0x1D, false, VK_LCONTROL}, {0x38, false, VK_LMENU}, {0x5B, true, VK_LWIN}};

// The layout of the window that gets the keys.
HKL ActiveLayout() {
  const HWND foreground = GetForegroundWindow();
  return GetKeyboardLayout(foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0);
}

}  // namespace

PhysicalKey KeyFor(uint16_t mac_code) {
  for (const Entry& entry : kKeys) {
    if (entry.mac_code == mac_code) return entry.key;
  }
  return PhysicalKey{};
}

uint16_t VirtualKeyOf(const PhysicalKey& key) {
  if (key.fixed_vk != 0) return key.fixed_vk;
  return static_cast<uint16_t>(MapVirtualKeyExW(key.scan, MAPVK_VSC_TO_VK_EX, ActiveLayout()));
}

PhysicalKey ModifierKey(Modifier modifier) { return kModifierKeys[modifier]; }
uint16_t ModifierVirtualKey(Modifier modifier) { return kModifierKeys[modifier].fixed_vk; }

}  // namespace korvel_windows
