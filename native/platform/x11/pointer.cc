#include "platform/x11/pointer.h"

#include <cstdlib>

#include "platform/x11/input.h"
#include "platform/x11/per_connection.h"

namespace korvel_x11 {
namespace {

using korvel_platform::Button;

// Wheel steps are presses of buttons 4 and 5 (up, down), 6 and 7 (left,
// right).
constexpr uint8_t kWheelUp = 4;
constexpr uint8_t kWheelDown = 5;
constexpr uint8_t kWheelLeft = 6;
constexpr uint8_t kWheelRight = 7;

// Pixels not yet a whole step, on each axis, kept for the next turn on the
// same connection.
struct Wheel {
  int32_t pixels_left[2] = {0, 0};
};
PerConnection<Wheel> wheel;

uint8_t ButtonNumber(Button button) {
  switch (button) {
    case Button::kLeft:
      return 1;
    case Button::kMiddle:
      return 2;
    case Button::kRight:
      return 3;
    case Button::kBack:
      return 8;
    case Button::kForward:
      return 9;
  }
  return 1;
}

// Positive steps press `positive`, negative ones `negative`.
void Steps(int64_t steps, uint8_t positive, uint8_t negative) {
  const uint8_t button = steps > 0 ? positive : negative;
  for (int64_t i = 0; i < std::llabs(steps); ++i) {
    FakeButton(button, true);
    FakeButton(button, false);
  }
}

}  // namespace

void MovePointer(CGPoint point) { FakeMotion(point); }

// The server moves its pointer from wherever it is.
void MovePointerBy(int32_t dx, int32_t dy, CGPoint) { FakeRelativeMotion(dx, dy); }

void PressButton(Button button, bool down) { FakeButton(ButtonNumber(button), down); }

void Scroll(const korvel_platform::WheelTurn& turn) {
  const korvel_platform::WheelTurn notches = korvel_platform::InNotches(turn, wheel->pixels_left);
  Steps(notches.vertical, kWheelUp, kWheelDown);
  Steps(notches.horizontal, kWheelLeft, kWheelRight);
}

}  // namespace korvel_x11
