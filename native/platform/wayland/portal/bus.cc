#include "platform/wayland/portal/bus.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace korvel_portal {
namespace {

// Everything that a bus address may name, and nothing else: no autolaunch
// of a new bus when the session has none.
std::string SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return {};
  const std::string socket = std::string(runtime) + "/bus";
  return access(socket.c_str(), F_OK) == 0 ? "unix:path=" + socket : std::string();
}

bool AppendBasic(DBusMessageIter* iter, int type, const void* value) {
  return DBus().dbus_message_iter_append_basic(iter, type, value) != 0;
}

bool AppendVariant(DBusMessageIter* entry, const Option& option) {
  const DBusLibrary& dbus = DBus();
  DBusMessageIter variant;
  if (!dbus.dbus_message_iter_open_container(entry, kDBusVariant, option.is_text ? "s" : "u", &variant)) return false;
  const char* text = option.text.c_str();
  const bool appended =
      option.is_text ? AppendBasic(&variant, kDBusString, &text) : AppendBasic(&variant, kDBusUint32, &option.number);
  return dbus.dbus_message_iter_close_container(entry, &variant) && appended;
}

bool AppendOptions(DBusMessageIter* iter, const std::vector<Option>& options) {
  const DBusLibrary& dbus = DBus();
  DBusMessageIter array;
  if (!dbus.dbus_message_iter_open_container(iter, kDBusArray, "{sv}", &array)) return false;
  bool appended = true;
  for (const Option& option : options) {
    DBusMessageIter entry;
    if (!dbus.dbus_message_iter_open_container(&array, kDBusDictEntry, nullptr, &entry)) return false;
    appended = AppendBasic(&entry, kDBusString, &option.key) && AppendVariant(&entry, option) && appended;
    if (!dbus.dbus_message_iter_close_container(&array, &entry)) return false;
  }
  return dbus.dbus_message_iter_close_container(iter, &array) && appended;
}

bool Append(DBusMessage* message, const Arguments& arguments) {
  DBusMessageIter iter;
  DBus().dbus_message_iter_init_append(message, &iter);
  for (const auto& [type, value] : arguments.strings) {
    const char* text = value.c_str();
    if (!AppendBasic(&iter, type, &text)) return false;
  }
  return !arguments.has_options || AppendOptions(&iter, arguments.options);
}

// The first argument of `message`.
bool First(DBusMessage* message, DBusMessageIter& iter) { return DBus().dbus_message_iter_init(message, &iter) != 0; }

void ReadResults(DBusMessageIter* array, Response& response) {
  const DBusLibrary& dbus = DBus();
  DBusMessageIter entry;
  dbus.dbus_message_iter_recurse(array, &entry);
  for (; dbus.dbus_message_iter_get_arg_type(&entry) == kDBusDictEntry; dbus.dbus_message_iter_next(&entry)) {
    DBusMessageIter field, variant;
    dbus.dbus_message_iter_recurse(&entry, &field);
    if (dbus.dbus_message_iter_get_arg_type(&field) != kDBusString) continue;
    const char* key = nullptr;
    dbus.dbus_message_iter_get_basic(&field, &key);
    if (!dbus.dbus_message_iter_next(&field) || dbus.dbus_message_iter_get_arg_type(&field) != kDBusVariant) continue;
    dbus.dbus_message_iter_recurse(&field, &variant);
    const int type = dbus.dbus_message_iter_get_arg_type(&variant);
    if (type == kDBusString || type == kDBusObjectPath) {
      const char* value = nullptr;
      dbus.dbus_message_iter_get_basic(&variant, &value);
      response.strings[key] = value != nullptr ? value : "";
    } else if (type == kDBusUint32) {
      uint32_t value = 0;
      dbus.dbus_message_iter_get_basic(&variant, &value);
      response.numbers[key] = value;
    }
  }
}

}  // namespace

Option Text(const char* key, std::string value) { return Option{key, std::move(value), 0, true}; }
Option Number(const char* key, uint32_t value) { return Option{key, {}, value, false}; }

