#include "play.h"

#include "../common/evdev_keys.h"

namespace korvel_wayland {
namespace {

// Wayland servers keep no click state: clients time double clicks
// themselves, so two quick press and release pairs at one place are a
// double click there.
void PlayMouse(const Route& route, const __CGEvent& event) {
  route.move(event.position);
  const uint32_t button = event.button == kCGMouseButtonRight ? korvel_platform::kEvdevRightButton
                                                              : korvel_platform::kEvdevLeftButton;
  switch (event.type) {
    case kCGEventLeftMouseDown:
    case kCGEventRightMouseDown:
      route.button(button, true);
      break;
    case kCGEventLeftMouseUp:
    case kCGEventRightMouseUp:
      route.button(button, false);
      break;
    case kCGEventMouseMoved:
    case kCGEventLeftMouseDragged:
      break;
  }
}

void PlayKey(const Route& route, const __CGEvent& event, bool& after_carriage_return) {
  if (event.hasText) {
    // The key-down types the text; its key-up has nothing left to type.
    if (event.down) route.text(event.Text(), after_carriage_return);
    after_carriage_return = !event.Text().empty() && event.Text().back() == u'\r';
    return;
  }
  route.key(event.code, event.down, event.hasFlags ? event.flags : 0);
}

}  // namespace

void Play(const Route& route, const __CGEvent& event, bool& after_carriage_return) {
  if (event.kind != __CGEvent::Kind::Key || !event.hasText) after_carriage_return = false;
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      PlayMouse(route, event);
      break;
    case __CGEvent::Kind::Wheel:
      route.scroll(event.lines);
      break;
    case __CGEvent::Kind::Key:
      PlayKey(route, event, after_carriage_return);
      break;
  }
}

}  // namespace korvel_wayland
