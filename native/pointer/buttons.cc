// "mousedown" and "mouseup": a button pressed where the command says and
// held until its release, which may come several commands later.

#include "handler.h"
#include "held_record.h"
#include "pointer/coordinates.h"
#include "pointer/mouse.h"
#include "pointer/pointer.h"

namespace korvel {
namespace {

// Quartz numbers the buttons past the second by their place: the middle
// one is 2, back 3 and forward 4. Left when none is named.
constexpr Named<CGMouseButton> kButtons[] = {
    {"left", kCGMouseButtonLeft},
    {"right", kCGMouseButtonRight},
    {"middle", kCGMouseButtonCenter},
    {"back", static_cast<CGMouseButton>(3)},
    {"forward", static_cast<CGMouseButton>(4)},
};

}  // namespace

bool MouseDown(const Napi::Object& command) {
  if (!Coordinates(command, "x", "y")) return false;
  CGMouseButton button;
  if (!NamedProperty(command, "button", kButtons, button)) return false;
  const double now = CFAbsoluteTimeGetCurrent();
  CGPoint at;
  if (!LandingPoint(command, at)) return false;
  if (HoldsButton(button)) return Refuse(kHeldAlready, "button");
  if (!Reaches(&at)) return false;
  // Triple and further clicks are made of presses.
  const int count = PressClickState(now, at);
  if (!NoteButtonDown(button, at, count)) return Refuse(kHeldAlready, "button");
  Mouse(DownType(button), at, button, count);
  return true;
}

bool MouseUp(const Napi::Object& command) {
  if (!Coordinates(command, "x", "y")) return false;
  CGMouseButton button;
  if (!NamedProperty(command, "button", kButtons, button)) return false;
  CGPoint at;
  if (!LandingPoint(command, at)) return false;
  int count = 1;
  if (!NoteButtonUp(button, count)) return Refuse(kNotHeld, "button");
  Mouse(UpType(button), at, button, count);
  return true;
}

}  // namespace korvel
