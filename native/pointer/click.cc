#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include "handler.h"
#include "pointer/coordinates.h"
#include "pointer/mouse.h"
#include "pointer/pointer.h"

namespace korvel {
namespace {

constexpr double kDoubleClickSeconds = 0.4;
constexpr double kDoubleClickPoints = 5.0;

struct ClickRecord {
  double time;  // 0 after a double click, so the next quick click is single
  double x;
  double y;
  int count;
};

// One record for the process; clicks from several worker threads each see
// and replace it whole.
std::mutex last_click_mutex;
ClickRecord last_click{0, 0, 0, 0};

bool FollowsLastClick(double now, CGPoint at) {
  return now - last_click.time < kDoubleClickSeconds &&
         std::hypot(at.x - last_click.x, at.y - last_click.y) < kDoubleClickPoints;
}

}  // namespace

int ClickState(double now, CGPoint at) {
  std::lock_guard<std::mutex> lock(last_click_mutex);
  int count = 1;
  double stamp = now;
  if (FollowsLastClick(now, at)) {
    count = 2;
    stamp = 0;
  }
  last_click = ClickRecord{stamp, at.x, at.y, count};
  return count;
}

int PressClickState(double now, CGPoint at) {
  std::lock_guard<std::mutex> lock(last_click_mutex);
  const int count =
      FollowsLastClick(now, at) && last_click.count < std::numeric_limits<int>::max() ? last_click.count + 1 : 1;
  last_click = ClickRecord{now, at.x, at.y, count};
  return count;
}

namespace {

bool IsRightButton(const Napi::Object& command) {
  const Napi::Value button = command.Get("button");
  return button.Type() == napi_string && button.As<Napi::String>().Utf8Value() == "right";
}

}  // namespace

bool Click(const Napi::Object& command) {
  if (!Coordinates(command, "x", "y")) return false;
  const bool right = IsRightButton(command);
  const double now = CFAbsoluteTimeGetCurrent();
  CGPoint at;
  if (!LandingPoint(command, at) || !Reaches(&at)) return false;
  const int count = ClickState(now, at);
  if (right) {
    Mouse(kCGEventRightMouseDown, at, kCGMouseButtonRight, count);
    Mouse(kCGEventRightMouseUp, at, kCGMouseButtonRight, count);
  } else {
    Mouse(kCGEventLeftMouseDown, at, kCGMouseButtonLeft, count);
    Mouse(kCGEventLeftMouseUp, at, kCGMouseButtonLeft, count);
  }
  return true;
}

}  // namespace korvel
