#include "connection.h"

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

#include "../linux/wait.h"
#include "owners.h"

namespace korvel_x11 {

Session session;

namespace {

constexpr uint8_t kLockMask = XCB_MOD_MASK_LOCK;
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
  const auto deadline = std::chrono::duration<double>(kReplySeconds);
  if (!pending->done_signal.wait_for(lock, deadline, [] { return pending->done; })) {
    gave_up = true;
    return nullptr;
  }
  xcb_connection_t* connection = pending->connection;
  screen = pending->screen;
  lock.unlock();
  pending.reset();
  return connection;
}

XkbGroupAndLocks KeyboardStateOf(uint8_t group, uint8_t locked_mods) {
  XkbGroupAndLocks state;
  // Groups past the first two are typed as the first.
  state.group = group < session.keymap.layout.size() ? group : 0;
  state.caps_locked = (locked_mods & kLockMask) != 0;
  return state;
}

bool OurSpareKey(unsigned keycode) {
  return std::any_of(session.spare.begin(), session.spare.end(),
                     [keycode](const SpareKey& key) { return key.keycode == keycode; });
}

// A mapping change that touches only our spare keys is our own doing.
bool OnlySpareKeys(unsigned first, unsigned count) {
  for (unsigned keycode = first; keycode < first + count; ++keycode) {
    if (!OurSpareKey(keycode)) return false;
  }
  return true;
}

void TakeEvent(const xcb_generic_event_t* event) {
  const uint8_t type = event->response_type & 0x7f;
  if (session.randr_event != 0 && (type == session.randr_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                   type == session.randr_event + XCB_RANDR_NOTIFY)) {
    session.bounds_known = false;
  } else if (session.xkb && type == session.xkb_event) {
    const uint8_t xkb_type = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event)->xkbType;
    if (xkb_type == XCB_XKB_STATE_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
      const XkbGroupAndLocks told = KeyboardStateOf(notify->group, notify->lockedMods);
      session.keyboard.group = told.group;
      const bool before_our_change =
          session.caps_request_pending &&
          static_cast<int16_t>(static_cast<uint16_t>(notify->sequence - session.caps_request)) < 0;
      if (!before_our_change) {
        session.keyboard.caps_locked = told.caps_locked;
        session.caps_request_pending = false;
      }
    } else if (xkb_type != XCB_XKB_MAP_NOTIFY) {
      session.keymap_stale = true;
    } else {
      const auto* notify = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event);
      if (!OnlySpareKeys(notify->firstKeySym, notify->nKeySyms)) session.keymap_stale = true;
    }
  } else if (type == XCB_MAPPING_NOTIFY) {
    const auto* notify = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
    if (notify->request != XCB_MAPPING_POINTER &&
        !(notify->request == XCB_MAPPING_KEYBOARD && OnlySpareKeys(notify->first_keycode, notify->count))) {
      session.keymap_stale = true;
    }
  }
}

// Reads whatever the server has sent, handing its events on.
void ReadSocket() {
  const XcbLibrary& xcb = Xcb();
  while (xcb_generic_event_t* event = xcb.xcb_poll_for_event(session.connection)) {
    TakeEvent(event);
    std::free(event);
  }
}

