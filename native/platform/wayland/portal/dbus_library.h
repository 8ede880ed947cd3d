// libdbus-1, loaded at run time, declared here from its published ABI: a
// private connection to the session bus, messages built and read with
// iterators, and bounded waits.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_DBUS_LIBRARY_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_DBUS_LIBRARY_H_

#include <cstdint>

#include "platform/linux/library.h"

namespace korvel_portal {

struct DBusConnection;
struct DBusMessage;

using DBusBool = uint32_t;

// The library's error record, as its ABI lays it out.
struct DBusError {
  const char* name;
  const char* message;
  unsigned int flags;
  void* padding;
};

// The library's message iterator, as its ABI lays it out; only the library
// reads its fields.
struct DBusMessageIter {
  void* pointers[2];
  uint32_t word;
  int ints[9];
  void* padding[2];
};

constexpr int kDBusMessageSignal = 4;

// Type codes of the wire format.
constexpr int kDBusUint32 = 'u';
constexpr int kDBusString = 's';
constexpr int kDBusObjectPath = 'o';
constexpr int kDBusUnixFd = 'h';
constexpr int kDBusVariant = 'v';
constexpr int kDBusArray = 'a';
constexpr int kDBusDictEntry = 'e';

#define KORVEL_DBUS_CALLS(X)                                                                         \
  X(void, dbus_error_init, (DBusError * error))                                                      \
  X(void, dbus_error_free, (DBusError * error))                                                      \
  X(DBusConnection*, dbus_connection_open_private, (const char* address, DBusError* error))          \
  X(DBusBool, dbus_bus_register, (DBusConnection * connection, DBusError * error))                   \
  X(const char*, dbus_bus_get_unique_name, (DBusConnection * connection))                            \
  X(void, dbus_bus_add_match, (DBusConnection * connection, const char* rule, DBusError* error))     \
  X(void, dbus_connection_set_exit_on_disconnect, (DBusConnection * connection, DBusBool exit))      \
  X(void, dbus_connection_close, (DBusConnection * connection))                                      \
  X(void, dbus_connection_unref, (DBusConnection * connection))                                      \
  X(DBusBool, dbus_connection_get_is_connected, (DBusConnection * connection))                       \
  X(DBusMessage*, dbus_connection_send_with_reply_and_block,                                         \
    (DBusConnection * connection, DBusMessage * message, int timeout_ms, DBusError* error))          \
  X(DBusBool, dbus_connection_read_write, (DBusConnection * connection, int timeout_ms))             \
  X(DBusMessage*, dbus_connection_pop_message, (DBusConnection * connection))                        \
  X(DBusMessage*, dbus_message_new_method_call,                                                      \
    (const char* destination, const char* path, const char* interface, const char* method))          \
  X(void, dbus_message_unref, (DBusMessage * message))                                               \
  X(void, dbus_message_set_auto_start, (DBusMessage * message, DBusBool auto_start))                 \
  X(int, dbus_message_get_type, (DBusMessage * message))                                             \
  X(const char*, dbus_message_get_path, (DBusMessage * message))                                     \
  X(const char*, dbus_message_get_interface, (DBusMessage * message))                                \
  X(const char*, dbus_message_get_member, (DBusMessage * message))                                   \
  X(void, dbus_message_iter_init_append, (DBusMessage * message, DBusMessageIter * iter))            \
  X(DBusBool, dbus_message_iter_append_basic, (DBusMessageIter * iter, int type, const void* value)) \
  X(DBusBool, dbus_message_iter_open_container,                                                      \
    (DBusMessageIter * iter, int type, const char* signature, DBusMessageIter* sub))                 \
  X(DBusBool, dbus_message_iter_close_container, (DBusMessageIter * iter, DBusMessageIter * sub))    \
  X(DBusBool, dbus_message_iter_init, (DBusMessage * message, DBusMessageIter * iter))               \
  X(int, dbus_message_iter_get_arg_type, (DBusMessageIter * iter))                                   \
  X(void, dbus_message_iter_get_basic, (DBusMessageIter * iter, void* value))                        \
  X(void, dbus_message_iter_recurse, (DBusMessageIter * iter, DBusMessageIter * sub))                \
  X(DBusBool, dbus_message_iter_next, (DBusMessageIter * iter))

struct DBusLibrary {
  KORVEL_DBUS_CALLS(KORVEL_CALL_POINTER)
  bool complete = false;
};

// Loaded on first use and kept for the life of the process.
const DBusLibrary& DBus();

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_DBUS_LIBRARY_H_
