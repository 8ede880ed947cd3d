// Waiting on a Wayland connection under a deadline: no call here blocks
// longer than the time it is given, whatever the compositor does.
#ifndef KORVEL_PLATFORM_WAYLAND_DISPLAY_H_
#define KORVEL_PLATFORM_WAYLAND_DISPLAY_H_

#include "platform/wayland/client.h"

namespace korvel_wayland {

// Handles the events already read, and those that arrive by `deadline`
// (monotonic seconds) until `done` says so; false when the connection
// failed or the deadline passed first. A deadline of 0 reads only what is
// there now.
template <typename Done>
bool DispatchUntil(Proxy* display, double deadline, Done done);

// Writes out everything queued, taking in the events that come meanwhile;
// false when the compositor made no room for `patience` seconds (or, still
// reading, not all within five times that).
bool FlushWithin(Proxy* display, double patience);

// Until the compositor has handled every request sent so far, and we every
// event it sent before answering.
bool RoundTrip(Proxy* display, double deadline);

// Reads and handles what has arrived, without waiting.
bool DispatchWaiting(Proxy* display);

// One wait for the connection to become readable, then what arrived is
// handled; false when the connection failed.
bool ReadOnce(Proxy* display, double deadline);

template <typename Done>
bool DispatchUntil(Proxy* display, double deadline, Done done) {
  for (;;) {
    if (Wayland().wl_display_dispatch_pending(display) < 0) return false;
    if (done()) return true;
    if (!ReadOnce(display, deadline)) return false;
    if (Wayland().wl_display_dispatch_pending(display) < 0) return false;
    if (done()) return true;
  }
}

}  // namespace korvel_wayland

#endif  // KORVEL_PLATFORM_WAYLAND_DISPLAY_H_
