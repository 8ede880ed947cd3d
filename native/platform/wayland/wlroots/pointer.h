// Our virtual pointer: absolute motion on the main display (or the whole
// layout once a command points off it), relative motion, five buttons
// (left, right, middle, back, forward) and both wheels, each closed with a
// frame.
#ifndef KORVEL_PLATFORM_WAYLAND_WLROOTS_POINTER_H_
#define KORVEL_PLATFORM_WAYLAND_WLROOTS_POINTER_H_

#include "platform/route.h"
#include "platform/wayland/wlroots/connection.h"

namespace korvel_wlroots {

// Made (again, when the main display moved to another output) as needed;
// false when the compositor would not.
bool PointerReady();

// `point` in the layout's logical coordinates.
void MovePointer(CGPoint point);
void MovePointerBy(int32_t dx, int32_t dy, CGPoint landing);
void PressButton(korvel_platform::Button button, bool down);
void Scroll(const korvel_platform::WheelTurn& turn);
void ReleaseButtons();

bool HasPointer();
// The pointer goes (the connection is closing).
void DropPointer();

}  // namespace korvel_wlroots

#endif  // KORVEL_PLATFORM_WAYLAND_WLROOTS_POINTER_H_
