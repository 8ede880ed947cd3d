// The main display of the X screen: the RandR primary monitor, else the
// primary output, else the first monitor, else the whole root window.
#ifndef KORVEL_PLATFORM_X11_BOUNDS_H_
#define KORVEL_PLATFORM_X11_BOUNDS_H_

#include "../platform.h"

namespace korvel_x11 {

// Kept between commands and read again after a RandR change notification,
// or when it is older than a second (hand-set monitors are announced to
// nobody). Zero when the server does not answer.
CGRect MainDisplay();

// RandR told of a change: read the bounds again at the next look.
void BoundsChanged();
void ForgetBounds();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_BOUNDS_H_
