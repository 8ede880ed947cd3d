#include "platform/x11/connection.h"

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/linux/wait.h"

namespace korvel_x11 {
namespace {

XServer server;
ConnectionHooks hooks{};
// Bytes queued since the last flush, so that we flush before xcb's own
// buffer would and no press is ever written apart from its release.
size_t queued_bytes = 0;
// Bytes sent since the server last answered us.
size_t sent_since_answer = 0;

// xcb writes its buffer out by itself once it holds 16 KiB; we flush well
// before, so a group of requests is never split across two writes.
constexpr size_t kFlushBytes = 8192;

// xcb_connect waits for the server's greeting without a deadline, so it runs
// on a thread of its own; a connect still under way when we stop waiting is
// picked up by a later command.
struct PendingConnect {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  xcb_connection_t* connection = nullptr;
  int screen = 0;
};
std::shared_ptr<PendingConnect> pending;

// A wait for the server ran out during this command: it makes no more.
bool gave_up = false;
// A wait for the server ran out: until a connection started in the
// background is answered, commands refuse at once instead of each waiting
// out a deadline of its own.
bool stalled = false;

void* ConnectInBackground(void* argument) {
  auto* shared = static_cast<std::shared_ptr<PendingConnect>*>(argument);
  int screen = 0;
  xcb_connection_t* connection = Xcb().xcb_connect(nullptr, &screen);
  {
    std::lock_guard<std::mutex> lock((*shared)->mutex);
    (*shared)->connection = connection;
    (*shared)->screen = screen;
    (*shared)->done = true;
  }
  (*shared)->done_signal.notify_all();
  delete shared;
  return nullptr;
}

xcb_connection_t* ConnectWithDeadline(int& screen) {
  if (!pending) {
    auto started = std::make_shared<PendingConnect>();
    auto* argument = new (std::nothrow) std::shared_ptr<PendingConnect>(started);
    if (argument == nullptr) return nullptr;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, ConnectInBackground, argument) != 0) {
      delete argument;
      return nullptr;
    }
    pthread_detach(thread);
    pending = started;
  }
  std::unique_lock<std::mutex> lock(pending->mutex);
  const auto deadline = std::chrono::duration<double>(stalled ? 0 : kReplySeconds);
  if (!pending->done_signal.wait_for(lock, deadline, [] { return pending->done; })) {
    gave_up = true;
    stalled = true;
    return nullptr;
  }
  stalled = false;
  xcb_connection_t* connection = pending->connection;
  screen = pending->screen;
  lock.unlock();
  pending.reset();
  return connection;
}

// Reads whatever the server has sent, handing its events on.
void ReadSocket() {
  const XcbLibrary& xcb = Xcb();
  while (xcb_generic_event_t* event = xcb.xcb_poll_for_event(server.connection)) {
    if (hooks.take_event != nullptr) hooks.take_event(event);
    std::free(event);
  }
}

void SelectNotifications(const XcbLibrary& xcb) {
  xcb_connection_t* c = server.connection;
  const xcb_query_extension_reply_t* randr = xcb.randr ? xcb.xcb_get_extension_data(c, xcb.randr_id) : nullptr;
  if (randr != nullptr && randr->present) {
    auto* version = static_cast<xcb_randr_query_version_reply_t*>(Await(xcb.xcb_randr_query_version(c, 1, 5)));
    if (version != nullptr) {
      const unsigned level = version->major_version * 100 + version->minor_version;
      server.monitors = level >= 105;
      server.primary_output = level >= 103;
      server.randr_event = randr->first_event;
      xcb.xcb_randr_select_input(c, server.root,
                                 XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                     XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
      std::free(version);
    }
  }
  const xcb_query_extension_reply_t* xkb =
      xcb.xkb && server.connection != nullptr ? xcb.xcb_get_extension_data(c, xcb.xkb_id) : nullptr;
  if (xkb != nullptr && xkb->present) {
    auto* use = static_cast<xcb_xkb_use_extension_reply_t*>(Await(xcb.xcb_xkb_use_extension(c, 1, 0)));
    if (use != nullptr && use->supported) {
      server.xkb = true;
      server.xkb_event = xkb->first_event;
      const uint16_t whole = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
      // Of the state only the group and the locks: every button and
      // modifier press would otherwise send us a notification to read.
      const uint16_t state_parts = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_MODIFIER_LOCK;
      // The details as the request carries them for the one event type
      // not selected whole: which state parts, and which of those to send.
      const uint16_t state_details[2] = {state_parts, state_parts};
      xcb.xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, whole | XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, whole,
                                XCB_XKB_MAP_PART_KEY_SYMS, XCB_XKB_MAP_PART_KEY_SYMS, state_details);
    }
    std::free(use);
  }
}

