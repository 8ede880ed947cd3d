// The one Wayland connection of the process to a wlroots compositor, and
// what we know of the compositor through it: its globals, the outputs and
// the keymap of the person's keyboard on the seat. Every function here runs
// under the session's lock (session.cc takes it).
#ifndef KORVEL_PLATFORM_WAYLAND_WLROOTS_CONNECTION_H_
#define KORVEL_PLATFORM_WAYLAND_WLROOTS_CONNECTION_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/common/displays.h"
#include "platform/events.h"
#include "platform/linux/backend.h"
#include "platform/linux/xkb.h"
#include "platform/wayland/client.h"

namespace korvel_wlroots {

using korvel_wayland::Proxy;

// A compositor that has not answered by then is taken as stalled.
constexpr double kAnswerSeconds = 1;

struct Output {
  uint32_t name = 0;  // the registry's
  Proxy* output = nullptr;
  Proxy* xdg_output = nullptr;
  // In the layout's logical coordinates; from xdg-output where it tells.
  bool logical = false;
  CGRect bounds{};
  // From wl_output, for a compositor without xdg-output.
  int32_t x = 0, y = 0, mode_width = 0, mode_height = 0, scale = 1;
  std::string label;  // the compositor's name for it (xdg-output 2)
};

struct Connection {
  Proxy* display = nullptr;
  Proxy* registry = nullptr;
  Proxy* seat = nullptr;
  Proxy* seat_keyboard = nullptr;
  Proxy* pointer_manager = nullptr;
  uint32_t pointer_manager_version = 0;
  Proxy* keyboard_manager = nullptr;
  Proxy* output_manager = nullptr;
  uint32_t output_manager_version = 0;
  // Null where the compositor has no input-method protocol.
  Proxy* input_method_manager = nullptr;
  std::vector<std::unique_ptr<Output>> outputs;  // in the registry's order
  // The seat's keymap, as the person's own keyboard has it; empty until the
  // seat has told one that is a whole keyboard's layout, not ours.
  std::string person_keymap;
  // Bytes queued since the last flush.
  size_t queued_bytes = 0;
};

extern Connection connection;

// The keymaps we upload name their keycodes section with this mark, so that
// when the seat hands one back to us (our keyboard is the seat's while we
// type) we never take it for the person's.
extern const char kOurKeymapMark[];

// Connects (three round trips at most) unless connected; kOffered when the
// compositor offers both virtual input managers and a seat, kNotOffered
// when it lacks one.
korvel_linux::Offer Connect();
// What Disconnect does first, while the connection still stands: our
// devices (pointer.cc, keyboard.cc) go, so the compositor lets go of what
// they held.
void SetBeforeDisconnect(void (*drop_devices)());
// Sends a destroy request of `opcode` for `proxy` (when there is one) and
// forgets it.
void DestroyWithRequest(Proxy*& proxy, uint32_t opcode);
// Destroys every object and closes the connection.
void Disconnect();

// Takes in what the compositor has told us; false when it has gone.
bool TakeInEvents();
// Until the compositor has handled all we sent; false (and forgotten) when
// it did not in time.
bool RoundTrip();
// Counts a request about to be queued, and writes the queue out before it
// could fill libwayland's buffer; false when the connection is gone.
bool Queue(size_t bytes);
// Writes out every request queued; false (and forgotten) when the
// compositor took nothing within kAnswerSeconds.
bool Flush();

// Input event times, in milliseconds of the monotonic clock.
uint32_t EventTime();

// Where the output is in the layout, in logical pixels.
CGRect BoundsOf(const Output& output);
// The main display: the output at the layout's origin, else the first.
const Output* MainOutput();
// The extent of every output together.
CGRect LayoutBounds();
// Every output with a place in the layout: its name, logical bounds, scale
// (its mode's pixels per logical pixel) and whether it is the main one.
std::vector<korvel_platform::Display> Outputs();

}  // namespace korvel_wlroots

#endif  // KORVEL_PLATFORM_WAYLAND_WLROOTS_CONNECTION_H_
