// The wlroots route's platform operations on the one connection of the
// process, under one lock for every thread.
#ifndef KORVEL_PLATFORM_WAYLAND_WLROOTS_SESSION_H_
#define KORVEL_PLATFORM_WAYLAND_WLROOTS_SESSION_H_

#include "../../linux/backend.h"

namespace korvel_wlroots {

// Whether the session's compositor offers both virtual input managers.
korvel_linux::Offer Offered();
// Connected (reconnecting if the compositor went away) with our virtual
// pointer and keyboard made.
bool Trusted();
// The main output in the layout's logical coordinates; zero when unknown.
CGRect MainDisplayBounds();
void PlayEvent(const __CGEvent& event);
// Releases what we hold, destroys our devices and disconnects.
void Teardown();

}  // namespace korvel_wlroots

#endif  // KORVEL_PLATFORM_WAYLAND_WLROOTS_SESSION_H_
