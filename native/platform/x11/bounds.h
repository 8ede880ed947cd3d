// The displays of the X screen: its RandR monitors, and the main one among
// them: the primary monitor, else the primary output, else the first
// monitor, else the whole root window. Other X screens are other desktops.
#ifndef KORVEL_PLATFORM_X11_BOUNDS_H_
#define KORVEL_PLATFORM_X11_BOUNDS_H_

#include <vector>

#include "platform/common/displays.h"
#include "platform/platform.h"

namespace korvel_x11 {

// Kept between commands and read again after a RandR change notification,
// or when it is older than a second (hand-set monitors are announced to
// nobody). Zero when the server does not answer.
CGRect MainDisplay();
// Every RandR monitor by its name, in root-window pixels, the main one
// marked; the screen alone ("screen") where the server has no monitors.
std::vector<korvel_platform::Display> Displays();

// RandR told of a change: read the bounds again at the next look.
void BoundsChanged();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_BOUNDS_H_
