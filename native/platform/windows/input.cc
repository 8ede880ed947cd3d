#include "input.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "../common/held.h"
#include "../common/text.h"
#include "../route.h"
#include "desktop.h"
#include "keys.h"
#include "locked.h"

namespace korvel_windows {
namespace {

using korvel_platform::Button;
using korvel_platform::IsLineEnd;

SRWLOCK lock = SRWLOCK_INIT;
std::atomic<bool> blocked{false};

struct Held {
  korvel_platform::HeldInput keys;     // by KeyRecord
  korvel_platform::HeldInput buttons;  // by Button
  korvel_platform::HeldModifiers modifiers{};
} held;

// What the event being played adds, sent in one SendInput call, and what
// each of its key and button inputs changes of what we hold: counted only
// once Windows has taken that input.
std::vector<INPUT> inputs;
struct HeldChange {
  size_t input;
  bool key;
  uint32_t code;
  bool down;
};
std::vector<HeldChange> changes;

// A held key as its release needs it: virtual key, scan code, extended.
uint32_t KeyRecord(uint16_t vk, const PhysicalKey& key) {
  return (vk & 0xFFu) | (static_cast<uint32_t>(key.scan & 0xFFu) << 8) | (key.extended ? 1u << 16 : 0u);
}

// One SendInput call, so that no other input comes between its events, in
// the same physical pixels as the geometry it was worked out in.
void Send() {
  if (inputs.empty()) return;
  UINT sent = 0;
  {
    const PhysicalPixels physical;
    sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }
  if (sent < inputs.size()) blocked = true;
  for (const HeldChange& change : changes) {
    if (change.input < sent) (change.key ? held.keys : held.buttons).Note(change.code, change.down);
  }
  changes.clear();
}

INPUT Key(uint16_t vk, uint16_t scan, bool extended, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = scan;
  input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
  return input;
}

// A physical key with the virtual key the layout gives it: a scan code
// alone would arrive with no virtual key and type nothing.
void AddKey(const PhysicalKey& key, uint16_t vk, bool down) {
  if (vk == 0) return;
  inputs.push_back(Key(vk, key.scan, key.extended, down));
  changes.push_back(HeldChange{inputs.size() - 1, true, KeyRecord(vk, key), down});
}

void AddUnit(char16_t unit) {
  for (const bool down : {true, false}) {
    INPUT input = Key(0, unit, false, down);
    input.ki.dwFlags |= KEYEVENTF_UNICODE;
    inputs.push_back(input);
  }
}

void AddTap(uint16_t mac_code) {
  const PhysicalKey key = KeyFor(mac_code);
  AddKey(key, key.fixed_vk, true);
  AddKey(key, key.fixed_vk, false);
}

// Holds exactly the modifiers of `flags` among those we press ourselves; one
// the person already holds is neither pressed nor released by us.
void HoldModifiers(CGEventFlags flags) {
  korvel_platform::MatchModifiers(flags, held.modifiers, [](Modifier modifier, bool down) {
    const uint16_t vk = ModifierVirtualKey(modifier);
    if (down && (GetAsyncKeyState(vk) & 0x8000) != 0) return false;
    AddKey(ModifierKey(modifier), vk, down);
    return true;
  });
}

void TypeText(const std::vector<uint32_t>& code_points) {
  constexpr uint16_t kReturn = 36;
  constexpr uint16_t kTab = 48;
  HoldModifiers(0);
  for (const uint32_t code_point : code_points) {
    if (IsLineEnd(code_point)) {
      AddTap(kReturn);
    } else if (code_point == '\t') {
      AddTap(kTab);
    } else if (code_point >= 0x10000) {
      // A pair, its two halves in order: the window puts them together.
      AddUnit(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
      AddUnit(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    } else {
      AddUnit(static_cast<char16_t>(code_point));
    }
  }
}

void MovePointer(CGPoint point) {
  const Normalized to = NormalizedPixel(point);
  INPUT mouse{};
  mouse.type = INPUT_MOUSE;
  mouse.mi.dx = to.x;
  mouse.mi.dy = to.y;
  mouse.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  inputs.push_back(mouse);
}

// The flags and the mouse data of a button's press or release. The flags
// name physical buttons: where the person has swapped the primary and
// secondary ones, left is the right button's, so that a click is the
// primary button as on every other system.
void ButtonInput(Button button, bool down, MOUSEINPUT& mouse) {
  if (GetSystemMetrics(SM_SWAPBUTTON) != 0 && (button == Button::kLeft || button == Button::kRight)) {
    button = button == Button::kLeft ? Button::kRight : Button::kLeft;
  }
  switch (button) {
    case Button::kLeft:
      mouse.dwFlags |= down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
      break;
    case Button::kRight:
      mouse.dwFlags |= down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
      break;
    case Button::kMiddle:
      mouse.dwFlags |= down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
      break;
    case Button::kBack:
    case Button::kForward:
      mouse.dwFlags |= down ? MOUSEEVENTF_XDOWN : MOUSEEVENTF_XUP;
      mouse.mouseData = button == Button::kBack ? XBUTTON1 : XBUTTON2;
      break;
  }
}

// The button goes in the mouse input of the move before it, so it goes
// with the place it was pressed at. Windows has no click state: it times
// double clicks itself, from the system's double-click time and distance,
// so two quick press and release pairs at one place are a double click.
void PressButton(Button button, bool down) {
  ButtonInput(button, down, inputs.back().mi);
  changes.push_back(HeldChange{inputs.size() - 1, false, static_cast<uint32_t>(button), down});
}

// One wheel's turn: a line is WHEEL_DELTA, a pixel its share of a line.
void AddWheel(DWORD flag, int32_t amount, bool pixels) {
  if (amount == 0) return;
  INPUT wheel{};
  wheel.type = INPUT_MOUSE;
  wheel.mi.dwFlags = flag;
  const int32_t delta = pixels ? amount * WHEEL_DELTA / korvel_platform::kPixelsPerLine : amount * WHEEL_DELTA;
  wheel.mi.mouseData = static_cast<DWORD>(delta);
  inputs.push_back(wheel);
}

// Positive vertical scrolls up, as on the Mac and for MOUSEEVENTF_WHEEL;
// the horizontal wheel scrolls right where its data is positive.
void Scroll(const korvel_platform::WheelTurn& turn) {
  AddWheel(MOUSEEVENTF_WHEEL, turn.vertical, turn.pixels);
  AddWheel(MOUSEEVENTF_HWHEEL, -turn.horizontal, turn.pixels);
}

void PressKey(uint16_t mac_code, bool down, CGEventFlags flags) {
  const PhysicalKey key = KeyFor(mac_code);
  korvel_platform::PressAmidModifiers(
      down, flags, HoldModifiers, [&](bool key_down) { AddKey(key, key.scan != 0 ? VirtualKeyOf(key) : 0, key_down); });
}

korvel_platform::Route route({MovePointer, PressButton, Scroll, PressKey, TypeText},
                             korvel_platform::Repeats::kViewers);

}  // namespace

bool WasBlocked() { return blocked.exchange(false); }

void PlayEvent(const __CGEvent& event) {
  const Locked locked(lock);
  inputs.clear();
  changes.clear();
  route.Play(event);
  Send();
}

void ReleaseEverything() {
  const Locked locked(lock);
  inputs.clear();
  changes.clear();
  held.keys.ReleaseAll([](uint32_t record) {
    inputs.push_back(Key(static_cast<uint16_t>(record & 0xFF), static_cast<uint16_t>((record >> 8) & 0xFF),
                         (record >> 16) != 0, false));
  });
  held.buttons.ReleaseAll([](uint32_t button) {
    INPUT release{};
    release.type = INPUT_MOUSE;
    ButtonInput(static_cast<Button>(button), false, release.mi);
    inputs.push_back(release);
  });
  Send();
  held = Held();
  route.Restart();
}

}  // namespace korvel_windows
