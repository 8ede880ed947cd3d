// "mousedown" and "mouseup": a button pressed where the command says (or,
// with no position, where the pointer is) and held until its release,
// which may come several commands later.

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

// A mouse goes to a point before its button does there: the moved (or,
// while a button is held, dragged) event first, with its deltas.
void MoveThereFirst(CGPoint at) {
  if (PointerElsewhere(at)) Mouse(kCGEventMouseMoved, at, kCGMouseButtonLeft, 1);
}

}  // namespace

bool MouseDown(const Napi::Object& command) {
  bool positioned;
  if (!PositionJudged(command, positioned)) return false;
  CGMouseButton button;
  if (!NamedProperty(command, "button", kButtons, button)) return false;
  const double now = CFAbsoluteTimeGetCurrent();
  CGPoint at;
  if (!LandingOrPointer(command, positioned, at)) return false;
  if (HoldsButton(button)) return Refuse(kHeldAlready, "button");
  if (!Reaches(&at)) return false;
  // Triple and further clicks are made of presses.
  const int count = PressClickState(now, at);
  // Moved there while only other buttons are held: their drag, not this one's.
  if (positioned) MoveThereFirst(at);
  if (!NoteButtonDown(button, at, count)) return Refuse(kHeldAlready, "button");
  if (positioned) {
    Mouse(DownType(button), at, button, count);
  } else {
    MouseAtPointer(DownType(button), button, count);
  }
  return true;
}

bool MouseUp(const Napi::Object& command) {
  bool positioned;
  if (!PositionJudged(command, positioned)) return false;
  CGMouseButton button;
  if (!NamedProperty(command, "button", kButtons, button)) return false;
  CGPoint at;
  if (!LandingOrPointer(command, positioned, at)) return false;
  if (!HoldsButton(button)) return Refuse(kNotHeld, "button");
  // Dragged there with the button still down.
  if (positioned) MoveThereFirst(at);
  int count = 1;
  if (!NoteButtonUp(button, count)) return Refuse(kNotHeld, "button");
  if (positioned) {
    Mouse(UpType(button), at, button, count);
  } else {
    MouseAtPointer(UpType(button), button, count);
  }
  return true;
}

}  // namespace korvel
