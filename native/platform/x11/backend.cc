// The platform operations on an X11 desktop: trust is a working connection
// with XTEST, the main display is the RandR primary monitor, and posted
// events are played through XTest.
#include "../events.h"
#include "session.h"

namespace korvel_platform {

bool MayCreate() { return true; }
void Observe(const Operation&) {}
void Play(const __CGEvent& event) { korvel_x11::PlayEvent(event); }
void Teardown() { korvel_x11::Teardown(); }

}  // namespace korvel_platform

extern "C" {

// X has no permission prompt: the answer is the same with or without it.
Boolean AXIsProcessTrusted(void) { return korvel_x11::Trusted(); }
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef) {
  return korvel_x11::Trusted();
}

// X has one root window per screen; its main display is always the same.
CGDirectDisplayID CGMainDisplayID(void) { return 1; }
CGRect CGDisplayBounds(CGDirectDisplayID) {
  return korvel_x11::MainDisplayBounds();
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  return korvel_platform::AbsoluteTimeNow();
}

}  // extern "C"
