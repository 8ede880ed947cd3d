// The platform operations on Windows: trust is the input desktop within
// reach (and input not refused since the last look), the main display is
// the primary monitor, and posted events go out through SendInput.
#include "platform/common/displays.h"
#include "platform/events.h"
#include "platform/windows/desktop.h"
#include "platform/windows/input.h"
#include "platform/windows/integrity.h"

namespace korvel_platform {

bool MayCreate() { return true; }
void Observe(const Operation&) {}
// Where a move starts matters only to the deltas the Mac's apps read;
// SendInput's absolute moves carry none, and its relative ones go from
// wherever the cursor is.
bool PointerLocation(CGPoint&) { return false; }
void Play(const __CGEvent& event) { korvel_windows::PlayEvent(event); }
// SendInput hands each event to Windows as it is played; what it refused
// to let go is tried again when each command ends.
void Deliver() { korvel_windows::RetryRefusedReleases(); }
// Unicode input types any character, whatever the layout.
bool CanType(std::u16string_view) { return true; }
void Teardown() { korvel_windows::ReleaseEverything(); }
// SendInput's keys stay down after the process that sent them.
bool ReleasedWithConnection() { return false; }
std::vector<Display> CurrentDisplays() { return korvel_windows::Monitors(); }

}  // namespace korvel_platform

extern "C" {

// Windows has no permission prompt: the answer is the same with or without it.
Boolean AXIsProcessTrusted(void) { return korvel_windows::InputDesktopReachable() && !korvel_windows::StillBlocked(); }
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef) { return AXIsProcessTrusted(); }

CGDirectDisplayID CGMainDisplayID(void) { return korvel_platform::kMainDisplayID; }
CGRect CGDisplayBounds(CGDirectDisplayID display) {
  return display == korvel_platform::kMainDisplayID ? korvel_windows::PrimaryMonitor()
                                                    : korvel_platform::ListedDisplayBounds(display);
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) { return korvel_platform::AbsoluteTimeNow(); }

}  // extern "C"

const char* KorvelBackendName() { return "windows"; }

// Input that an elevated window would drop refuses the command before
// anything is posted: pointer input by the window at its point, keys and
// text by the foreground window.
bool KorvelReaches(const CGPoint* at) {
  return at != nullptr ? korvel_windows::WindowAtReachable(*at) : korvel_windows::ForegroundWindowReachable();
}
