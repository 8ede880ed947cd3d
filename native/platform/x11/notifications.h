// What the server tells us between our requests: RandR changes (the main
// display moved), XKB state (group, Caps Lock) and keymap changes.
#ifndef KORVEL_PLATFORM_X11_NOTIFICATIONS_H_
#define KORVEL_PLATFORM_X11_NOTIFICATIONS_H_

#include "platform/x11/library.h"

namespace korvel_x11 {

// Hands one event on to the part of the backend it concerns.
void TakeNotification(const xcb_generic_event_t* event);

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_NOTIFICATIONS_H_
