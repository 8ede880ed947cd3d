// User Interface Privilege Isolation: Windows drops, without a word (the
// return value and GetLastError say nothing), input a process posts to a
// window of a process with a higher integrity level, such as an elevated
// console or an installer.
#ifndef KORVEL_PLATFORM_WINDOWS_INTEGRITY_H_
#define KORVEL_PLATFORM_WINDOWS_INTEGRITY_H_

#include "platform/platform.h"

namespace korvel_windows {

// Keys and text posted now would reach the foreground window: its process
// runs at our integrity level or below (no foreground window counts as
// reachable; a process we may not look at counts as higher). Decided once
// per foreground window.
bool ForegroundWindowReachable();

// Pointer input at `point` (physical pixels of the virtual desktop) would
// reach the top-level window there, which is what mouse input goes to,
// whatever window is in front. Decided once per window.
bool WindowAtReachable(CGPoint point);

}  // namespace korvel_windows

#endif  // KORVEL_PLATFORM_WINDOWS_INTEGRITY_H_
