// User Interface Privilege Isolation: Windows drops, without a word (the
// return value and GetLastError say nothing), input a process posts to a
// window of a process with a higher integrity level, such as an elevated
// console or an installer.
#ifndef KORVEL_PLATFORM_WINDOWS_INTEGRITY_H_
#define KORVEL_PLATFORM_WINDOWS_INTEGRITY_H_

namespace korvel_windows {

// Input posted now would reach the foreground window: its process runs at
// our integrity level or below (no foreground window counts as reachable;
// a process we may not look at counts as higher). Decided once per
// foreground window.
bool ForegroundWindowReachable();

}  // namespace korvel_windows

#endif  // KORVEL_PLATFORM_WINDOWS_INTEGRITY_H_