DBusConnection* ConnectToSessionBus() {
  const DBusLibrary& dbus = DBus();
  if (!dbus.complete) return nullptr;
  const std::string address = SessionBusAddress();
  if (address.empty()) return nullptr;
  DBusError error;
  dbus.dbus_error_init(&error);
  DBusConnection* bus = dbus.dbus_connection_open_private(address.c_str(), &error);
  if (bus != nullptr) {
    dbus.dbus_connection_set_exit_on_disconnect(bus, 0);
    if (!dbus.dbus_bus_register(bus, &error)) {
      Disconnect(bus);
      bus = nullptr;
    }
  }
  dbus.dbus_error_free(&error);
  return bus;
}

void Disconnect(DBusConnection* bus) {
  if (bus == nullptr) return;
  DBus().dbus_connection_close(bus);
  DBus().dbus_connection_unref(bus);
}

DBusMessage* Call(DBusConnection* bus, const char* destination, const char* path, const char* interface,
                  const char* method, const Arguments& arguments, int milliseconds) {
  const DBusLibrary& dbus = DBus();
  DBusMessage* message = dbus.dbus_message_new_method_call(destination, path, interface, method);
  if (message == nullptr) return nullptr;
  DBusMessage* reply = nullptr;
  if (!arguments.start_service) dbus.dbus_message_set_auto_start(message, 0);
  if (Append(message, arguments)) {
    DBusError error;
    dbus.dbus_error_init(&error);
    reply = dbus.dbus_connection_send_with_reply_and_block(bus, message, milliseconds, &error);
    dbus.dbus_error_free(&error);
  }
  dbus.dbus_message_unref(message);
  return reply;
}

void Watch(DBusConnection* bus, const std::string& rule) { DBus().dbus_bus_add_match(bus, rule.c_str(), nullptr); }

bool TakeInSignals(DBusConnection* bus, int milliseconds, const std::function<void(DBusMessage*)>& on_signal) {
  const DBusLibrary& dbus = DBus();
  const bool connected = dbus.dbus_connection_read_write(bus, milliseconds) != 0;
  while (DBusMessage* message = dbus.dbus_connection_pop_message(bus)) {
    if (dbus.dbus_message_get_type(message) == kDBusMessageSignal) on_signal(message);
    dbus.dbus_message_unref(message);
  }
  return connected && dbus.dbus_connection_get_is_connected(bus) != 0;
}

bool IsSignal(DBusMessage* message, const char* interface, const char* member, const std::string& path) {
  const DBusLibrary& dbus = DBus();
  const char* its_interface = dbus.dbus_message_get_interface(message);
  const char* its_member = dbus.dbus_message_get_member(message);
  const char* its_path = dbus.dbus_message_get_path(message);
  return its_interface != nullptr && its_member != nullptr && its_path != nullptr &&
         std::strcmp(its_interface, interface) == 0 && std::strcmp(its_member, member) == 0 && path == its_path;
}

bool FirstNumber(DBusMessage* message, uint32_t& number) {
  DBusMessageIter iter, variant;
  if (!First(message, iter)) return false;
  DBusMessageIter* value = &iter;
  if (DBus().dbus_message_iter_get_arg_type(&iter) == kDBusVariant) {
    DBus().dbus_message_iter_recurse(&iter, &variant);
    value = &variant;
  }
  if (DBus().dbus_message_iter_get_arg_type(value) != kDBusUint32) return false;
  DBus().dbus_message_iter_get_basic(value, &number);
  return true;
}

bool FirstDescriptor(DBusMessage* message, int& fd) {
  DBusMessageIter iter;
  if (!First(message, iter) || DBus().dbus_message_iter_get_arg_type(&iter) != kDBusUnixFd) return false;
  DBus().dbus_message_iter_get_basic(&iter, &fd);
  return fd >= 0;
}

Response ReadResponse(DBusMessage* message) {
  const DBusLibrary& dbus = DBus();
  Response response;
  DBusMessageIter iter;
  if (!First(message, iter) || dbus.dbus_message_iter_get_arg_type(&iter) != kDBusUint32) return response;
  dbus.dbus_message_iter_get_basic(&iter, &response.code);
  if (dbus.dbus_message_iter_next(&iter) && dbus.dbus_message_iter_get_arg_type(&iter) == kDBusArray) {
    ReadResults(&iter, response);
  }
  return response;
}

}  // namespace korvel_portal
