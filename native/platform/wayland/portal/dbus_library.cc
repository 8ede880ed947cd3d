#include "platform/wayland/portal/dbus_library.h"

#include "platform/linux/library.h"

namespace korvel_portal {

const DBusLibrary& DBus() {
  static const DBusLibrary library = KORVEL_LOAD_LIBRARY(DBusLibrary, "libdbus-1.so.3", KORVEL_DBUS_CALLS);
  return library;
}

}  // namespace korvel_portal
