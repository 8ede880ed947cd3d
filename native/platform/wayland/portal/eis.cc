#include "platform/wayland/portal/eis.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/clock.h"
#include "platform/linux/wait.h"
#include "platform/wayland/portal/ei_library.h"

namespace korvel_portal {
namespace {

// How long the server may take to give us its devices.
constexpr double kDevicesSeconds = 3;
// How long the server may leave our socket full before we take it as
// stalled.
constexpr double kRoomSeconds = 1;

struct Device {
  EiDevice* device;
  bool resumed;
};

struct Context {
  Ei* ei = nullptr;
  int socket = -1;  // libei's; we only watch it for room
  bool disconnected = false;
  std::vector<Device> devices;
  uint32_t sequence = 0;
  EisKeymap keyboard;
  bool server_told_group = false;
  // A browser's wheel pixels short of a detent, vertical and horizontal.
  int32_t pixels_left[2] = {0, 0};
};

Context context;
// Counts every keymap or lock change, across contexts.
unsigned keyboard_changes = 0;

std::string ReadKeymap(EiDevice* device) {
  const EiLibrary& ei = Libei();
  EiKeymap* keymap = ei.ei_device_keyboard_get_keymap(device);
  if (keymap == nullptr || ei.ei_keymap_get_type(keymap) != kEiKeymapXkb) return {};
  const size_t size = ei.ei_keymap_get_size(keymap);
  const int fd = ei.ei_keymap_get_fd(keymap);
  if (fd < 0 || size == 0) return {};
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return {};
  const char* text = static_cast<const char*>(data);
  std::string keymap_text(text, strnlen(text, size));
  munmap(data, size);
  return keymap_text;
}

Device* Find(EiDevice* device) {
  for (Device& known : context.devices) {
    if (known.device == device) return &known;
  }
  return nullptr;
}

void ForgetDevice(EiDevice* device) {
  auto& devices = context.devices;
  const auto at =
      std::find_if(devices.begin(), devices.end(), [device](const Device& known) { return known.device == device; });
  if (at == devices.end()) return;
  Libei().ei_device_unref(at->device);
  devices.erase(at);
}

void Handle(EiEvent* event) {
  const EiLibrary& ei = Libei();
  EiDevice* device = ei.ei_event_get_device(event);
  switch (ei.ei_event_get_type(event)) {
    case kEiDisconnect:
      context.disconnected = true;
      break;
    case kEiSeatAdded:
      // The keyboard in a bind of its own, after the pointer's: a server
      // that drops a keyboard bound together with the pointer (a public
      // report of Plasma 6.6) keeps it so, and the others give the same
      // devices either way.
      ei.ei_seat_bind_capabilities(ei.ei_event_get_seat(event), kEiPointerAbsolute, kEiPointer, kEiButton, kEiScroll,
                                   static_cast<void*>(nullptr));
      ei.ei_seat_bind_capabilities(ei.ei_event_get_seat(event), kEiKeyboard, static_cast<void*>(nullptr));
      break;
    case kEiDeviceAdded:
      context.devices.push_back({ei.ei_device_ref(device), false});
      if (ei.ei_device_has_capability(device, kEiKeyboard)) {
        context.keyboard.keymap = ReadKeymap(device);
        context.keyboard.version = ++keyboard_changes;
      }
      break;
    case kEiDeviceRemoved:
      ForgetDevice(device);
      break;
    case kEiDevicePaused:
      if (Device* known = Find(device)) known->resumed = false;
      break;
    case kEiDeviceResumed:
      if (Device* known = Find(device)) {
        known->resumed = true;
        ei.ei_device_start_emulating(device, ++context.sequence);
      }
      break;
    case kEiKeyboardModifiers:
      context.keyboard.locked = ei.ei_event_keyboard_get_xkb_mods_locked(event);
      context.keyboard.group = ei.ei_event_keyboard_get_xkb_group(event);
      context.keyboard.version = ++keyboard_changes;
      context.server_told_group = true;
      break;
    default:
      break;
  }
}

// The resumed device with `capability`, preferring one that also points.
EiDevice* DeviceWith(int capability) {
  EiDevice* found = nullptr;
  for (const Device& known : context.devices) {
    if (!known.resumed || !Libei().ei_device_has_capability(known.device, capability)) continue;
    if (Libei().ei_device_has_capability(known.device, kEiPointerAbsolute)) return known.device;
    if (found == nullptr) found = known.device;
  }
  return found;
}

void Frame(EiDevice* device) { Libei().ei_device_frame(device, Libei().ei_now(context.ei)); }

// libei drops an event that does not fit in the socket, and says nothing.
// A socket that polls writable has most of its buffer free, so waiting for
// that before each event keeps every one; a server that reads nothing of
// ours for a second is taken as stalled, and the connection as lost.
bool RoomInSocket() {
  if (context.ei == nullptr || context.disconnected) return false;
  const double deadline = korvel_platform::Now() + kRoomSeconds;
  for (;;) {
    const short ready = korvel_linux::WaitUntil(context.socket, POLLOUT | POLLIN, deadline);
    if ((ready & (POLLHUP | POLLERR)) != 0) break;
    if ((ready & POLLOUT) != 0) return true;
    if (ready == 0) break;
    TakeInEis();
  }
  context.disconnected = true;
  return false;
}

CGRect BoundsOf(EiRegion* region) {
  const EiLibrary& ei = Libei();
  return {
      {static_cast<CGFloat>(ei.ei_region_get_x(region)), static_cast<CGFloat>(ei.ei_region_get_y(region))},
      {static_cast<CGFloat>(ei.ei_region_get_width(region)), static_cast<CGFloat>(ei.ei_region_get_height(region))}};
}

}  // namespace

bool OpenEis(int fd) {
  CloseEis();
  const EiLibrary& ei = Libei();
  if (!ei.complete) {
    close(fd);
    return false;
  }
  context.ei = ei.ei_new_sender(nullptr);
  if (context.ei == nullptr) {
    close(fd);
    return false;
  }
  ei.ei_configure_name(context.ei, "korvel-input");
  // A session that ends is news for the commands (they refuse), not for the
  // host's log: libei's own notes below errors stay out of its stderr.
  ei.ei_log_set_priority(context.ei, kEiLogError);
  context.socket = fd;
  if (ei.ei_setup_backend_fd(context.ei, fd) != 0) {
    CloseEis();
    return false;
  }
  const double deadline = korvel_platform::Now() + kDevicesSeconds;
  for (;;) {
    TakeInEis();
    if (context.disconnected) break;
    if (EisReady() && !context.keyboard.keymap.empty()) return true;
    if (korvel_platform::Now() >= deadline) break;
    korvel_linux::WaitUntil(ei.ei_get_fd(context.ei), POLLIN, deadline);
  }
  CloseEis();
  return false;
}

void TakeInEis() {
  if (context.ei == nullptr) return;
  const EiLibrary& ei = Libei();
  ei.ei_dispatch(context.ei);
  while (EiEvent* event = ei.ei_get_event(context.ei)) {
    Handle(event);
    ei.ei_event_unref(event);
  }
}

bool EisReady() {
  return context.ei != nullptr && !context.disconnected && DeviceWith(kEiPointerAbsolute) != nullptr &&
         DeviceWith(kEiKeyboard) != nullptr;
}

CGRect EisMainRegion() {
  EiDevice* pointer = DeviceWith(kEiPointerAbsolute);
  if (pointer == nullptr) return CGRect{};
  CGRect first{};
  for (size_t i = 0; EiRegion* region = Libei().ei_device_get_region(pointer, i); ++i) {
    const CGRect bounds = BoundsOf(region);
    if (bounds.origin.x == 0 && bounds.origin.y == 0) return bounds;
    if (i == 0) first = bounds;
  }
  return first;
}

std::vector<korvel_platform::Display> EisRegions() {
  std::vector<korvel_platform::Display> regions;
  EiDevice* pointer = DeviceWith(kEiPointerAbsolute);
  if (pointer == nullptr) return regions;
  const EiLibrary& ei = Libei();
  const CGRect main = EisMainRegion();
  bool main_found = false;
  for (size_t i = 0; EiRegion* region = ei.ei_device_get_region(pointer, i); ++i) {
    korvel_platform::Display display;
    display.bounds = BoundsOf(region);
    const char* mapping = ei.ei_region_get_mapping_id != nullptr ? ei.ei_region_get_mapping_id(region) : nullptr;
    display.name = mapping != nullptr && mapping[0] != '\0' ? mapping : "region-" + std::to_string(i);
    if (ei.ei_region_get_physical_scale != nullptr) display.scale = ei.ei_region_get_physical_scale(region);
    if (!(display.scale > 0)) display.scale = 1;
    display.main = !main_found && korvel_platform::SameBounds(display.bounds, main);
    main_found = main_found || display.main;
    regions.push_back(std::move(display));
  }
  return regions;
}

const EisKeymap& EisKeymapNow() { return context.keyboard; }

void EisUseDesktopGroup(uint32_t group) {
  if (context.server_told_group || context.keyboard.group == group) return;
  context.keyboard.group = group;
  context.keyboard.version = ++keyboard_changes;
}

// The device is looked up after the wait for room: what the server said
// meanwhile may have removed the one we had.
void EisMove(double x, double y) {
  EiDevice* pointer = RoomInSocket() ? DeviceWith(kEiPointerAbsolute) : nullptr;
  if (pointer == nullptr) return;
  Libei().ei_device_pointer_motion_absolute(pointer, x, y);
  Frame(pointer);
}

// The relative pointer the server gives beside the absolute one.
void EisMoveBy(double dx, double dy) {
  EiDevice* pointer = RoomInSocket() ? DeviceWith(kEiPointer) : nullptr;
  if (pointer == nullptr) return;
  Libei().ei_device_pointer_motion(pointer, dx, dy);
  Frame(pointer);
}

void EisButton(uint32_t button, bool down) {
  EiDevice* device = RoomInSocket() ? DeviceWith(kEiButton) : nullptr;
  if (device == nullptr) return;
  Libei().ei_device_button_button(device, button, down);
  Frame(device);
}

void EisScroll(const korvel_platform::WheelTurn& turn) {
  // Positive amounts scroll up and left, which EIS counts as negative;
  // lines go as wheel detents, a browser's pixels (kPixelsPerNotch to a
  // detent) as whole detents, the rest kept for the next turn: mutter
  // passes a part of a detent to no client that counts detents.
  const korvel_platform::WheelTurn detents = korvel_platform::InNotches(turn, context.pixels_left);
  if (detents.vertical == 0 && detents.horizontal == 0) return;
  EiDevice* device = RoomInSocket() ? DeviceWith(kEiScroll) : nullptr;
  if (device == nullptr) return;
  Libei().ei_device_scroll_discrete(device, -detents.horizontal * kEiDetent, -detents.vertical * kEiDetent);
  Frame(device);
}

void EisKey(uint32_t evdev, bool down) {
  EiDevice* keyboard = RoomInSocket() ? DeviceWith(kEiKeyboard) : nullptr;
  if (keyboard == nullptr) return;
  Libei().ei_device_keyboard_key(keyboard, evdev, down);
  Frame(keyboard);
}

void CloseEis() {
  const EiLibrary& ei = Libei();
  for (const Device& known : context.devices) {
    if (known.resumed) ei.ei_device_stop_emulating(known.device);
    ei.ei_device_unref(known.device);
  }
  if (context.ei != nullptr) ei.ei_unref(context.ei);
  context = Context{};
}

}  // namespace korvel_portal
