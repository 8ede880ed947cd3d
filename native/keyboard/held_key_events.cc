// The events of a key held by keydown, apart from the command that reads
// it: the watchdog posts a dead process's releases with them too.
#include "keystroke.h"

namespace korvel {

// As a Mac keyboard sends it: a modifier key as a change of the flags,
// which carry the held modifiers (its own while it is down) and the flags
// of the key itself; a repeated press marked as one.
void PostHeldKey(const korvel_keys::Key& key, bool down, bool repeat) {
  const CGEventFlags flags = HeldModifierFlags() | key.mac_flags;
  Keystroke(key.mac, down, [&key, flags, repeat](CGEventRef event) {
    if (key.modifier != 0) CGEventSetType(event, kCGEventFlagsChanged);
    if (repeat) CGEventSetIntegerValueField(event, kCGKeyboardEventAutorepeat, 1);
    CGEventSetFlags(event, flags);
  });
}

void ReleaseKey(const HeldPress& press) { PostHeldKey(*press.key, false, false); }

}  // namespace korvel
