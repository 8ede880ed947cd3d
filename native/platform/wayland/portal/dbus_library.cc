#include "dbus_library.h"

#include "../../linux/library.h"

namespace korvel_portal {

const DBusLibrary& DBus() {
  static const DBusLibrary library =
      korvel_platform::LoadLibrary<DBusLibrary>("libdbus-1.so.3", [](void* handle, DBusLibrary& library) {
        bool complete = true;
        KORVEL_DBUS_CALLS(KORVEL_RESOLVE_CALL)
        return complete;
      });
  return library;
}

}  // namespace korvel_portal
