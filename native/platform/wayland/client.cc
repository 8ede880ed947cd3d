#include "platform/wayland/client.h"

#include <algorithm>
#include <array>

#include "platform/linux/library.h"

namespace korvel_wayland {
namespace {

using korvel_linux::OpenLibrary;
using korvel_linux::Resolve;

WaylandLibrary LoadWayland() {
  WaylandLibrary library;
  void* handle = OpenLibrary("libwayland-client.so.0");
  bool complete = true;
  KORVEL_WAYLAND_CALLS(KORVEL_RESOLVE_CALL)
  complete = Resolve(handle, "wl_registry_interface", library.registry) && complete;
  complete = Resolve(handle, "wl_callback_interface", library.callback) && complete;
  complete = Resolve(handle, "wl_seat_interface", library.seat) && complete;
  complete = Resolve(handle, "wl_output_interface", library.output) && complete;
  complete = Resolve(handle, "wl_keyboard_interface", library.keyboard) && complete;
  library.complete = complete;
  return library;
}

// No request of ours has more arguments than this.
struct Arguments {
  explicit Arguments(std::initializer_list<Argument> given) {
    std::copy(given.begin(), given.begin() + std::min(given.size(), values.size()), values.begin());
  }
  std::array<Argument, 8> values{};
};

}  // namespace

const WaylandLibrary& Wayland() {
  static const WaylandLibrary library = LoadWayland();
  return library;
}

void Send(Proxy* proxy, uint32_t opcode, std::initializer_list<Argument> arguments) {
  Arguments list(arguments);
  Wayland().wl_proxy_marshal_array(proxy, opcode, list.values.data());
}

Proxy* Create(Proxy* proxy, uint32_t opcode, const Interface* interface, uint32_t version,
              std::initializer_list<Argument> arguments) {
  Arguments list(arguments);
  return Wayland().wl_proxy_marshal_array_constructor_versioned(proxy, opcode, list.values.data(), interface, version);
}

}  // namespace korvel_wayland
