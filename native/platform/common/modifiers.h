// The modifier keys our backends press around a key: the left Shift,
// Control, Alt (Option) and Super (Command, Windows) keys, in this order.
#ifndef KORVEL_PLATFORM_COMMON_MODIFIERS_H_
#define KORVEL_PLATFORM_COMMON_MODIFIERS_H_

#include "../platform.h"

namespace korvel_platform {

enum Modifier { kShift, kControl, kAlt, kSuper, kModifierCount };

// The event flag that asks for each modifier.
constexpr CGEventFlags kModifierFlags[kModifierCount] = {kCGEventFlagMaskShift, kCGEventFlagMaskControl,
                                                         kCGEventFlagMaskAlternate, kCGEventFlagMaskCommand};

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_COMMON_MODIFIERS_H_
