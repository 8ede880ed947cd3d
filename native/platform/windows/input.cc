#include "input.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "../common/held.h"
#include "../common/text.h"
#include "desktop.h"
#include "keys.h"
#include "locked.h"

namespace korvel_windows {
namespace {

using korvel_platform::CodePoints;
using korvel_platform::IsLineEnd;


SRWLOCK lock = SRWLOCK_INIT;
std::atomic<bool> blocked{false};

struct Held {
  korvel_platform::HeldInput keys;  // by virtual key
  korvel_platform::HeldModifiers modifiers{};
  bool left = false;
  bool right = false;
  bool after_carriage_return = false;
} held;

// One SendInput call, so that no other input comes between its events.
void Send(std::vector<INPUT>& inputs) {
  if (inputs.empty()) return;
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent < inputs.size()) blocked = true;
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
void AddKey(std::vector<INPUT>& inputs, const PhysicalKey& key, uint16_t vk, bool down) {
  if (vk == 0) return;
  inputs.push_back(Key(vk, key.scan, key.extended, down));
  held.keys.Note(vk & 0xFF, down);
}

void AddUnit(std::vector<INPUT>& inputs, char16_t unit) {
  for (const bool down : {true, false}) {
    INPUT input = Key(0, unit, false, down);
    input.ki.dwFlags |= KEYEVENTF_UNICODE;
    inputs.push_back(input);
  }
}

void AddTap(std::vector<INPUT>& inputs, uint16_t mac_code) {
  const PhysicalKey key = KeyFor(mac_code);
  AddKey(inputs, key, key.fixed_vk, true);
  AddKey(inputs, key, key.fixed_vk, false);
}

// Holds exactly the modifiers of `flags` among those we press ourselves; one
// the person already holds is neither pressed nor released by us.
void HoldModifiers(std::vector<INPUT>& inputs, CGEventFlags flags) {
  korvel_platform::MatchModifiers(flags, held.modifiers, [&inputs](Modifier modifier, bool down) {
    const uint16_t vk = ModifierVirtualKey(modifier);
    if (down && (GetAsyncKeyState(vk) & 0x8000) != 0) return false;
    AddKey(inputs, ModifierKey(modifier), vk, down);
    return true;
  });
}

void AddText(std::vector<INPUT>& inputs, std::u16string_view text) {
  constexpr uint16_t kReturn = 36;
  constexpr uint16_t kTab = 48;
  for (const uint32_t code_point : CodePoints(text, held.after_carriage_return)) {
    if (IsLineEnd(code_point)) {
      AddTap(inputs, kReturn);
    } else if (code_point == '\t') {
      AddTap(inputs, kTab);
    } else if (code_point >= 0x10000) {
      // A pair, its two halves in order: the window puts them together.
      AddUnit(inputs, static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
      AddUnit(inputs, static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    } else {
      AddUnit(inputs, static_cast<char16_t>(code_point));
    }
  }
  held.after_carriage_return = !text.empty() && text.back() == u'\r';
}

// The move and the button in one mouse input, so the button goes with the
// place it was pressed at.
void AddMouse(std::vector<INPUT>& inputs, const __CGEvent& event) {
  const Normalized to = NormalizedPixel(event.position);
  INPUT mouse{};
  mouse.type = INPUT_MOUSE;
  mouse.mi.dx = to.x;
  mouse.mi.dy = to.y;
  mouse.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  // Windows has no click state: it times double clicks itself, from the
  // system's double-click time and distance, so two quick press and release
  // pairs at one place are a double click there.
  switch (event.type) {
    case kCGEventLeftMouseDown: mouse.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN; held.left = true; break;
    case kCGEventLeftMouseUp: mouse.mi.dwFlags |= MOUSEEVENTF_LEFTUP; held.left = false; break;
    case kCGEventRightMouseDown: mouse.mi.dwFlags |= MOUSEEVENTF_RIGHTDOWN; held.right = true; break;
    case kCGEventRightMouseUp: mouse.mi.dwFlags |= MOUSEEVENTF_RIGHTUP; held.right = false; break;
    case kCGEventMouseMoved:
    case kCGEventLeftMouseDragged:
      break;
  }
  inputs.push_back(mouse);
}

void AddWheel(std::vector<INPUT>& inputs, const __CGEvent& event) {
  if (event.lines == 0) return;
  INPUT wheel{};
  wheel.type = INPUT_MOUSE;
  wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
  // Positive lines scroll up, as on the Mac.
  wheel.mi.mouseData = static_cast<DWORD>(event.lines * WHEEL_DELTA);
  inputs.push_back(wheel);
}

void AddKeyEvent(std::vector<INPUT>& inputs, const __CGEvent& event) {
  if (event.hasText) {
    // The key-down types the text; its key-up has nothing left to type.
    if (!event.down) return;
    HoldModifiers(inputs, 0);
    AddText(inputs, event.Text());
    return;
  }
  const PhysicalKey key = KeyFor(event.code);
  korvel_platform::PressAmidModifiers(
      event.down, event.hasFlags ? event.flags : 0, [&inputs](CGEventFlags flags) { HoldModifiers(inputs, flags); },
      [&](bool down) { AddKey(inputs, key, key.scan != 0 ? VirtualKeyOf(key) : 0, down); });
}

}  // namespace

bool WasBlocked() { return blocked.exchange(false); }

void PlayEvent(const __CGEvent& event) {
  const Locked locked(lock);
  std::vector<INPUT> inputs;
  if (event.kind != __CGEvent::Kind::Key || !event.hasText) held.after_carriage_return = false;
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      AddMouse(inputs, event);
      break;
    case __CGEvent::Kind::Wheel:
      AddWheel(inputs, event);
      break;
    case __CGEvent::Kind::Key:
      AddKeyEvent(inputs, event);
      break;
  }
  Send(inputs);
}

void ReleaseEverything() {
  const Locked locked(lock);
  std::vector<INPUT> inputs;
  held.keys.ReleaseAll([&inputs](uint32_t vk) { inputs.push_back(Key(static_cast<uint16_t>(vk), 0, false, false)); });
  for (const auto& [down, flag] : {std::pair{held.left, MOUSEEVENTF_LEFTUP}, std::pair{held.right, MOUSEEVENTF_RIGHTUP}}) {
    if (!down) continue;
    INPUT release{};
    release.type = INPUT_MOUSE;
    release.mi.dwFlags = flag;
    inputs.push_back(release);
  }
  Send(inputs);
  held = Held();
}

}  // namespace korvel_windows
