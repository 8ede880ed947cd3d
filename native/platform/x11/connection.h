// The one private X connection of the process and what we know of the
// server through it. Every function here runs under the session's lock
// (session.cc takes it); none waits longer than kReplySeconds for the server.
#ifndef KORVEL_PLATFORM_X11_CONNECTION_H_
#define KORVEL_PLATFORM_X11_CONNECTION_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../common/clock.h"
#include "../common/held.h"
#include "../events.h"
#include "keymap.h"
#include "library.h"

namespace korvel_x11 {

// A server that has not answered by then is taken as stalled.
constexpr double kReplySeconds = 1;

using korvel_platform::Now;

// One level of a spare keycode: each carries a character of its own, the
// second typed with Shift.
struct SpareKey {
  xcb_keycode_t keycode;
  uint8_t level = 0;       // 0 unshifted, 1 with Shift
  uint32_t keysym = 0;     // 0: nothing of ours on it
  double ready_at = 0;     // clients have taken in its mapping
  double reusable_at = 0;  // clients have handled its last press
};

struct XkbGroupAndLocks {
  size_t group = 0;
  bool caps_locked = false;
};

struct Session {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  bool other_screens = false;   // the display has more than our X screen
  bool monitors = false;        // RandR 1.5
  bool primary_output = false;  // RandR 1.3
  uint8_t randr_event = 0;
  bool xkb = false;
  uint8_t xkb_event = 0;

  bool bounds_known = false;
  double bounds_read_at = 0;
  CGRect bounds{};

  bool keymap_stale = true;
  Keymap keymap;
  // The levels of the spare keycodes this process has claimed on the
  // display, both levels of a keycode side by side.
  std::vector<SpareKey> spare;
  double spare_used_at = 0;
  double claimed_at = 0;  // when we last asked the display for more
  // When a client that handles one key per kClientKeySeconds would have
  // handled every key we have pressed so far.
  double clients_done_at = 0;

  // The active group and Caps Lock, kept current by XKB state notifications
  // and by our own changes to Caps Lock (the last one's request number).
  XkbGroupAndLocks keyboard;
  bool caps_request_pending = false;
  uint16_t caps_request = 0;

  korvel_platform::HeldInput held_keys;
  korvel_platform::HeldInput held_buttons;
  korvel_platform::HeldModifiers held_modifiers{};
  bool caps_cleared = false;  // we unlocked Caps Lock and owe it back

  // Our part of the display-wide record of what the module's processes
  // hold (owners.h): our window, which lives exactly as long as we are
  // connected, and the root window properties of the record.
  xcb_window_t owner = 0;
  xcb_atom_t owners_atom = 0;
  xcb_atom_t record_atom = 0;
  std::vector<uint32_t> recorded;       // what the record says now
  bool record_stale = true;             // what we hold may have changed since
  bool others_hold_spare_keys = false;  // as the last look at the record saw
  // Bytes queued since the last flush, so that we flush before xcb's own
  // buffer would and no press is ever written apart from its release.
  size_t queued_bytes = 0;
  // Bytes sent since the server last answered us.
  size_t sent_since_answer = 0;
};

extern Session session;

// A command starts: it may wait for the server again.
void NewCommand();
// The connection is up with XTEST, connecting or reconnecting if needed;
// false without a try once a wait has run out during this command.
bool Ready();
// Closes the connection and forgets everything learnt through it.
void Disconnect();

// The reply to `sequence`, or null when it is an error, the server is gone
// or it did not answer in time (the connection is then dropped, so the next
// command connects afresh). Free the reply with std::free.
void* AwaitReply(unsigned int sequence);
template <typename Cookie>
void* Await(Cookie cookie) {
  return AwaitReply(cookie.sequence);
}
// Until the server has handled everything sent so far; false if it did not.
bool RoundTrip();

// Counts a request about to be queued; flushes first when the group would
// not fit in xcb's buffer with what is queued.
void Queue(size_t bytes);
void Flush();

// Takes in what the server has told us since the last command.
void Drain();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_CONNECTION_H_
