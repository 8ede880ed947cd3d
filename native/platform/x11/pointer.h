// The pointer through XTest: motion, the left and right buttons, and wheel
// steps as presses of buttons 4 and 5.
#ifndef KORVEL_PLATFORM_X11_POINTER_H_
#define KORVEL_PLATFORM_X11_POINTER_H_

#include <cstdint>

#include "../route.h"

namespace korvel_x11 {

void MovePointer(CGPoint point);
void PressButton(korvel_platform::Button button, bool down);
// Positive lines scroll up.
void Scroll(int32_t lines);

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_POINTER_H_
