// The one private X connection of the process, shared by every thread that
// loads the module. Every entry takes the session's lock.
#ifndef KORVEL_PLATFORM_X11_SESSION_H_
#define KORVEL_PLATFORM_X11_SESSION_H_

#include "../events.h"

namespace korvel_x11 {

// Connected (reconnecting if the server went away) with XTEST present.
bool Trusted();

// The main display in root-window coordinates; zero when not connected.
CGRect MainDisplayBounds();

// Plays one event through XTest and flushes it.
void PlayEvent(const __CGEvent& event);

// Releases every key and button we hold, clears our spare-key mappings and
// closes the connection.
void Teardown();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_SESSION_H_
