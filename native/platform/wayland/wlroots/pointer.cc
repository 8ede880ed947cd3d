#include "platform/wayland/wlroots/pointer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/common/held.h"
#include "platform/linux/evdev_keys.h"
#include "platform/wayland/wlroots/protocols.h"

namespace korvel_wlroots {
namespace {

using korvel_wayland::Argument;
using korvel_wayland::Create;
using korvel_wayland::Send;
using korvel_wayland::Uint;

// Absolute positions go in 1/256 of a logical pixel, the precision clients
// receive them in.
constexpr double kSteps = 256;
constexpr uint32_t kVerticalAxis = 0;
constexpr uint32_t kHorizontalAxis = 1;
constexpr uint32_t kWheelSource = 0;
// One wheel step, in the units of wl_pointer's axis events.
constexpr double kStepLength = 15;
constexpr size_t kRequestBytes = 28;  // the largest pointer request

// Our virtual pointer, and the output it is mapped to (null: the whole
// layout).
struct VirtualPointer {
  Proxy* pointer = nullptr;
  Proxy* output = nullptr;
  // Set once a position lies off the main output: from then on the pointer
  // spans the whole layout, so that no later move remakes it (a remade
  // pointer lets go of its buttons, and a drag across displays would end).
  bool whole_layout = false;
  korvel_platform::HeldInput held_buttons;  // evdev codes
  // A browser's wheel pixels short of a notch, on each axis, until more
  // make one.
  int32_t pixels_left[2] = {0, 0};
} ours;

// False when the connection was lost making room.
bool RoomForRequest() { return Queue(kRequestBytes) && ours.pointer != nullptr; }

void Frame() {
  if (!RoomForRequest()) return;
  Send(ours.pointer, pointer::kFrame, {});
}

// What absolute positions are relative to.
CGRect PointerArea() {
  if (ours.output != nullptr) {
    for (const auto& output : connection.outputs) {
      if (output->output == ours.output) return BoundsOf(*output);
    }
  }
  return LayoutBounds();
}

void SendButton(uint32_t button, bool down) {
  if (!RoomForRequest()) return;
  Send(ours.pointer, pointer::kButton, {Uint(EventTime()), Uint(button), Uint(down ? 1 : 0)});
  Frame();
}

// On the area's points, its last one included.
bool Within(CGPoint point, const CGRect& area) {
  return point.x >= area.origin.x && point.y >= area.origin.y && point.x <= area.origin.x + area.size.width - 1 &&
         point.y <= area.origin.y + area.size.height - 1;
}

uint32_t AxisPosition(double coordinate, double origin, double length) {
  return static_cast<uint32_t>(std::clamp(std::nearbyint((coordinate - origin) * kSteps), 0.0, length * kSteps));
}

}  // namespace

bool PointerReady() {
  // On the main display where the compositor can map a pointer to one
  // output; else over the whole layout.
  const Output* main = MainOutput();
  Proxy* wanted =
      connection.pointer_manager_version >= 2 && main != nullptr && !ours.whole_layout ? main->output : nullptr;
  if (ours.pointer != nullptr && ours.output == wanted) return true;
  if (ours.pointer != nullptr) {
    ReleaseButtons();
    DestroyWithRequest(ours.pointer, pointer::kDestroy);
  }
  const Argument seat = korvel_wayland::Object(connection.seat);
  const Argument output = korvel_wayland::Object(wanted);
  const uint32_t version = connection.pointer_manager_version;
  ours.pointer = version >= 2 ? Create(connection.pointer_manager, pointer_manager::kCreateVirtualPointerWithOutput,
                                       WlrootsProtocols().pointer, version, {seat, output, korvel_wayland::NewObject()})
                              : Create(connection.pointer_manager, pointer_manager::kCreateVirtualPointer,
                                       WlrootsProtocols().pointer, version, {seat, korvel_wayland::NewObject()});
  ours.output = wanted;
  return ours.pointer != nullptr;
}

void MovePointer(CGPoint point) {
  CGRect area = PointerArea();
  if (ours.output != nullptr && !Within(point, area)) {
    ours.whole_layout = true;
    if (!PointerReady()) return;
    area = PointerArea();
  }
  if (area.size.width <= 0 || area.size.height <= 0) return;
  if (!RoomForRequest()) return;
  Send(ours.pointer, pointer::kMotionAbsolute,
       {Uint(EventTime()), Uint(AxisPosition(point.x, area.origin.x, area.size.width)),
        Uint(AxisPosition(point.y, area.origin.y, area.size.height)),
        Uint(static_cast<uint32_t>(area.size.width * kSteps)), Uint(static_cast<uint32_t>(area.size.height * kSteps))});
  Frame();
}

// The virtual pointer's relative motion, in logical pixels of the layout.
// A pointer mapped to the main output stays on it: a step that leaves it
// spans the pointer over the layout first, as a move there does.
void MovePointerBy(int32_t dx, int32_t dy, CGPoint landing) {
  if (ours.output != nullptr && !Within(landing, PointerArea())) ours.whole_layout = true;
  if (!PointerReady() || !RoomForRequest()) return;
  Send(ours.pointer, pointer::kMotion,
       {Uint(EventTime()), korvel_wayland::Int(korvel_wayland::Fixed(dx)),
        korvel_wayland::Int(korvel_wayland::Fixed(dy))});
  Frame();
}

void PressButton(korvel_platform::Button pressed, bool down) {
  const uint32_t button = korvel_linux::EvdevButton(pressed);
  // A button a pointer that is gone pressed (a dead process's, let go of
  // by its watchdog): sway keeps it down for clients and takes its release
  // only from a pointer that pressed it, so this one presses it first.
  if (!down && !ours.held_buttons.Holds(button)) SendButton(button, true);
  SendButton(button, down);
  ours.held_buttons.Note(button, down);
}

// Notches as discrete wheel steps (the virtual pointer's steps are whole:
// a browser's pixels add up until they make one); wl_pointer's axes grow
// downwards and to the right.
void Scroll(const korvel_platform::WheelTurn& turn) {
  const korvel_platform::WheelTurn notches = korvel_platform::InNotches(turn, ours.pixels_left);
  const int32_t along[] = {-notches.vertical, -notches.horizontal};
  const uint32_t axes[] = {kVerticalAxis, kHorizontalAxis};
  if (along[0] == 0 && along[1] == 0) return;
  if (!RoomForRequest()) return;
  Send(ours.pointer, pointer::kAxisSource, {Uint(kWheelSource)});
  for (int i = 0; i < 2; ++i) {
    if (along[i] == 0) continue;
    if (!RoomForRequest()) return;
    Send(ours.pointer, pointer::kAxisDiscrete,
         {Uint(EventTime()), Uint(axes[i]), korvel_wayland::Int(korvel_wayland::Fixed(along[i] * kStepLength)),
          korvel_wayland::Int(along[i])});
  }
  Frame();
}

void ReleaseButtons() {
  ours.held_buttons.ReleaseAll([](uint32_t button) { SendButton(button, false); });
}

bool HasPointer() { return ours.pointer != nullptr; }

void DropPointer() {
  // The compositor lets go of what the pointer held when it goes.
  DestroyWithRequest(ours.pointer, pointer::kDestroy);
  ours = VirtualPointer();
}

}  // namespace korvel_wlroots
