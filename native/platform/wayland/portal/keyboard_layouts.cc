#include "platform/wayland/portal/keyboard_layouts.h"

#include "platform/wayland/portal/bus.h"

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

// A reply to getLayout, or a layoutChanged signal: the index comes first.
void RememberIndex(DBusMessage* message) {
  uint32_t index = 0;
  if (!FirstNumber(message, index)) return;
  active = index;
  known = true;
}

}  // namespace

void WatchKeyboardLayout(DBusConnection* bus) {
  // Watched before asking, so that no change between the two is missed.
  Watch(bus, std::string("type='signal',interface='") + kInterface + "',member='layoutChanged',path='" + kPath + "'");
  Arguments arguments;
  arguments.start_service = false;
  DBusMessage* reply = Call(bus, kService, kPath, kInterface, "getLayout", arguments, kReplyMilliseconds);
  if (reply == nullptr) return;
  RememberIndex(reply);
  DBus().dbus_message_unref(reply);
}

void TakeInLayoutChange(DBusMessage* message) {
  if (IsSignal(message, kInterface, "layoutChanged", kPath)) RememberIndex(message);
}

bool DesktopLayout(uint32_t& group) {
  group = active;
  return known;
}

void ForgetKeyboardLayout() { known = false; }

}  // namespace korvel_portal
