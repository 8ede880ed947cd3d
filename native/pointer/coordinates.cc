#include "pointer/coordinates.h"

#include <cmath>

#include "handler.h"
#include "input/refusal.h"
#include "pointer/displays.h"
#include "pointer/mouse.h"

namespace korvel {
namespace {

// Lies outside [0, 1], so a missing or mistyped position never validates.
constexpr double kNotAPosition = -1;

bool IsFraction(double value) { return std::isfinite(value) && value >= 0 && value <= 1; }

}  // namespace

double NumberProperty(const Napi::Object& command, const char* name, double fallback) {
  const Napi::Value value = command.Get(name);
  if (value.Type() != napi_number) return fallback;
  return value.As<Napi::Number>().DoubleValue();
}

bool PositionJudged(const Napi::Object& command, bool& positioned) {
  positioned = !(command.Get("x").IsUndefined() && command.Get("y").IsUndefined() && !ReadsFailed(command));
  return !positioned || Coordinates(command, "x", "y");
}

bool Coordinates(const Napi::Object& command, const char* horizontal, const char* vertical) {
  for (const char* name : {horizontal, vertical}) {
    const Napi::Value value = command.Get(name);
    if (value.Type() != napi_number) return Refuse(kMalformed, name);
    if (!IsFraction(value.As<Napi::Number>().DoubleValue())) return Refuse(kOutOfBounds, name);
  }
  return true;
}

CGPoint Point(const Napi::Object& command, const char* horizontal, const char* vertical, const CGRect& bounds) {
  const double fx = NumberProperty(command, horizontal, kNotAPosition);
  const double fy = NumberProperty(command, vertical, kNotAPosition);
  // A fraction of 1 is the last point of the display, not one past it.
  const double last_x = bounds.size.width - 1;
  const double last_y = bounds.size.height - 1;
  return CGPoint{std::fma(fx, last_x, bounds.origin.x), std::fma(fy, last_y, bounds.origin.y)};
}

bool LandingPoint(const Napi::Object& command, CGPoint& at, CGPoint* end) {
  CGRect bounds;
  if (!TargetBounds(command, bounds)) return false;
  at = Point(command, "x", "y", bounds);
  if (end != nullptr) *end = Point(command, "x2", "y2", bounds);
  return !ReadsFailed(command);
}

bool LandingOrPointer(const Napi::Object& command, bool positioned, CGPoint& at) {
  if (positioned) return LandingPoint(command, at);
  at = PointerPosition();
  return !ReadsFailed(command);
}

}  // namespace korvel
