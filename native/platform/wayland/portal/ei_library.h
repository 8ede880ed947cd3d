// libei, loaded at run time, declared here from its published API: a sender
// context on the descriptor the portal hands over, its seats and devices,
// and the events a sender emulates.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_EI_LIBRARY_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_EI_LIBRARY_H_

#include <cstddef>
#include <cstdint>

#include "platform/linux/library.h"

namespace korvel_portal {

struct Ei;
struct EiEvent;
struct EiSeat;
struct EiDevice;
struct EiRegion;
struct EiKeymap;

enum EiEventType {
  kEiConnect = 1,
  kEiDisconnect = 2,
  kEiSeatAdded = 3,
  kEiSeatRemoved = 4,
  kEiDeviceAdded = 5,
  kEiDeviceRemoved = 6,
  kEiDevicePaused = 7,
  kEiDeviceResumed = 8,
  kEiKeyboardModifiers = 9,
};

enum EiCapability {
  kEiPointer = 1 << 0,
  kEiPointerAbsolute = 1 << 1,
  kEiKeyboard = 1 << 2,
  kEiScroll = 1 << 4,
  kEiButton = 1 << 5,
};

constexpr int kEiKeymapXkb = 1;
constexpr int kEiLogError = 40;
// One wheel detent in discrete scroll units.
constexpr int32_t kEiDetent = 120;

#define KORVEL_EI_CALLS(X)                                                            \
  X(Ei*, ei_new_sender, (void* user_data))                                            \
  X(Ei*, ei_unref, (Ei * ei))                                                         \
  X(void, ei_configure_name, (Ei * ei, const char* name))                             \
  X(void, ei_log_set_priority, (Ei * ei, int priority))                               \
  X(int, ei_setup_backend_fd, (Ei * ei, int fd))                                      \
  X(int, ei_get_fd, (Ei * ei))                                                        \
  X(void, ei_dispatch, (Ei * ei))                                                     \
  X(EiEvent*, ei_get_event, (Ei * ei))                                                \
  X(uint64_t, ei_now, (Ei * ei))                                                      \
  X(EiEvent*, ei_event_unref, (EiEvent * event))                                      \
  X(int, ei_event_get_type, (EiEvent * event))                                        \
  X(EiSeat*, ei_event_get_seat, (EiEvent * event))                                    \
  X(EiDevice*, ei_event_get_device, (EiEvent * event))                                \
  X(uint32_t, ei_event_keyboard_get_xkb_mods_locked, (EiEvent * event))               \
  X(uint32_t, ei_event_keyboard_get_xkb_group, (EiEvent * event))                     \
  X(void, ei_seat_bind_capabilities, (EiSeat * seat, ...))                            \
  X(EiDevice*, ei_device_ref, (EiDevice * device))                                    \
  X(EiDevice*, ei_device_unref, (EiDevice * device))                                  \
  X(bool, ei_device_has_capability, (EiDevice * device, int capability))              \
  X(EiRegion*, ei_device_get_region, (EiDevice * device, size_t index))               \
  X(uint32_t, ei_region_get_x, (EiRegion * region))                                   \
  X(uint32_t, ei_region_get_y, (EiRegion * region))                                   \
  X(uint32_t, ei_region_get_width, (EiRegion * region))                               \
  X(uint32_t, ei_region_get_height, (EiRegion * region))                              \
  X(EiKeymap*, ei_device_keyboard_get_keymap, (EiDevice * device))                    \
  X(int, ei_keymap_get_type, (EiKeymap * keymap))                                     \
  X(int, ei_keymap_get_fd, (EiKeymap * keymap))                                       \
  X(size_t, ei_keymap_get_size, (EiKeymap * keymap))                                  \
  X(void, ei_device_start_emulating, (EiDevice * device, uint32_t sequence))          \
  X(void, ei_device_stop_emulating, (EiDevice * device))                              \
  X(void, ei_device_frame, (EiDevice * device, uint64_t time))                        \
  X(void, ei_device_pointer_motion, (EiDevice * device, double x, double y))          \
  X(void, ei_device_pointer_motion_absolute, (EiDevice * device, double x, double y)) \
  X(void, ei_device_button_button, (EiDevice * device, uint32_t button, bool press))  \
  X(void, ei_device_scroll_discrete, (EiDevice * device, int32_t x, int32_t y))       \
  X(void, ei_device_keyboard_key, (EiDevice * device, uint32_t keycode, bool press))

struct EiLibrary {
  KORVEL_EI_CALLS(KORVEL_CALL_POINTER)
  bool complete = false;
  // Newer calls, used where the library has them (null where not): a
  // region's scale and the name it shares with its screencast stream.
  double (*ei_region_get_physical_scale)(EiRegion* region) = nullptr;
  const char* (*ei_region_get_mapping_id)(EiRegion* region) = nullptr;
};

// Loaded on first use and kept for the life of the process.
const EiLibrary& Libei();

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_EI_LIBRARY_H_
