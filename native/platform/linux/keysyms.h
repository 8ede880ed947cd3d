// The X keysym of a character, as X servers and xkb keymaps name it.
#ifndef KORVEL_PLATFORM_LINUX_KEYSYMS_H_
#define KORVEL_PLATFORM_LINUX_KEYSYMS_H_

#include <cstdint>

namespace korvel_linux {

constexpr uint32_t kReturnKeysym = 0xff0d;
constexpr uint32_t kTabKeysym = 0xff09;

// Latin-1 keysyms are the code points themselves; every other character
// has its Unicode keysym.
inline uint32_t KeysymFor(uint32_t code_point) {
  const bool latin1 = (code_point >= 0x20 && code_point <= 0x7E) || (code_point >= 0xA0 && code_point <= 0xFF);
  return latin1 ? code_point : 0x01000000 | code_point;
}

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_KEYSYMS_H_
