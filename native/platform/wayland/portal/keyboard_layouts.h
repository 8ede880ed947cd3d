// The active keyboard layout as the desktop tells it on the session bus
// (KDE's keyboard service), for servers that never tell their EIS clients
// the group: KWin sends its whole keymap, every layout a group of it, and
// no modifiers event, so without this a text is typed on the first layout.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_KEYBOARD_LAYOUTS_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_KEYBOARD_LAYOUTS_H_

#include <cstdint>

#include "platform/wayland/portal/dbus_library.h"

namespace korvel_portal {

// Asks for the active layout and watches for its changes; nothing where the
// desktop has no such service.
void WatchKeyboardLayout(DBusConnection* bus);

// Takes in `message` when it tells a change of layout; anything else is
// left alone.
void TakeInLayoutChange(DBusMessage* message);

// The active layout's index, which is its group in the server's keymap;
// false when the desktop has told none.
bool DesktopLayout(uint32_t& group);

void ForgetKeyboardLayout();

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_KEYBOARD_LAYOUTS_H_