bool Connect() {
  const XcbLibrary& xcb = Xcb();
  if (!xcb.core) return false;
  int screen_number = 0;
  xcb_connection_t* c = ConnectWithDeadline(screen_number);
  if (c == nullptr) return false;
  server.connection = c;
  if (xcb.xcb_connection_has_error(c)) return false;
  // Asked for together, then one bounded wait: xcb_get_extension_data
  // would otherwise wait for each answer without a deadline.
  xcb.xcb_prefetch_extension_data(c, xcb.xtest_id);
  if (xcb.randr) xcb.xcb_prefetch_extension_data(c, xcb.randr_id);
  if (xcb.xkb) xcb.xcb_prefetch_extension_data(c, xcb.xkb_id);
  if (!RoundTrip()) return false;
  const xcb_query_extension_reply_t* xtest = xcb.xcb_get_extension_data(c, xcb.xtest_id);
  if (xtest == nullptr || !xtest->present) return false;
  xcb_screen_iterator_t screens = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(c));
  server.other_screens = screens.rem > 1;
  // Screen entries differ in length: only xcb_screen_next steps over one.
  for (int i = 0; i < screen_number && screens.rem > 1; ++i) xcb.xcb_screen_next(&screens);
  server.root = screens.data->root;
  SelectNotifications(xcb);
  return server.connection != nullptr && !xcb.xcb_connection_has_error(c);
}

// The server has stopped reading what we send: our next writes could then
// block without end, so ask it to answer first. Only looked at once we have
// sent a fair amount since its last answer.
constexpr size_t kUnansweredBytes = 32768;
bool Backlogged() {
  if (sent_since_answer < kUnansweredBytes) return false;
  const int fd = Xcb().xcb_get_file_descriptor(server.connection);
  int unread = 0;
  int capacity = 0;
  socklen_t length = sizeof capacity;
  if (ioctl(fd, TIOCOUTQ, &unread) != 0 || getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &capacity, &length) != 0) {
    return false;
  }
  if (unread > capacity / 2) return true;
  // It is reading: look again after as much more.
  sent_since_answer = 0;
  return false;
}

}  // namespace

const XServer& Server() { return server; }

void SetConnectionHooks(const ConnectionHooks& set) { hooks = set; }

void Disconnect() {
  if (server.connection != nullptr) {
    Xcb().xcb_disconnect(server.connection);
  }
  server = XServer();
  queued_bytes = 0;
  sent_since_answer = 0;
  if (hooks.disconnected != nullptr) hooks.disconnected();
}

void NewCommand() { gave_up = false; }

bool Ready() {
  if (gave_up) return false;
  if (server.connection != nullptr) {
    if (Xcb().xcb_connection_has_error(server.connection)) {
      Disconnect();
    } else if (Backlogged() && !RoundTrip()) {
      return false;
    } else {
      return true;
    }
  }
  if (!Connect()) {
    Disconnect();
    return false;
  }
  return true;
}

void* AwaitReply(unsigned int sequence) {
  const XcbLibrary& xcb = Xcb();
  xcb_connection_t* c = server.connection;
  if (c == nullptr) return nullptr;
  Flush();
  const double deadline = Now() + kReplySeconds;
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb.xcb_poll_for_reply(c, sequence, &reply, &error)) {
      std::free(error);
      sent_since_answer = 0;
      return reply;
    }
    if (xcb.xcb_connection_has_error(c)) return nullptr;
    if (Now() >= deadline) break;
    if (korvel_linux::WaitUntil(xcb.xcb_get_file_descriptor(c), POLLIN, deadline) != 0) ReadSocket();
  }
  // No answer in time: a stalled server. Drop the connection, so nothing
  // more is written to it and the next command connects afresh.
  xcb.xcb_discard_reply(c, sequence);
  Disconnect();
  gave_up = true;
  stalled = true;
  return nullptr;
}

bool RoundTrip() {
  if (server.connection == nullptr) return false;
  void* reply = Await(Xcb().xcb_get_input_focus(server.connection));
  std::free(reply);
  return reply != nullptr;
}

void Queue(size_t bytes) {
  if (queued_bytes + bytes > kFlushBytes) Flush();
  QueueWhileFlushing(bytes);
}

void QueueWhileFlushing(size_t bytes) {
  queued_bytes += bytes;
  sent_since_answer += bytes;
}

void Flush() {
  if (server.connection == nullptr) return;
  if (hooks.before_flush != nullptr) hooks.before_flush();
  Xcb().xcb_flush(server.connection);
  queued_bytes = 0;
}

void Drain() {
  if (server.connection != nullptr) ReadSocket();
}

}  // namespace korvel_x11
