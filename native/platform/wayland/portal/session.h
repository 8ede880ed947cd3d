// The portal route as the Linux chooser sees it: whether it is offered,
// asking for consent, trust, the main display, playing events, teardown.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_SESSION_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_SESSION_H_

#include "../../events.h"
#include "../../linux/backend.h"

namespace korvel_portal {

korvel_linux::Offer Offered();
bool Ask();
bool Trusted();
CGRect MainDisplayBounds();
void PlayEvent(const __CGEvent& event);
void Teardown();

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_SESSION_H_
