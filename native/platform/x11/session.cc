// The platform operations on the one X connection of the process, in the
// order a command needs them, under one lock for every thread.
#include "session.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "../common/text.h"
#include "bounds.h"
#include "connection.h"
#include "input.h"
#include "keymap.h"
#include "owners.h"
#include "spare_keys.h"

namespace korvel_x11 {
namespace {

using korvel_platform::CodePoints;
using korvel_platform::IsLineEnd;

constexpr uint8_t kLeftButton = 1;
constexpr uint8_t kRightButton = 3;
constexpr uint8_t kWheelUp = 4;
constexpr uint8_t kWheelDown = 5;

std::mutex mutex;

void ReloadKeymap() {
  std::vector<xcb_keycode_t> ours;
  for (const SpareKey& key : session.spare) ours.push_back(key.keycode);
  session.keymap = LoadKeymap(session.xkb, ours);
  if (session.connection == nullptr) return;
  KeepSpareKeys();
  session.keymap_stale = false;
}

// Connected, with the keymap read and our record on the display.
bool Up() {
  if (!Ready()) return false;
  if (session.owner == 0) {
    ReloadKeymap();
    if (session.connection == nullptr || !JoinDisplay()) {
      Forget();
      return false;
    }
  }
  return true;
}

// X has no click state: X clients time double clicks themselves, so two
// quick press and release pairs at one place are a double click there.
void PlayMouse(const __CGEvent& event) {
  FakeMotion(event.position);
  const uint8_t button = event.button == kCGMouseButtonRight ? kRightButton : kLeftButton;
  switch (event.type) {
    case kCGEventLeftMouseDown:
    case kCGEventRightMouseDown:
      FakeButton(button, true);
      break;
    case kCGEventLeftMouseUp:
    case kCGEventRightMouseUp:
      FakeButton(button, false);
      break;
    case kCGEventMouseMoved:
    case kCGEventLeftMouseDragged:
      break;
  }
}

void PlayWheel(const __CGEvent& event) {
  // Positive lines scroll up, as on the Mac.
  const uint8_t button = event.lines > 0 ? kWheelUp : kWheelDown;
  const int64_t clicks = std::llabs(static_cast<int64_t>(event.lines));
  for (int64_t i = 0; i < clicks; ++i) {
    FakeButton(button, true);
    FakeButton(button, false);
  }
}

void TypeOnLayout(uint32_t code_point, size_t group) {
  const Keymap& keymap = session.keymap;
  if (IsLineEnd(code_point)) return Tap(keymap.return_key);
  if (code_point == '\t') return Tap(keymap.tab_key);
  const KeyPlace& place = keymap.layout[group].at(KeysymFor(code_point));
  if (place.shifted) FakeKey(keymap.modifiers[kShift], true);
  Tap(place.keycode);
  if (place.shifted) FakeKey(keymap.modifiers[kShift], false);
}

void TypeText(std::u16string_view text) {
  HoldModifiers(0);
  const size_t group = session.keyboard.group;
  const std::vector<uint32_t> code_points = CodePoints(text, session.after_carriage_return);
  // What each character needs a spare key for; 0 where the layout types it.
  std::vector<uint32_t> spare_keysyms(code_points.size());
  const auto& layout = session.keymap.layout[group];
  for (size_t i = 0; i < code_points.size(); ++i) {
    const uint32_t code_point = code_points[i];
    if (IsLineEnd(code_point) || code_point == '\t') continue;
    const uint32_t keysym = KeysymFor(code_point);
    if (layout.find(keysym) == layout.end()) spare_keysyms[i] = keysym;
  }
  // Caps Lock would turn typed letters to capitals: off while typing.
  if (session.keyboard.caps_locked && !session.caps_cleared) {
    session.caps_cleared = true;
    session.record_stale = true;
    LockCaps(false);
  }
  for (size_t i = 0; i < code_points.size() && session.connection != nullptr; ++i) {
    if (spare_keysyms[i] == 0) {
      TypeOnLayout(code_points[i], group);
    } else if (SpareKey* key = SpareKeyFor(spare_keysyms, i)) {
      Tap(key->keycode);
      NotePress(*key);
    }
  }
  session.after_carriage_return = !text.empty() && text.back() == u'\r';
  if (session.caps_cleared) {
    LockCaps(true);
    session.caps_cleared = false;
    session.record_stale = true;
  }
}

void PlayKey(const __CGEvent& event) {
  if (session.keymap_stale) ReloadKeymap();
  if (session.connection == nullptr) return;
  if (event.hasText) {
    // The key-down types the text; its key-up has nothing left to type.
    if (event.down) TypeText(event.Text());
    return;
  }
  const xcb_keycode_t keycode =
      event.code < session.keymap.by_mac_code.size() ? session.keymap.by_mac_code[event.code] : 0;
  const CGEventFlags flags = event.hasFlags ? event.flags : 0;
  if (event.down) {
    HoldModifiers(flags);
    FakeKey(keycode, true);
  } else {
    FakeKey(keycode, false);
    HoldModifiers(0);
  }
}

// A press whose release comes in the same command: both go out together.
bool ReleaseFollows(const __CGEvent& event) {
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      return event.type == kCGEventLeftMouseDown || event.type == kCGEventRightMouseDown;
    case __CGEvent::Kind::Key:
      return event.down && !event.hasText;
    case __CGEvent::Kind::Wheel:
      return false;
  }
  return false;
}

}  // namespace

bool Trusted() {
  std::lock_guard<std::mutex> lock(mutex);
  NewCommand();
  if (!Up()) return false;
  // Reading is how a vanished server shows: ask once more after it.
  Drain();
  if (!Up()) return false;
  ReleaseIdleSpareKeys();
  Flush();
  return session.connection != nullptr;
}

CGRect MainDisplayBounds() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Up()) return CGRect{};
  return MainDisplay();
}

void PlayEvent(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Up()) return;
  if (event.kind != __CGEvent::Kind::Key || !event.hasText) {
    session.after_carriage_return = false;
  }
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      PlayMouse(event);
      break;
    case __CGEvent::Kind::Wheel:
      PlayWheel(event);
      break;
    case __CGEvent::Kind::Key:
      PlayKey(event);
      break;
  }
  if (!ReleaseFollows(event)) Flush();
}

void Teardown() {
  std::lock_guard<std::mutex> lock(mutex);
  if (session.connection == nullptr) return;
  if (!Xcb().xcb_connection_has_error(session.connection)) {
    ReleaseEverything();
    ReleaseSpareKeys();
    LeaveDisplay();
    // A round trip before closing: the server drops what it has not yet
    // processed once it finds us gone.
    RoundTrip();
  }
  Forget();
}

}  // namespace korvel_x11
