// Input posted with SendInput, keeping our own record of every key and
// button we hold. Every entry takes one lock for every thread.
#ifndef KORVEL_PLATFORM_WINDOWS_INPUT_H_
#define KORVEL_PLATFORM_WINDOWS_INPUT_H_

#include "platform/events.h"

namespace korvel_windows {

// The system refuses our input: the last SendInput call was not taken
// whole, and a step of nothing is not taken now either (a session whose
// input goes nowhere). Kept until Windows takes input again.
bool StillBlocked();

void PlayEvent(const __CGEvent& event);

// Releases Windows refused before go out again (after each command).
void RetryRefusedReleases();

// Lets go of every key and button we hold.
void ReleaseEverything();

}  // namespace korvel_windows

#endif  // KORVEL_PLATFORM_WINDOWS_INPUT_H_
