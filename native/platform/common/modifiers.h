// The modifier keys our backends press around a key: the left Shift,
// Control, Alt (Option) and Super (Command, Windows) keys, in this order.
#ifndef KORVEL_PLATFORM_COMMON_MODIFIERS_H_
#define KORVEL_PLATFORM_COMMON_MODIFIERS_H_

#include "platform/platform.h"

namespace korvel_platform {

enum Modifier { kShift, kControl, kAlt, kSuper, kModifierCount };

// The event flag that asks for each modifier, and all four.
constexpr CGEventFlags kModifierFlags[kModifierCount] = {kCGEventFlagMaskShift, kCGEventFlagMaskControl,
                                                         kCGEventFlagMaskAlternate, kCGEventFlagMaskCommand};
constexpr CGEventFlags kModifierMask =
    kCGEventFlagMaskShift | kCGEventFlagMaskControl | kCGEventFlagMaskAlternate | kCGEventFlagMaskCommand;

// The key each modifier is pressed on, by its code in the key table.
constexpr const char* kModifierKeyCodes[kModifierCount] = {"ShiftLeft", "ControlLeft", "AltLeft", "MetaLeft"};

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_COMMON_MODIFIERS_H_
