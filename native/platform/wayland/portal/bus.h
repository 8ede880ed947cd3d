// A private connection to the session bus and the little of D-Bus the
// portal conversation needs: method calls with options, bounded waits for
// replies and signals, and reading a request's response.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_BUS_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_BUS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wayland/portal/dbus_library.h"

namespace korvel_portal {

// One entry of an a{sv} options argument: a string or a uint32.
struct Option {
  const char* key;
  std::string text;
  uint32_t number = 0;
  bool is_text = true;
};

Option Text(const char* key, std::string value);
Option Number(const char* key, uint32_t value);

// The arguments of a call, in order.
struct Arguments {
  std::vector<std::pair<int, std::string>> strings;  // type code ('s' or 'o'), value
  std::vector<Option> options;
  bool has_options = false;
  // False for a service that only a running desktop provides: the bus
  // must not start one for the call.
  bool start_service = true;
};

// What a request answered: its response code and the strings and numbers
// among its results.
struct Response {
  uint32_t code = 2;
  std::map<std::string, std::string> strings;
  std::map<std::string, uint32_t> numbers;
};

// The session bus (DBUS_SESSION_BUS_ADDRESS, else the runtime directory's
// bus); null when it cannot be reached. Never ends the process when the bus
// goes away.
DBusConnection* ConnectToSessionBus();
void Disconnect(DBusConnection* bus);

// Sends a call and waits at most `milliseconds` for its reply; null on an
// error reply or none in time. The caller unrefs the reply.
DBusMessage* Call(DBusConnection* bus, const char* destination, const char* path, const char* interface,
                  const char* method, const Arguments& arguments, int milliseconds);

// Asks the bus (without waiting) to pass on the signals that `rule` matches.
void Watch(DBusConnection* bus, const std::string& rule);

// Takes in what arrived, waiting at most `milliseconds` for something, and
// hands each signal to `on_signal`. False once the bus is gone.
bool TakeInSignals(DBusConnection* bus, int milliseconds, const std::function<void(DBusMessage*)>& on_signal);

bool IsSignal(DBusMessage* message, const char* interface, const char* member, const std::string& path);

// The first argument of a message as a uint32 (or one inside a variant), or
// a unix descriptor (ours to close); false when it is not one.
bool FirstNumber(DBusMessage* message, uint32_t& number);
bool FirstDescriptor(DBusMessage* message, int& fd);

// A Request's Response signal: (u code, a{sv} results).
Response ReadResponse(DBusMessage* message);

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_BUS_H_
