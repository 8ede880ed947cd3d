#include "platform/wayland/wlroots/connection.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "geometry.h"
#include "platform/common/clock.h"
#include "platform/wayland/display.h"
#include "platform/wayland/wlroots/protocols.h"

namespace korvel_wlroots {

Connection connection;
const char kOurKeymapMark[] = "xkb_keycodes \"korvel-input";

namespace {

using korvel_platform::Now;
using korvel_wayland::Argument;
using korvel_wayland::Create;
using korvel_wayland::Interface;
using korvel_wayland::Listen;
using korvel_wayland::Send;
using korvel_wayland::Wayland;

constexpr uint32_t kSeatKeyboard = 2;  // wl_seat capability
constexpr uint32_t kSeatGetKeyboard = 1;
constexpr uint32_t kKeymapXkb = 1;  // wl_keyboard keymap format
constexpr uint32_t kOutputModeCurrent = 1;
// libwayland's own buffer holds 4 KiB; we write out well before.
constexpr size_t kFlushBytes = 2048;

Proxy* Bind(Proxy* registry, uint32_t name, const Interface* interface, uint32_t version) {
  Argument interface_name;
  interface_name.s = interface->name;
  return Create(
      registry, 0, interface, version,
      {korvel_wayland::Uint(name), interface_name, korvel_wayland::Uint(version), korvel_wayland::NewObject()});
}

void Destroy(Proxy*& proxy) {
  if (proxy != nullptr) Wayland().wl_proxy_destroy(proxy);
  proxy = nullptr;
}

void (*before_disconnect)() = nullptr;

// wl_keyboard: only the keymap matters to us.
void KeymapEvent(void*, Proxy*, uint32_t format, int32_t fd, uint32_t size) {
  if (format == kKeymapXkb && size > 1) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      const char* text = static_cast<const char*>(mapped);
      std::string keymap(text, strnlen(text, size));
      // The seat hands us the keymap of whichever keyboard typed last: our
      // own (marked), another program's virtual keyboard with the few
      // characters it types, or the person's.
      if (!keymap.empty() && keymap != connection.person_keymap && keymap.find(kOurKeymapMark) == std::string::npos &&
          korvel_linux::IsKeyboardLayout(keymap)) {
        connection.person_keymap = std::move(keymap);
      }
      munmap(mapped, size);
    }
  }
  close(fd);
}
void EnterEvent(void*, Proxy*, uint32_t, Proxy*, void*) {}
void LeaveEvent(void*, Proxy*, uint32_t, Proxy*) {}
void KeyEvent(void*, Proxy*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void ModifiersEvent(void*, Proxy*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
struct KeyboardListener {
  decltype(&KeymapEvent) keymap;
  decltype(&EnterEvent) enter;
  decltype(&LeaveEvent) leave;
  decltype(&KeyEvent) key;
  decltype(&ModifiersEvent) modifiers;
};
constexpr KeyboardListener kKeyboardListener = {KeymapEvent, EnterEvent, LeaveEvent, KeyEvent, ModifiersEvent};

// wl_seat: a keyboard comes and goes with the keyboards plugged in (and the
// virtual ones).
void CapabilitiesEvent(void*, Proxy* seat, uint32_t capabilities) {
  const bool keyboard = (capabilities & kSeatKeyboard) != 0;
  if (keyboard && connection.seat_keyboard == nullptr) {
    connection.seat_keyboard = Create(seat, kSeatGetKeyboard, Wayland().keyboard, 1, {korvel_wayland::NewObject()});
    if (connection.seat_keyboard != nullptr) {
      Listen(connection.seat_keyboard, kKeyboardListener, nullptr);
    }
  } else if (!keyboard) {
    Destroy(connection.seat_keyboard);
  }
}
void SeatNameEvent(void*, Proxy*, const char*) {}
struct SeatListener {
  decltype(&CapabilitiesEvent) capabilities;
  decltype(&SeatNameEvent) name;
};
constexpr SeatListener kSeatListener = {CapabilitiesEvent, SeatNameEvent};

// wl_output, version 2.
void GeometryEvent(void* data, Proxy*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {
  auto* output = static_cast<Output*>(data);
  output->x = x;
  output->y = y;
}
void ModeEvent(void* data, Proxy*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  auto* output = static_cast<Output*>(data);
  if ((flags & kOutputModeCurrent) == 0) return;
  output->mode_width = width;
  output->mode_height = height;
}
void OutputDoneEvent(void*, Proxy*) {}
void ScaleEvent(void* data, Proxy*, int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); }
struct OutputListener {
  decltype(&GeometryEvent) geometry;
  decltype(&ModeEvent) mode;
  decltype(&OutputDoneEvent) done;
  decltype(&ScaleEvent) scale;
};
constexpr OutputListener kOutputListener = {GeometryEvent, ModeEvent, OutputDoneEvent, ScaleEvent};

// zxdg_output_v1.
void LogicalPositionEvent(void* data, Proxy*, int32_t x, int32_t y) {
  auto* output = static_cast<Output*>(data);
  output->logical = true;
  output->bounds.origin = CGPoint{static_cast<double>(x), static_cast<double>(y)};
}
void LogicalSizeEvent(void* data, Proxy*, int32_t width, int32_t height) {
  auto* output = static_cast<Output*>(data);
  output->logical = true;
  output->bounds.size = CGSize{static_cast<double>(width), static_cast<double>(height)};
}
void XdgDoneEvent(void*, Proxy*) {}
void XdgNameEvent(void* data, Proxy*, const char* name) {
  if (name != nullptr) static_cast<Output*>(data)->label = name;
}
void XdgDescriptionEvent(void*, Proxy*, const char*) {}
struct XdgOutputListener {
  decltype(&LogicalPositionEvent) logical_position;
  decltype(&LogicalSizeEvent) logical_size;
  decltype(&XdgDoneEvent) done;
  decltype(&XdgNameEvent) name;
  decltype(&XdgDescriptionEvent) description;
};
constexpr XdgOutputListener kXdgOutputListener = {LogicalPositionEvent, LogicalSizeEvent, XdgDoneEvent, XdgNameEvent,
                                                  XdgDescriptionEvent};

void WatchLogicalPlace(Output& output) {
  if (connection.output_manager == nullptr || output.xdg_output != nullptr) return;
  // At the manager's version: the name comes from version 2 on.
  output.xdg_output =
      Create(connection.output_manager, output_manager::kGetXdgOutput, WlrootsProtocols().output,
             connection.output_manager_version, {korvel_wayland::NewObject(), korvel_wayland::Object(output.output)});
  if (output.xdg_output != nullptr) Listen(output.xdg_output, kXdgOutputListener, &output);
}

void ForgetOutput(Output& output) {
  if (output.xdg_output != nullptr) Send(output.xdg_output, output::kDestroy, {});
  Destroy(output.xdg_output);
  Destroy(output.output);
}

// wl_registry.
void GlobalEvent(void*, Proxy* registry, uint32_t name, const char* interface, uint32_t version) {
  const korvel_wayland::WaylandLibrary& core = Wayland();
  const Protocols& protocols = WlrootsProtocols();
  if (std::strcmp(interface, core.seat->name) == 0 && connection.seat == nullptr) {
    connection.seat = Bind(registry, name, core.seat, std::min(version, 2u));
    if (connection.seat != nullptr) Listen(connection.seat, kSeatListener, nullptr);
  } else if (std::strcmp(interface, core.output->name) == 0) {
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output = Bind(registry, name, core.output, std::min(version, 2u));
    if (output->output == nullptr) return;
    Listen(output->output, kOutputListener, output.get());
    WatchLogicalPlace(*output);
    connection.outputs.push_back(std::move(output));
  } else if (std::strcmp(interface, protocols.pointer_manager->name) == 0) {
    connection.pointer_manager_version = std::min(version, 2u);
    connection.pointer_manager = Bind(registry, name, protocols.pointer_manager, connection.pointer_manager_version);
  } else if (std::strcmp(interface, protocols.keyboard_manager->name) == 0) {
    connection.keyboard_manager = Bind(registry, name, protocols.keyboard_manager, 1);
  } else if (std::strcmp(interface, protocols.output_manager->name) == 0) {
    connection.output_manager_version = std::min(version, 3u);
    connection.output_manager = Bind(registry, name, protocols.output_manager, connection.output_manager_version);
    for (auto& output : connection.outputs) WatchLogicalPlace(*output);
  } else if (std::strcmp(interface, protocols.input_method_manager->name) == 0) {
    connection.input_method_manager = Bind(registry, name, protocols.input_method_manager, 1);
  }
}

void GlobalRemoveEvent(void*, Proxy*, uint32_t name) {
  auto& outputs = connection.outputs;
  for (auto it = outputs.begin(); it != outputs.end(); ++it) {
    if ((*it)->name == name) {
      ForgetOutput(**it);
      outputs.erase(it);
      return;
    }
  }
}

struct RegistryListener {
  decltype(&GlobalEvent) global;
  decltype(&GlobalRemoveEvent) global_remove;
};
constexpr RegistryListener kRegistryListener = {GlobalEvent, GlobalRemoveEvent};

}  // namespace

korvel_linux::Offer Connect() {
  if (connection.display != nullptr) {
    return connection.pointer_manager != nullptr && connection.keyboard_manager != nullptr && connection.seat != nullptr
               ? korvel_linux::Offer::kOffered
               : korvel_linux::Offer::kNotOffered;
  }
  const korvel_wayland::WaylandLibrary& wayland = Wayland();
  if (!wayland.complete) return korvel_linux::Offer::kUnreachable;
  connection.display = wayland.wl_display_connect(nullptr);
  if (connection.display == nullptr) return korvel_linux::Offer::kUnreachable;
  // wl_display.get_registry
  connection.registry = Create(connection.display, 1, wayland.registry, 1, {korvel_wayland::NewObject()});
  if (connection.registry == nullptr) {
    Disconnect();
    return korvel_linux::Offer::kUnreachable;
  }
  Listen(connection.registry, kRegistryListener, nullptr);
  // The globals, then what the new objects tell at once (seat
  // capabilities, output places), then the seat keyboard's keymap.
  for (int i = 0; i < 3; ++i) {
    if (!RoundTrip()) return korvel_linux::Offer::kUnreachable;
  }
  const korvel_linux::Offer reach = Connect();
  if (reach != korvel_linux::Offer::kOffered) Disconnect();
  return reach;
}

void SetBeforeDisconnect(void (*drop_devices)()) { before_disconnect = drop_devices; }

void DestroyWithRequest(Proxy*& proxy, uint32_t opcode) {
  if (proxy != nullptr) Send(proxy, opcode, {});
  Destroy(proxy);
}

void Disconnect() {
  if (connection.display == nullptr) return;
  if (before_disconnect != nullptr) before_disconnect();
  for (auto& output : connection.outputs) ForgetOutput(*output);
  if (connection.output_manager != nullptr) {
    Send(connection.output_manager, output_manager::kDestroy, {});
  }
  if (connection.pointer_manager != nullptr) {
    Send(connection.pointer_manager, pointer_manager::kDestroy, {});
  }
  DestroyWithRequest(connection.input_method_manager, input_method_manager::kDestroy);
  Destroy(connection.output_manager);
  Destroy(connection.pointer_manager);
  Destroy(connection.keyboard_manager);
  Destroy(connection.seat_keyboard);
  Destroy(connection.seat);
  Destroy(connection.registry);
  korvel_wayland::FlushWithin(connection.display, kAnswerSeconds);
  Wayland().wl_display_disconnect(connection.display);
  connection = Connection();
}

bool TakeInEvents() {
  if (connection.display == nullptr) return false;
  if (korvel_wayland::DispatchWaiting(connection.display)) return true;
  Disconnect();
  return false;
}

bool RoundTrip() {
  if (connection.display == nullptr) return false;
  if (korvel_wayland::RoundTrip(connection.display, Now() + kAnswerSeconds)) {
    connection.queued_bytes = 0;
    return true;
  }
  Disconnect();
  return false;
}

bool Queue(size_t bytes) {
  if (connection.queued_bytes + bytes > kFlushBytes && !Flush()) return false;
  connection.queued_bytes += bytes;
  return connection.display != nullptr;
}

bool Flush() {
  if (connection.display == nullptr) return false;
  connection.queued_bytes = 0;
  if (korvel_wayland::FlushWithin(connection.display, kAnswerSeconds)) return true;
  Disconnect();
  return false;
}

CGRect BoundsOf(const Output& output) {
  if (output.logical) return output.bounds;
  return CGRect{
      {static_cast<double>(output.x), static_cast<double>(output.y)},
      {static_cast<double>(output.mode_width / output.scale), static_cast<double>(output.mode_height / output.scale)}};
}

uint32_t EventTime() { return static_cast<uint32_t>(Now() * 1000); }

const Output* MainOutput() {
  const Output* first = nullptr;
  for (const auto& output : connection.outputs) {
    const CGRect bounds = BoundsOf(*output);
    if (bounds.size.width <= 0 || bounds.size.height <= 0) continue;
    if (bounds.origin.x == 0 && bounds.origin.y == 0) return output.get();
    if (first == nullptr) first = output.get();
  }
  return first;
}

CGRect LayoutBounds() {
  bool any = false;
  CGRect layout{};
  for (const auto& output : connection.outputs) {
    const CGRect bounds = BoundsOf(*output);
    if (bounds.size.width <= 0 || bounds.size.height <= 0) continue;
    layout = any ? korvel_shared::UnionOf(layout, bounds) : bounds;
    any = true;
  }
  return layout;
}

std::vector<korvel_platform::Display> Outputs() {
  std::vector<korvel_platform::Display> outputs;
  const Output* main = MainOutput();
  for (const auto& output : connection.outputs) {
    const CGRect bounds = BoundsOf(*output);
    if (bounds.size.width <= 0 || bounds.size.height <= 0) continue;
    korvel_platform::Display display;
    display.name = output->label.empty() ? "output-" + std::to_string(output->name) : output->label;
    display.bounds = bounds;
    display.scale = output->mode_width > 0 ? output->mode_width / bounds.size.width : output->scale;
    display.main = output.get() == main;
    outputs.push_back(std::move(display));
  }
  return outputs;
}

}  // namespace korvel_wlroots
