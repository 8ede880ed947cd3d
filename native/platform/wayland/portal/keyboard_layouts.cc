#include "keyboard_layouts.h"

#include "bus.h"

namespace korvel_portal {
namespace {

constexpr const char* kService = "org.kde.keyboard";
constexpr const char* kPath = "/Layouts";
constexpr const char* kInterface = "org.kde.KeyboardLayouts";
// The service answers at once where it runs; the bus answers at once where
// it does not.
constexpr int kReplyMilliseconds = 1000;

bool known = false;
uint32_t active = 0;

}  // namespace

void WatchKeyboardLayout(DBusConnection* bus) {
  // Watched before asking, so that no change between the two is missed.
  Watch(bus, std::string("type='signal',interface='") + kInterface + "',member='layoutChanged',path='" + kPath + "'");
  Arguments arguments;
  arguments.start_service = false;
  DBusMessage* reply = Call(bus, kService, kPath, kInterface, "getLayout", arguments, kReplyMilliseconds);
  if (reply == nullptr) return;
  uint32_t index = 0;
  if (FirstNumber(reply, index)) {
    active = index;
    known = true;
  }
  DBus().dbus_message_unref(reply);
}

bool TakeInLayoutChange(DBusMessage* message) {
  if (!IsSignal(message, kInterface, "layoutChanged", kPath)) return false;
  uint32_t index = 0;
  if (FirstNumber(message, index)) {
    active = index;
    known = true;
  }
  return true;
}

bool DesktopLayout(uint32_t& group) {
  group = active;
  return known;
}

void ForgetKeyboardLayout() { known = false; }

}  // namespace korvel_portal
