// The platform operations on Linux, played by the backend chosen for the
// process; the handlers never learn which one it is.
#include "platform/common/displays.h"
#include "platform/common/text.h"
#include "platform/events.h"
#include "platform/linux/choice.h"

namespace korvel_platform {

bool MayCreate() { return true; }
void Observe(const Operation&) {}
// Where a move starts matters only to the deltas the Mac's apps read; no
// Linux route sends them (a step is the server's own relative motion, from
// wherever its pointer is).
bool PointerLocation(CGPoint&) { return false; }

void Play(const __CGEvent& event) {
  if (const korvel_linux::Backend* backend = korvel_linux::ChosenBackend()) backend->play(event);
}

void Deliver() {
  const korvel_linux::Backend* backend = korvel_linux::ChosenBackend();
  if (backend != nullptr && backend->deliver != nullptr) backend->deliver();
}

bool CanType(std::u16string_view text) {
  const korvel_linux::Backend* backend = korvel_linux::ChosenBackend();
  return backend != nullptr && (backend->can_type == nullptr || backend->can_type(CodePoints(text, false)));
}

void Teardown() { korvel_linux::TeardownAll(); }

bool ReleasedWithConnection() {
  const korvel_linux::Backend* backend = korvel_linux::ChosenBackend();
  return backend == nullptr || backend->released_with_connection;
}

std::vector<Display> CurrentDisplays() {
  const korvel_linux::Backend* backend = korvel_linux::ChosenBackend();
  return backend != nullptr ? backend->displays() : std::vector<Display>{};
}

}  // namespace korvel_platform

namespace {

bool Trusted(bool ask) {
  const korvel_linux::Backend* backend = korvel_linux::ChosenBackend();
  return backend != nullptr && (ask ? backend->ask() : backend->trusted());
}

}  // namespace

extern "C" {

// The portal's consent dialog stands for the Mac's prompt; X11 and the
// wlroots protocols have none, and answer the same either way.
Boolean AXIsProcessTrusted(void) { return Trusted(false); }
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options) {
  return Trusted(options != nullptr && options->prompt);
}

CGDirectDisplayID CGMainDisplayID(void) { return korvel_platform::kMainDisplayID; }
CGRect CGDisplayBounds(CGDirectDisplayID display) {
  if (display != korvel_platform::kMainDisplayID) return korvel_platform::ListedDisplayBounds(display);
  const korvel_linux::Backend* backend = korvel_linux::ChosenBackend();
  return backend != nullptr ? backend->main_display() : CGRect{};
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) { return korvel_platform::AbsoluteTimeNow(); }

}  // extern "C"

const char* KorvelBackendName() {
  const korvel_linux::Backend* backend = korvel_linux::ChosenBackend();
  return backend != nullptr ? backend->name : nullptr;
}
