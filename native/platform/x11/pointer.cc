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

void MovePointer(CGPoint point) { FakeMotion(point); }

void PressButton(korvel_platform::Button button, bool down) {
  FakeButton(button == korvel_platform::Button::kRight ? kRightButton : kLeftButton, down);
}

void Scroll(int32_t lines) {
  const uint8_t button = lines > 0 ? kWheelUp : kWheelDown;
  const int64_t clicks = std::llabs(static_cast<int64_t>(lines));
  for (int64_t i = 0; i < clicks; ++i) {
    FakeButton(button, true);
    FakeButton(button, false);
  }
}

}  // namespace korvel_x11
