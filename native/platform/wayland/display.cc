#include "platform/wayland/display.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/common/clock.h"
#include "platform/linux/wait.h"

namespace korvel_wayland {
namespace {

using korvel_linux::WaitUntil;
using korvel_platform::Now;

// However much a slow compositor keeps reading, one flush gives up after
// this many times its patience.
constexpr double kFlushLimitFactor = 5;

struct Done {
  bool done = false;
};

void Answered(void* data, Proxy*, uint32_t) { static_cast<Done*>(data)->done = true; }

struct CallbackListener {
  void (*done)(void*, Proxy*, uint32_t);
};
constexpr CallbackListener kCallbackListener = {Answered};

}  // namespace

bool FlushWithin(Proxy* display, double patience) {
  const WaylandLibrary& wayland = Wayland();
  const double limit = Now() + kFlushLimitFactor * patience;
  double deadline = Now() + patience;
  for (;;) {
    if (wayland.wl_display_flush(display) >= 0) return true;
    if (errno != EAGAIN) return false;
    // A compositor busy with our backlog keeps sending us events (a keymap
    // with its descriptor for each of ours): they are taken in while we
    // wait, or they pile up past what one read can carry.
    const short ready = WaitUntil(wayland.wl_display_get_fd(display), POLLOUT | POLLIN, std::min(deadline, limit));
    if (ready == 0) return false;
    if ((ready & POLLIN) != 0 && !DispatchWaiting(display)) return false;
    // Room made: the compositor is reading, however slowly a loaded
    // machine lets it.
    if ((ready & POLLOUT) != 0) deadline = Now() + patience;
  }
}

bool ReadOnce(Proxy* display, double deadline) {
  const WaylandLibrary& wayland = Wayland();
  // Events already queued must be handled before the queue may be read.
  while (wayland.wl_display_prepare_read(display) != 0) {
    if (wayland.wl_display_dispatch_pending(display) < 0) return false;
  }
  // What we wait for may need our requests out first; a full socket is
  // written later.
  if (wayland.wl_display_flush(display) < 0 && errno != EAGAIN) {
    wayland.wl_display_cancel_read(display);
    return false;
  }
  const short ready = WaitUntil(wayland.wl_display_get_fd(display), POLLIN, deadline);
  if (ready == 0) {
    wayland.wl_display_cancel_read(display);
    // Nothing has arrived: only a wait that had no time is not a failure.
    return deadline <= 0;
  }
  // A compositor that has gone leaves a hung-up socket.
  return wayland.wl_display_read_events(display) >= 0 && (ready & (POLLHUP | POLLERR)) == 0 &&
         wayland.wl_display_get_error(display) == 0;
}

bool DispatchWaiting(Proxy* display) {
  return ReadOnce(display, 0) && Wayland().wl_display_dispatch_pending(display) >= 0;
}

bool RoundTrip(Proxy* display, double deadline) {
  const WaylandLibrary& wayland = Wayland();
  Done answer;
  // wl_display.sync
  Proxy* callback = Create(display, 0, wayland.callback, 1, {NewObject()});
  if (callback == nullptr) return false;
  Listen(callback, kCallbackListener, &answer);
  const bool answered = DispatchUntil(display, deadline, [&] { return answer.done; });
  wayland.wl_proxy_destroy(callback);
  return answered;
}

}  // namespace korvel_wayland
