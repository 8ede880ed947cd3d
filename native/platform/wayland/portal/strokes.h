// Which key, with which modifier keys held, types each character on a
// keymap the server gave us: the reverse of what the keymap does.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_STROKES_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_STROKES_H_

#include <cstdint>
#include <vector>

#include "platform/wayland/portal/eis.h"

namespace korvel_portal {

struct Stroke {
  uint32_t key = 0;                 // evdev code
  std::vector<uint32_t> modifiers;  // evdev codes, pressed in order before the key
};

// The stroke that types `code_point` (line ends as Return, tab as Tab) on
// `keyboard`'s keymap with its locks and group; false when it has none.
bool StrokeFor(const EisKeymap& keyboard, uint32_t code_point, Stroke& stroke);

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_STROKES_H_
