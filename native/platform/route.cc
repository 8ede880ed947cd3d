#include "route.h"

#include "common/text.h"

namespace korvel_platform {

// No backend keeps a click state: clients (and Windows) time double clicks
// themselves, so two quick press and release pairs at one place are a
// double click there.
void Route::PlayMouse(const __CGEvent& event) {
  intents_.move(event.position);
  const Button button = event.button == kCGMouseButtonRight ? Button::kRight : Button::kLeft;
  switch (event.type) {
    case kCGEventLeftMouseDown:
    case kCGEventRightMouseDown:
      intents_.button(button, true);
      break;
    case kCGEventLeftMouseUp:
    case kCGEventRightMouseUp:
      intents_.button(button, false);
      break;
    case kCGEventMouseMoved:
    case kCGEventLeftMouseDragged:
      break;
  }
}

void Route::PlayKey(const __CGEvent& event) {
  if (event.hasText) {
    // The key-down types the text; its key-up has nothing left to type.
    if (event.down) intents_.text(CodePoints(event.Text(), after_carriage_return_));
    after_carriage_return_ = !event.Text().empty() && event.Text().back() == u'\r';
    return;
  }
  intents_.key(event.code, event.down, event.hasFlags ? event.flags : 0);
}

void Route::Play(const __CGEvent& event) {
  if (event.kind != __CGEvent::Kind::Key || !event.hasText) after_carriage_return_ = false;
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      PlayMouse(event);
      break;
    case __CGEvent::Kind::Wheel:
      intents_.scroll(event.lines);
      break;
    case __CGEvent::Kind::Key:
      PlayKey(event);
      break;
  }
}

}  // namespace korvel_platform
