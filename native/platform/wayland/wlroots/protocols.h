// The wlroots input protocols, the input-method protocol and xdg-output,
// described for libwayland from their published interfaces: request and
// event names in wire order, with their argument types.
#ifndef KORVEL_PLATFORM_WAYLAND_WLROOTS_PROTOCOLS_H_
#define KORVEL_PLATFORM_WAYLAND_WLROOTS_PROTOCOLS_H_

#include "platform/wayland/client.h"

namespace korvel_wlroots {

using korvel_wayland::Interface;

struct Protocols {
  const Interface* pointer_manager;       // zwlr_virtual_pointer_manager_v1
  const Interface* pointer;               // zwlr_virtual_pointer_v1
  const Interface* keyboard_manager;      // zwp_virtual_keyboard_manager_v1
  const Interface* keyboard;              // zwp_virtual_keyboard_v1
  const Interface* output_manager;        // zxdg_output_manager_v1
  const Interface* output;                // zxdg_output_v1
  const Interface* input_method_manager;  // zwp_input_method_manager_v2
  const Interface* input_method;          // zwp_input_method_v2
};

// Needs libwayland loaded (the core interfaces they refer to).
const Protocols& WlrootsProtocols();

// Request opcodes, each named after its request (tested against the XML).
namespace pointer_manager {
constexpr uint32_t kCreateVirtualPointer = 0;
constexpr uint32_t kDestroy = 1;
constexpr uint32_t kCreateVirtualPointerWithOutput = 2;  // version 2
}  // namespace pointer_manager
namespace pointer {
constexpr uint32_t kMotion = 0;
constexpr uint32_t kMotionAbsolute = 1;
constexpr uint32_t kButton = 2;
constexpr uint32_t kAxis = 3;
constexpr uint32_t kFrame = 4;
constexpr uint32_t kAxisSource = 5;
constexpr uint32_t kAxisDiscrete = 7;
constexpr uint32_t kDestroy = 8;
}  // namespace pointer
namespace keyboard_manager {
constexpr uint32_t kCreateVirtualKeyboard = 0;
}  // namespace keyboard_manager
namespace keyboard {
constexpr uint32_t kKeymap = 0;
constexpr uint32_t kKey = 1;
constexpr uint32_t kModifiers = 2;
constexpr uint32_t kDestroy = 3;
}  // namespace keyboard
namespace output_manager {
constexpr uint32_t kDestroy = 0;
constexpr uint32_t kGetXdgOutput = 1;
}  // namespace output_manager
namespace output {
constexpr uint32_t kDestroy = 0;
}  // namespace output
namespace input_method_manager {
constexpr uint32_t kGetInputMethod = 0;
constexpr uint32_t kDestroy = 1;
}  // namespace input_method_manager
namespace input_method {
constexpr uint32_t kCommitString = 0;
constexpr uint32_t kCommit = 3;
constexpr uint32_t kDestroy = 6;
}  // namespace input_method

}  // namespace korvel_wlroots

#endif  // KORVEL_PLATFORM_WAYLAND_WLROOTS_PROTOCOLS_H_
