#include "dbus_library.h"

#include "../../common/library.h"

namespace korvel_portal {
namespace {

using korvel_platform::OpenLibrary;
using korvel_platform::Resolve;

#define KORVEL_DBUS_RESOLVE(result, name, parameters) \
  complete = Resolve(handle, #name, library.name) && complete;

DBusLibrary Load() {
  DBusLibrary library;
  void* handle = OpenLibrary("libdbus-1.so.3");
  bool complete = true;
  KORVEL_DBUS_CALLS(KORVEL_DBUS_RESOLVE)
  library.complete = complete;
  return library;
}

#undef KORVEL_DBUS_RESOLVE

}  // namespace

const DBusLibrary& DBus() {
  static const DBusLibrary library = Load();
  return library;
}

}  // namespace korvel_portal
