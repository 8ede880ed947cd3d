// Input posted with SendInput, keeping our own record of every key and
// button we hold. Every entry takes one lock for every thread.
#ifndef KORVEL_PLATFORM_WINDOWS_INPUT_H_
#define KORVEL_PLATFORM_WINDOWS_INPUT_H_

#include "../events.h"

namespace korvel_windows {

// The system refused input since the last look (a window of higher
// integrity, or the secure desktop); the answer is cleared by asking.
bool WasBlocked();

void PlayEvent(const __CGEvent& event);

// Lets go of every key and button we hold.
void ReleaseEverything();

}  // namespace korvel_windows

#endif  // KORVEL_PLATFORM_WINDOWS_INPUT_H_
