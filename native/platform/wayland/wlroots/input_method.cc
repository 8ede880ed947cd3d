#include "platform/wayland/wlroots/input_method.h"

#include <algorithm>
#include <string>

#include "platform/common/clock.h"
#include "platform/common/text.h"
#include "platform/wayland/display.h"
#include "platform/wayland/wlroots/connection.h"
#include "platform/wayland/wlroots/protocols.h"

namespace korvel_wlroots {
namespace {

using korvel_wayland::Argument;

// On the wire: a commit is its header and serial; a string request its
// header, the string's length, and the string with its NUL padded to four
// bytes (at most its size plus four).
constexpr size_t kCommitBytes = 12;
constexpr size_t kStringRequestBytes = 12 + 4;

// What the compositor has told our input method. Its state (active or not)
// takes effect at each done, which it counts: a commit names that count.
struct InputMethod {
  Proxy* proxy = nullptr;
  bool activating = false;
  bool active = false;
  bool unavailable = false;
  uint32_t done_count = 0;
} ours;

// When the last try found no text input to commit to.
double declined_at = -kDeclinedSeconds;

void Activate(void*, Proxy*) { ours.activating = true; }
void Deactivate(void*, Proxy*) { ours.activating = false; }
void SurroundingText(void*, Proxy*, const char*, uint32_t, uint32_t) {}
void TextChangeCause(void*, Proxy*, uint32_t) {}
void ContentType(void*, Proxy*, uint32_t, uint32_t) {}
void Done(void*, Proxy*) {
  ours.active = ours.activating;
  ++ours.done_count;
}
// Another input method holds the seat: ours is inert.
void Unavailable(void*, Proxy*) { ours.unavailable = true; }
struct InputMethodListener {
  decltype(&Activate) activate;
  decltype(&Deactivate) deactivate;
  decltype(&SurroundingText) surrounding_text;
  decltype(&TextChangeCause) text_change_cause;
  decltype(&ContentType) content_type;
  decltype(&Done) done;
  decltype(&Unavailable) unavailable;
};
constexpr InputMethodListener kInputMethodListener = {Activate,    Deactivate, SurroundingText, TextChangeCause,
                                                      ContentType, Done,       Unavailable};

}  // namespace

bool WantsInputMethod(const std::vector<uint32_t>& code_points) {
  return std::any_of(code_points.begin(), code_points.end(), [](uint32_t code_point) { return code_point > 0xFFFF; });
}

bool OpenInputMethod() {
  if (ours.proxy != nullptr) return InputMethodActive();
  if (connection.input_method_manager == nullptr || connection.seat == nullptr) return false;
  if (korvel_platform::Now() - declined_at < kDeclinedSeconds) return false;
  ours.proxy = korvel_wayland::Create(connection.input_method_manager, input_method_manager::kGetInputMethod,
                                      WlrootsProtocols().input_method, 1,
                                      {korvel_wayland::Object(connection.seat), korvel_wayland::NewObject()});
  if (ours.proxy == nullptr) return false;
  korvel_wayland::Listen(ours.proxy, kInputMethodListener, nullptr);
  // The compositor tells the focused client that text input entered, and
  // activates us once that client enables it.
  const double deadline = korvel_platform::Now() + kTextInputSeconds;
  korvel_wayland::DispatchUntil(connection.display, deadline, [] { return ours.active || ours.unavailable; });
  if (InputMethodActive()) return true;
  CloseInputMethod();
  declined_at = korvel_platform::Now();
  return false;
}

void FocusMayHaveMoved() { declined_at = -kDeclinedSeconds; }

bool InputMethodActive() { return ours.proxy != nullptr && ours.active && !ours.unavailable; }

void CommitText(const std::vector<uint32_t>& code_points) {
  std::string text;
  // A line end is a line feed, as text areas hold them.
  for (const uint32_t code_point : code_points)
    text += korvel_platform::Utf8(korvel_platform::IsLineEnd(code_point) ? '\n' : code_point);
  if (!Queue(kStringRequestBytes + text.size() + kCommitBytes)) return;
  Argument string;
  string.s = text.c_str();
  korvel_wayland::Send(ours.proxy, input_method::kCommitString, {string});
  korvel_wayland::Send(ours.proxy, input_method::kCommit, {korvel_wayland::Uint(ours.done_count)});
}

void CloseInputMethod() {
  DestroyWithRequest(ours.proxy, input_method::kDestroy);
  ours = InputMethod();
}

}  // namespace korvel_wlroots
