// libwayland-client, loaded at run time, declared here from the library's
// published ABI: the interface and message descriptions that describe a
// protocol, the argument union, and the few calls a client of ours needs.
#ifndef KORVEL_PLATFORM_WAYLAND_CLIENT_H_
#define KORVEL_PLATFORM_WAYLAND_CLIENT_H_

#include <cstdint>
#include <initializer_list>

#include "platform/linux/library.h"

namespace korvel_wayland {

struct Interface;

// One request or event: its name, its argument signature ("u" uint, "i" int,
// "f" fixed, "s" string, "o" object, "n" new id, "a" array, "h" fd, "?"
// nullable, a leading number the version that brought it) and, for object
// and new-id arguments, their interfaces.
struct Message {
  const char* name;
  const char* signature;
  const Interface* const* types;
};

struct Interface {
  const char* name;
  int version;
  int method_count;
  const Message* methods;
  int event_count;
  const Message* events;
};

// Every object of the connection, the display included, is a proxy.
struct Proxy;

union Argument {
  int32_t i;
  uint32_t u;
  int32_t f;  // 24.8 fixed point
  const char* s;
  Proxy* o;
  uint32_t n;
  void* a;
  int32_t h;
};

inline int32_t Fixed(double value) { return static_cast<int32_t>(value * 256.0); }

// Request arguments by their wire type.
inline Argument Uint(uint32_t value) {
  Argument argument;
  argument.u = value;
  return argument;
}
inline Argument Int(int32_t value) {
  Argument argument;
  argument.i = value;
  return argument;
}
inline Argument Object(Proxy* proxy) {
  Argument argument;
  argument.o = proxy;
  return argument;
}
inline Argument Descriptor(int fd) {
  Argument argument;
  argument.h = fd;
  return argument;
}
// The slot of the object a request creates.
inline Argument NewObject() { return Object(nullptr); }

#define KORVEL_WAYLAND_CALLS(X)                                                                           \
  X(Proxy*, wl_display_connect, (const char* name))                                                       \
  X(void, wl_display_disconnect, (Proxy * display))                                                       \
  X(int, wl_display_get_fd, (Proxy * display))                                                            \
  X(int, wl_display_dispatch_pending, (Proxy * display))                                                  \
  X(int, wl_display_prepare_read, (Proxy * display))                                                      \
  X(int, wl_display_read_events, (Proxy * display))                                                       \
  X(void, wl_display_cancel_read, (Proxy * display))                                                      \
  X(int, wl_display_flush, (Proxy * display))                                                             \
  X(int, wl_display_get_error, (Proxy * display))                                                         \
  X(void, wl_proxy_marshal_array, (Proxy * proxy, uint32_t opcode, Argument * arguments))                 \
  X(Proxy*, wl_proxy_marshal_array_constructor_versioned,                                                 \
    (Proxy * proxy, uint32_t opcode, Argument * arguments, const Interface* interface, uint32_t version)) \
  X(int, wl_proxy_add_listener, (Proxy * proxy, void (**implementation)(void), void* data))               \
  X(void, wl_proxy_destroy, (Proxy * proxy))

struct WaylandLibrary {
  KORVEL_WAYLAND_CALLS(KORVEL_CALL_POINTER)
  // The core protocol's interfaces, which the library carries.
  const Interface* registry = nullptr;
  const Interface* callback = nullptr;
  const Interface* seat = nullptr;
  const Interface* output = nullptr;
  const Interface* keyboard = nullptr;
  bool complete = false;
};

// Loaded on first use and kept for the life of the process.
const WaylandLibrary& Wayland();

// A listener is a table of handlers, one per event in the interface's order.
template <typename Listener>
int Listen(Proxy* proxy, const Listener& listener, void* data) {
  return Wayland().wl_proxy_add_listener(proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)),
                                         data);
}

// Sends a request that creates no object.
void Send(Proxy* proxy, uint32_t opcode, std::initializer_list<Argument> arguments);
// Sends a request whose new-id argument (left null in `arguments`) is the
// object it returns; null when the library could not make it.
Proxy* Create(Proxy* proxy, uint32_t opcode, const Interface* interface, uint32_t version,
              std::initializer_list<Argument> arguments);

}  // namespace korvel_wayland

#endif  // KORVEL_PLATFORM_WAYLAND_CLIENT_H_
