// How an event becomes input on a Wayland route (wlroots, the portal):
// each route says what it does for a move, a button, the wheel, a key and
// text, and the event is played through it the same way on both.
#ifndef KORVEL_PLATFORM_WAYLAND_PLAY_H_
#define KORVEL_PLATFORM_WAYLAND_PLAY_H_

#include <cstdint>
#include <string_view>

#include "../events.h"

namespace korvel_wayland {

struct Route {
  void (*move)(CGPoint point);
  void (*button)(uint32_t evdev_button, bool down);
  // Positive lines scroll up.
  void (*scroll)(int32_t lines);
  // A physical key, with the modifiers of `flags` held around it.
  void (*key)(uint16_t mac_code, bool down, CGEventFlags flags);
  void (*text)(std::u16string_view text, bool after_carriage_return);
};

// Plays `event` through `route`. `after_carriage_return` carries a text's
// final carriage return to the next text, where a line feed completes it.
void Play(const Route& route, const __CGEvent& event, bool& after_carriage_return);

}  // namespace korvel_wayland

#endif  // KORVEL_PLATFORM_WAYLAND_PLAY_H_
