// The pointer through XTest: motion, the left and right buttons, and wheel
// steps as presses of buttons 4 and 5.
#ifndef KORVEL_PLATFORM_X11_POINTER_H_
#define KORVEL_PLATFORM_X11_POINTER_H_

#include "../events.h"

namespace korvel_x11 {

void PlayMouse(const __CGEvent& event);
void PlayWheel(const __CGEvent& event);

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_POINTER_H_
