// The one private X connection of the process and what we know of the
// server through it. Every function of the X11 backend runs under the lock
// session.cc takes; none waits longer than kReplySeconds for the server.
#ifndef KORVEL_PLATFORM_X11_CONNECTION_H_
#define KORVEL_PLATFORM_X11_CONNECTION_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/common/clock.h"
#include "platform/platform.h"
#include "platform/x11/library.h"

namespace korvel_x11 {

// A server that has not answered by then is taken as stalled.
constexpr double kReplySeconds = 1;

using korvel_platform::Now;

// What we know of the server, learnt when connecting.
struct XServer {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  bool other_screens = false;   // the display has more than our X screen
  bool monitors = false;        // RandR 1.5
  bool primary_output = false;  // RandR 1.3
  uint8_t randr_event = 0;
  bool xkb = false;
  uint8_t xkb_event = 0;
};

// The connection, and what we know of the server through it; null
// connection when not connected.
const XServer& Server();

// What the layers above do at the connection's three moments, so that this
// lowest layer knows nothing of them.
struct ConnectionHooks {
  // An event the server sent.
  void (*take_event)(const xcb_generic_event_t* event);
  // Just before a write: what must go out in the same write is queued now.
  void (*before_flush)();
  // The connection was closed: what was learnt through it is forgotten.
  void (*disconnected)();
};
void SetConnectionHooks(const ConnectionHooks& hooks);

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
// Counts a request queued by the before-flush hook, which must not flush.
void QueueWhileFlushing(size_t bytes);
void Flush();

// Takes in what the server has told us since the last command.
void Drain();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_CONNECTION_H_
