#include "pointer.h"

#include <cstdlib>

#include "input.h"

namespace korvel_x11 {
namespace {

constexpr uint8_t kLeftButton = 1;
constexpr uint8_t kRightButton = 3;
constexpr uint8_t kWheelUp = 4;
constexpr uint8_t kWheelDown = 5;

}  // namespace

// X has no click state: X clients time double clicks themselves, so two
// quick press and release pairs at one place are a double click there.
void PlayMouse(const __CGEvent& event) {
  FakeMotion(event.position);
  const uint8_t button = event.button == kCGMouseButtonRight ? kRightButton : kLeftButton;
  switch (event.type) {
    case kCGEventLeftMouseDown:
    case kCGEventRightMouseDown:
      FakeButton(button, true);
      break;
    case kCGEventLeftMouseUp:
    case kCGEventRightMouseUp:
      FakeButton(button, false);
      break;
    case kCGEventMouseMoved:
    case kCGEventLeftMouseDragged:
      break;
  }
}

void PlayWheel(const __CGEvent& event) {
  // Positive lines scroll up, as on the Mac.
  const uint8_t button = event.lines > 0 ? kWheelUp : kWheelDown;
  const int64_t clicks = std::llabs(static_cast<int64_t>(event.lines));
  for (int64_t i = 0; i < clicks; ++i) {
    FakeButton(button, true);
    FakeButton(button, false);
  }
}

}  // namespace korvel_x11
