#include "platform/windows/input.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "key_table.h"
#include "platform/common/held.h"
#include "platform/common/text.h"
#include "platform/route.h"
#include "platform/windows/desktop.h"
#include "platform/windows/keys.h"
#include "platform/windows/locked.h"

namespace korvel_windows {
namespace {

using korvel_platform::Button;
using korvel_platform::IsLineEnd;

SRWLOCK lock = SRWLOCK_INIT;
// A SendInput call Windows did not take whole; true until one is taken.
std::atomic<bool> blocked{false};

struct Held {
  korvel_platform::HeldInput keys;     // by KeyRecord
  korvel_platform::HeldInput buttons;  // by Button
  korvel_platform::HeldModifiers modifiers{};
} held;

// What the event being played adds, sent in one SendInput call, and what
// each of its key and button inputs changes of what we hold: counted only
// once Windows has taken that input, so that our record is what Windows
// has, whatever it refused.
std::vector<INPUT> inputs;
enum class Holding { kKey, kButton, kModifier };
struct HeldChange {
  size_t input;
  Holding what;
  uint32_t code;  // KeyRecord, Button or Modifier
  bool down;
};
std::vector<HeldChange> changes;
// The modifiers as the inputs so far leave them, before Windows has said
// what it took.
korvel_platform::HeldModifiers batch_modifiers{};

// Releases Windows refused, each with what it changes: tried again first
// in every later call, until Windows takes them.
struct Refused {
  INPUT input;
  std::vector<HeldChange> changes;
};
std::vector<Refused> refused_releases;

// A held key as its release needs it: virtual key, scan code, extended.
uint32_t KeyRecord(uint16_t vk, const PhysicalKey& key) {
  return (vk & 0xFFu) | (static_cast<uint32_t>(key.scan & 0xFFu) << 8) | (key.extended ? 1u << 16 : 0u);
}

void Apply(const HeldChange& change) {
  switch (change.what) {
    case Holding::kKey:
      held.keys.Note(change.code, change.down);
      break;
    case Holding::kButton:
      held.buttons.Note(change.code, change.down);
      break;
    case Holding::kModifier:
      held.modifiers[change.code] = change.down;
      break;
  }
}

// A new call's inputs: the releases refused before go first.
void StartBatch() {
  inputs.clear();
  changes.clear();
  batch_modifiers = held.modifiers;
  for (const Refused& refused : refused_releases) {
    inputs.push_back(refused.input);
    for (HeldChange change : refused.changes) {
      change.input = inputs.size() - 1;
      if (change.what == Holding::kModifier) batch_modifiers[change.code] = false;
      changes.push_back(change);
    }
  }
  refused_releases.clear();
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
  blocked = sent < inputs.size();
  for (const HeldChange& change : changes) {
    if (change.input < sent) {
      Apply(change);
    } else if (!change.down) {
      if (refused_releases.empty() || refused_releases.back().changes.back().input != change.input) {
        refused_releases.push_back(Refused{inputs[change.input], {}});
      }
      refused_releases.back().changes.push_back(change);
    }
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
  changes.push_back(HeldChange{inputs.size() - 1, Holding::kKey, KeyRecord(vk, key), down});
}

// The virtual key a held physical key went down with: its release carries
// the same, whatever the focus or the layout is now.
uint16_t PressedVirtualKey(const PhysicalKey& key) {
  const uint32_t place = KeyRecord(0, key);
  for (const uint32_t record : held.keys.codes()) {
    if ((record & ~0xFFu) == place) return static_cast<uint16_t>(record & 0xFFu);
  }
  return VirtualKeyOf(key);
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
  korvel_platform::MatchModifiers(flags, batch_modifiers, [](Modifier modifier, bool down) {
    const uint16_t vk = ModifierVirtualKey(modifier);
    if (down && (GetAsyncKeyState(vk) & 0x8000) != 0) return false;
    AddKey(ModifierKey(modifier), vk, down);
    changes.push_back(HeldChange{inputs.size() - 1, Holding::kModifier, static_cast<uint32_t>(modifier), down});
    return true;
  });
}

// A character of the active layout, as the key that types it there (Shift
// too, where it needs it): games, consoles of virtual machines and remote
// sessions act on scan codes and drop Unicode packets. False for one the
// layout types only with Ctrl or Alt, or through a dead key.
bool AddLayoutKey(char16_t unit, HKL layout) {
  if (unit < 0x20 || unit == 0x7F) return false;
  const SHORT found = VkKeyScanExW(static_cast<WCHAR>(unit), layout);
  if (found == -1) return false;
  const auto vk = static_cast<uint16_t>(found & 0xFF);
  const unsigned shift_state = (static_cast<unsigned>(found) >> 8) & 0xFFu;
  if ((shift_state & ~1u) != 0) return false;
  if ((MapVirtualKeyExW(vk, MAPVK_VK_TO_CHAR, layout) & 0x80000000u) != 0) return false;
  const UINT scan = MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC_EX, layout);
  if ((scan & 0xFFu) == 0) return false;
  const PhysicalKey key{static_cast<uint16_t>(scan & 0xFFu), (scan & 0xFF00u) == 0xE000u, 0};
  const PhysicalKey shift = ModifierKey(korvel_platform::kShift);
  if (shift_state != 0) AddKey(shift, shift.fixed_vk, true);
  AddKey(key, vk, true);
  AddKey(key, vk, false);
  if (shift_state != 0) AddKey(shift, shift.fixed_vk, false);
  return true;
}

// Keys typed while the person holds Alt, Ctrl or Win would be shortcuts,
// and with Caps Lock on letters would come out in the other case: then
// every character goes as a Unicode packet, which neither changes.
bool LayoutKeysType() {
  for (const int vk : {VK_MENU, VK_CONTROL, VK_LWIN, VK_RWIN}) {
    if ((GetAsyncKeyState(vk) & 0x8000) != 0) return false;
  }
  return (GetKeyState(VK_CAPITAL) & 1) == 0;
}

void TypeText(const std::vector<uint32_t>& code_points) {
  static const uint16_t kReturn = korvel_keys::KeyByCode("Enter")->mac;
  static const uint16_t kTab = korvel_keys::KeyByCode("Tab")->mac;
  HoldModifiers(0);
  const HKL layout = ActiveLayout();
  const bool keys = LayoutKeysType();
  for (const uint32_t code_point : code_points) {
    if (IsLineEnd(code_point)) {
      AddTap(kReturn);
    } else if (code_point == '\t') {
      AddTap(kTab);
    } else if (code_point >= 0x10000) {
      // A pair, its two halves in order: the window puts them together.
      AddUnit(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
      AddUnit(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    } else if (!keys || !AddLayoutKey(static_cast<char16_t>(code_point), layout)) {
      AddUnit(static_cast<char16_t>(code_point));
    }
  }
}

// An absolute move onto the whole virtual desktop, as MovePointer makes it.
constexpr DWORD kMoveFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;

void MovePointer(CGPoint point) {
  const Normalized to = NormalizedPixel(point);
  INPUT mouse{};
  mouse.type = INPUT_MOUSE;
  mouse.mi.dx = to.x;
  mouse.mi.dy = to.y;
  mouse.mi.dwFlags = kMoveFlags;
  inputs.push_back(mouse);
}

// Relative motion: Windows moves the cursor by the step through the
// person's pointer speed and, with "Enhance pointer precision", its
// acceleration; raw input readers get the step as it is.
void MovePointerBy(int32_t dx, int32_t dy, CGPoint) {
  INPUT mouse{};
  mouse.type = INPUT_MOUSE;
  mouse.mi.dx = dx;
  mouse.mi.dy = dy;
  mouse.mi.dwFlags = MOUSEEVENTF_MOVE;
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
// with the place it was pressed at; one where the cursor is (no move
// before it) is a mouse input of its own, which Windows places there.
// Windows has no click state: it times double clicks itself, from the
// system's double-click time and distance, so two quick press and release
// pairs at one place are a double click.
void PressButton(Button button, bool down) {
  if (inputs.empty() || inputs.back().type != INPUT_MOUSE || inputs.back().mi.dwFlags != kMoveFlags) {
    INPUT here{};
    here.type = INPUT_MOUSE;
    inputs.push_back(here);
  }
  ButtonInput(button, down, inputs.back().mi);
  changes.push_back(HeldChange{inputs.size() - 1, Holding::kButton, static_cast<uint32_t>(button), down});
}

// One wheel's turn: a line is WHEEL_DELTA; pixels are its share of a
// notch as they come (kPixelsPerNotch is WHEEL_DELTA), so apps that take a
// high-resolution wheel scroll by less than a notch.
void AddWheel(DWORD flag, int32_t amount, bool pixels) {
  static_assert(korvel_platform::kPixelsPerNotch == WHEEL_DELTA, "a browser's notch is Windows' notch");
  if (amount == 0) return;
  INPUT wheel{};
  wheel.type = INPUT_MOUSE;
  wheel.mi.dwFlags = flag;
  const int32_t delta = pixels ? amount : amount * WHEEL_DELTA;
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
  const auto hold = [](CGEventFlags held_flags) { HoldModifiers(held_flags); };
  korvel_platform::PressAmidModifiers(down, flags, hold, [&](bool key_down) {
    if (key.scan != 0) AddKey(key, key_down ? VirtualKeyOf(key) : PressedVirtualKey(key), key_down);
  });
}

// Windows takes Alt or Win down and up with nothing between for the menu
// key: the menu bar or the Start menu would open and take the text. A key
// no layout assigns, down and up first, makes the release not lone.
void LiftKey(uint16_t mac_code) {
  constexpr uint16_t kUnassigned = 0xE8;
  const uint16_t vk = KeyFor(mac_code).fixed_vk;
  if (vk == VK_LMENU || vk == VK_RMENU || vk == VK_LWIN || vk == VK_RWIN) {
    inputs.push_back(Key(kUnassigned, 0, false, true));
    inputs.push_back(Key(kUnassigned, 0, false, false));
  }
  PressKey(mac_code, false, 0);
}

korvel_platform::Route route({MovePointer, MovePointerBy, PressButton, Scroll, PressKey, LiftKey, TypeText},
                             korvel_platform::Repeats::kViewers);

}  // namespace

bool StillBlocked() {
  const Locked locked(lock);
  if (!blocked) return false;
  // A step of nothing: whether Windows takes input again.
  INPUT probe{};
  probe.type = INPUT_MOUSE;
  probe.mi.dwFlags = MOUSEEVENTF_MOVE;
  blocked = SendInput(1, &probe, sizeof(INPUT)) != 1;
  return blocked;
}

void PlayEvent(const __CGEvent& event) {
  const Locked locked(lock);
  StartBatch();
  route.Play(event);
  Send();
}

void RetryRefusedReleases() {
  const Locked locked(lock);
  if (refused_releases.empty()) return;
  StartBatch();
  Send();
}

void ReleaseEverything() {
  const Locked locked(lock);
  // What Windows refused to release is still held here: all of it goes.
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
  refused_releases.clear();
  route.Restart();
}

}  // namespace korvel_windows
