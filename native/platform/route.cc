#include "platform/route.h"

#include <algorithm>

#include "key_table.h"
#include "platform/common/modifiers.h"
#include "platform/common/text.h"

namespace korvel_platform {
namespace {

// Quartz numbers the buttons past the second by their place.
bool ButtonOf(CGMouseButton number, Button& button) {
  constexpr Button kByNumber[] = {Button::kLeft, Button::kRight, Button::kMiddle, Button::kBack, Button::kForward};
  if (number >= sizeof kByNumber / sizeof kByNumber[0]) return false;
  button = kByNumber[number];
  return true;
}

}  // namespace

// No backend keeps a click state: clients (and Windows) time double clicks
// themselves, so two quick press and release pairs at one place are a
// double click there.
void Route::PlayMouse(const __CGEvent& event) {
  if (event.userData == kKorvelRelativeMotion) {
    // A step within the handler's bounds (at most 10 000 a command).
    intents_.move_by(static_cast<int32_t>(event.deltaX), static_cast<int32_t>(event.deltaY), event.position);
    return;
  }
  if (event.userData != kKorvelAtPointer) intents_.move(event.position);
  bool down;
  switch (event.type) {
    case kCGEventLeftMouseDown:
    case kCGEventRightMouseDown:
    case kCGEventOtherMouseDown:
      down = true;
      break;
    case kCGEventLeftMouseUp:
    case kCGEventRightMouseUp:
    case kCGEventOtherMouseUp:
      down = false;
      break;
    default:
      // Moves and drags: the move is all.
      return;
  }
  Button button;
  if (ButtonOf(event.button, button)) intents_.button(button, down);
}

CGEventFlags Route::ModifiersHeldByKeys() const {
  CGEventFlags flags = 0;
  for (const uint16_t code : modifier_keys_) {
    if (const korvel_keys::Key* key = korvel_keys::KeyByMacCode(code)) flags |= key->modifier;
  }
  return flags;
}

void Route::LiftModifierKeys() {
  if (modifiers_lifted_) return;
  for (auto code = modifier_keys_.rbegin(); code != modifier_keys_.rend(); ++code) intents_.lift(*code);
  modifiers_lifted_ = true;
}

void Route::RestoreModifierKeys() {
  if (!modifiers_lifted_) return;
  modifiers_lifted_ = false;
  for (const uint16_t code : modifier_keys_) intents_.key(code, true, 0);
}

// Text types exactly its characters: the modifier keys held by keydown are
// up while it types.
void Route::PlayText(const __CGEvent& event) {
  // The key-down types the text; its key-up has nothing left to type.
  if (event.down) {
    LiftModifierKeys();
    intents_.text(CodePoints(event.Text(), after_carriage_return_));
  }
  after_carriage_return_ = !event.Text().empty() && event.Text().back() == u'\r';
}

void Route::PlayKey(const __CGEvent& event) {
  if (event.hasText) return PlayText(event);
  if (event.autorepeat && repeats_ == Repeats::kHosts) return;
  if (event.type == kCGEventFlagsChanged && event.userData == kKorvelAroundText) {
    // The handler's own lift of the held modifiers around a text: they go
    // up once for a run of texts and down before the next other event.
    if (!event.down) LiftModifierKeys();
    return;
  }
  if (event.type == kCGEventFlagsChanged && !event.down && event.userData == kKorvelLetGo) {
    // A held modifier let go, not by the person: up as for a text (no menu
    // key), unless it is up since one already.
    const auto held = std::find(modifier_keys_.begin(), modifier_keys_.end(), event.code);
    if (held != modifier_keys_.end()) modifier_keys_.erase(held);
    if (!modifiers_lifted_) intents_.lift(event.code);
    return;
  }
  if (event.type == kCGEventFlagsChanged) {
    const auto held = std::find(modifier_keys_.begin(), modifier_keys_.end(), event.code);
    if (!event.down && held != modifier_keys_.end() && modifiers_lifted_) {
      // Already up since a text.
      modifier_keys_.erase(held);
      RestoreModifierKeys();
      return;
    }
    RestoreModifierKeys();
    if (event.down && held == modifier_keys_.end()) modifier_keys_.push_back(event.code);
    if (!event.down && held != modifier_keys_.end()) modifier_keys_.erase(held);
  } else {
    RestoreModifierKeys();
  }
  // A modifier a held key already holds is not pressed again around a key.
  const CGEventFlags flags = (event.hasFlags ? event.flags : 0) & kModifierMask & ~ModifiersHeldByKeys();
  intents_.key(event.code, event.down, flags);
}

void Route::Play(const __CGEvent& event) {
  if (event.kind != __CGEvent::Kind::Key || !event.hasText) after_carriage_return_ = false;
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      RestoreModifierKeys();
      PlayMouse(event);
      break;
    case __CGEvent::Kind::Wheel:
      RestoreModifierKeys();
      intents_.scroll(
          WheelTurn{event.lines, event.wheelCount >= 2 ? event.lines2 : 0, event.units == kCGScrollEventUnitPixel});
      break;
    case __CGEvent::Kind::Key:
      PlayKey(event);
      break;
  }
}

}  // namespace korvel_platform