void SelectNotifications(const XcbLibrary& xcb) {
  xcb_connection_t* c = session.connection;
  const xcb_query_extension_reply_t* randr = xcb.randr ? xcb.xcb_get_extension_data(c, xcb.randr_id) : nullptr;
  if (randr != nullptr && randr->present) {
    auto* version = static_cast<xcb_randr_query_version_reply_t*>(Await(xcb.xcb_randr_query_version(c, 1, 5)));
    if (version != nullptr) {
      const unsigned level = version->major_version * 100 + version->minor_version;
      session.monitors = level >= 105;
      session.primary_output = level >= 103;
      session.randr_event = randr->first_event;
      xcb.xcb_randr_select_input(c, session.root,
                                 XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                     XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
      std::free(version);
    }
  }
  const xcb_query_extension_reply_t* xkb =
      xcb.xkb && session.connection != nullptr ? xcb.xcb_get_extension_data(c, xcb.xkb_id) : nullptr;
  if (xkb != nullptr && xkb->present) {
    auto* use = static_cast<xcb_xkb_use_extension_reply_t*>(Await(xcb.xcb_xkb_use_extension(c, 1, 0)));
    if (use != nullptr && use->supported) {
      session.xkb = true;
      session.xkb_event = xkb->first_event;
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

// Read once at connect; notifications keep it current after that.
void ReadKeyboardState() {
  if (!session.xkb) return;
  const XcbLibrary& xcb = Xcb();
  auto* reply = static_cast<xcb_xkb_get_state_reply_t*>(
      Await(xcb.xcb_xkb_get_state(session.connection, XCB_XKB_ID_USE_CORE_KBD)));
  if (reply == nullptr) return;
  session.keyboard = KeyboardStateOf(reply->group, reply->lockedMods);
  std::free(reply);
}

bool Connect() {
  const XcbLibrary& xcb = Xcb();
  if (!xcb.core) return false;
  int screen_number = 0;
  xcb_connection_t* c = ConnectWithDeadline(screen_number);
  if (c == nullptr) return false;
  session.connection = c;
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
  session.other_screens = screens.rem > 1;
  // Screen entries differ in length: only xcb_screen_next steps over one.
  for (int i = 0; i < screen_number && screens.rem > 1; ++i) xcb.xcb_screen_next(&screens);
  session.root = screens.data->root;
  SelectNotifications(xcb);
  if (session.connection == nullptr) return false;
  ReadKeyboardState();
  return session.connection != nullptr && !xcb.xcb_connection_has_error(c);
}

// The server has stopped reading what we send: our next writes could then
// block without end, so ask it to answer first. Only looked at once we have
// sent a fair amount since its last answer.
constexpr size_t kUnansweredBytes = 32768;
bool Backlogged() {
  if (session.sent_since_answer < kUnansweredBytes) return false;
  const int fd = Xcb().xcb_get_file_descriptor(session.connection);
  int unread = 0;
  int capacity = 0;
  socklen_t length = sizeof capacity;
  if (ioctl(fd, TIOCOUTQ, &unread) != 0 || getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &capacity, &length) != 0) {
    return false;
  }
  if (unread > capacity / 2) return true;
  // It is reading: look again after as much more.
  session.sent_since_answer = 0;
  return false;
}

}  // namespace

void Disconnect() {
  if (session.connection != nullptr) {
    Xcb().xcb_disconnect(session.connection);
  }
  session = Session();
}

void NewCommand() { gave_up = false; }

bool Ready() {
  if (gave_up) return false;
  if (session.connection != nullptr) {
    if (Xcb().xcb_connection_has_error(session.connection)) {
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
  xcb_connection_t* c = session.connection;
  if (c == nullptr) return nullptr;
  Flush();
  const double deadline = Now() + kReplySeconds;
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb.xcb_poll_for_reply(c, sequence, &reply, &error)) {
      std::free(error);
      session.sent_since_answer = 0;
      return reply;
    }
    if (xcb.xcb_connection_has_error(c)) return nullptr;
    if (Now() >= deadline) break;
    if (korvel_platform::WaitUntil(xcb.xcb_get_file_descriptor(c), POLLIN, deadline) != 0) ReadSocket();
  }
  // No answer in time: a stalled server. Drop the connection, so nothing
  // more is written to it and the next command connects afresh.
  xcb.xcb_discard_reply(c, sequence);
  Disconnect();
  gave_up = true;
  return nullptr;
}

bool RoundTrip() {
  if (session.connection == nullptr) return false;
  void* reply = Await(Xcb().xcb_get_input_focus(session.connection));
  std::free(reply);
  return reply != nullptr;
}

void Queue(size_t bytes) {
  if (session.queued_bytes + bytes > kFlushBytes) Flush();
  session.queued_bytes += bytes;
  session.sent_since_answer += bytes;
}

void Flush() {
  if (session.connection == nullptr) return;
  SyncRecord();
  Xcb().xcb_flush(session.connection);
  session.queued_bytes = 0;
}

void Drain() {
  if (session.connection != nullptr) ReadSocket();
}

}  // namespace korvel_x11
