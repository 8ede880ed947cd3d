// The events of a key held by keydown, apart from the command that reads
// it: the watchdog posts a dead process's releases with them too.
#include <vector>

#include "keyboard/keystroke.h"

namespace korvel {
namespace {

const korvel_keys::Key* const kBackquote = korvel_keys::KeyByCode("Backquote");
const korvel_keys::Key* const kIntlBackslash = korvel_keys::KeyByCode("IntlBackslash");

// An ISO keyboard gives the key left of 1 and the key right of the left
// Shift each other's virtual key codes, against the ANSI ones of the
// table; the type of the keyboard typed on last says which a Mac expects.
CGKeyCode MacCodeOf(const korvel_keys::Key& key) {
  if (&key != kBackquote && &key != kIntlBackslash) return key.mac;
  if (KBGetLayoutType(LMGetKbdType()) != kKeyboardISO) return key.mac;
  return &key == kBackquote ? kIntlBackslash->mac : kBackquote->mac;
}

// A modifier key's change of the flags, as a Mac keyboard sends it.
template <typename Mark>
void PostFlagsChange(const korvel_keys::Key& key, bool down, CGEventFlags flags, Mark mark) {
  Keystroke(MacCodeOf(key), down, [flags, &mark](CGEventRef event) {
    CGEventSetType(event, kCGEventFlagsChanged);
    CGEventSetFlags(event, flags);
    mark(event);
  });
}

// As a Mac keyboard sends it: a modifier key as a change of the flags,
// which carry the held modifiers (its own while it is down) and the flags
// of the key itself; a repeated press marked as one, a let-go as one.
void PostKey(const korvel_keys::Key& key, bool down, bool repeat, bool let_go) {
  const CGEventFlags flags = HeldModifierFlags() | key.mac_flags;
  const auto mark = [let_go](CGEventRef event) {
    if (let_go) CGEventSetIntegerValueField(event, kCGEventSourceUserData, kKorvelLetGo);
  };
  if (key.modifier != 0) return PostFlagsChange(key, down, flags, mark);
  Keystroke(MacCodeOf(key), down, [flags, repeat, &mark](CGEventRef event) {
    if (repeat) CGEventSetIntegerValueField(event, kCGKeyboardEventAutorepeat, 1);
    CGEventSetFlags(event, flags);
    mark(event);
  });
}

}  // namespace

void PostHeldKey(const korvel_keys::Key& key, bool down, bool repeat) { PostKey(key, down, repeat, false); }

void ReleaseKey(const HeldPress& press) { PostKey(*press.key, false, false, true); }

// Up the last pressed first, each change carrying the modifiers still
// down; down again in the order they were pressed.
void PostModifiersAroundText(bool down) {
  const std::vector<const korvel_keys::Key*> keys = HeldModifierKeys();
  const auto mark = [](CGEventRef event) {
    CGEventSetIntegerValueField(event, kCGEventSourceUserData, kKorvelAroundText);
  };
  const auto flags_of_first = [&keys](size_t count) {
    CGEventFlags flags = 0;
    for (size_t i = 0; i < count; ++i) flags |= FlagsOf(*keys[i]);
    return flags;
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    const size_t at = down ? i : keys.size() - 1 - i;
    PostFlagsChange(*keys[at], down, flags_of_first(down ? at + 1 : at), mark);
  }
}

}  // namespace korvel
