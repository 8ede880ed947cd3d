// The pointer through XTest: motion, five buttons, and wheel steps as
// presses of buttons 4 to 7.
#ifndef KORVEL_PLATFORM_X11_POINTER_H_
#define KORVEL_PLATFORM_X11_POINTER_H_

#include <cstdint>

#include "platform/route.h"

namespace korvel_x11 {

void MovePointer(CGPoint point);
void MovePointerBy(int32_t dx, int32_t dy, CGPoint landing);
void PressButton(korvel_platform::Button button, bool down);
void Scroll(const korvel_platform::WheelTurn& turn);

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_POINTER_H_
