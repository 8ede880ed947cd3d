// A system with no input service of ours: never trusted, so every command is
// refused before anything is made.
#include "events.h"

namespace korvel_platform {

bool MayCreate() { return true; }
void Observe(const Operation&) {}
void Play(const __CGEvent&) {}

}  // namespace korvel_platform

extern "C" {

Boolean AXIsProcessTrusted(void) { return 0; }
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef) { return 0; }
CGDirectDisplayID CGMainDisplayID(void) { return 0; }
CGRect CGDisplayBounds(CGDirectDisplayID) { return CGRect{}; }
CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  return korvel_platform::AbsoluteTimeNow();
}

}  // extern "C"
