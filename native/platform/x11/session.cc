#include "session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "keymap.h"
#include "library.h"
#include "text.h"

namespace korvel_x11 {
namespace {

// X clients read the keymap lazily, when they handle a key press; a spare
// key remapped sooner than this after its last mapping or press can reach
// them already carrying the next character.
constexpr double kSpareKeySettleSeconds = 0.2;
// Spare keys left mapped this long without use are cleared again.
constexpr double kSpareKeyIdleSeconds = 5;

// RandR announces output and screen changes, but not monitors that are set
// by hand (xrandr --setmonitor): those are picked up within this time.
constexpr double kBoundsLifetimeSeconds = 1;

constexpr uint8_t kLeftButton = 1;
constexpr uint8_t kRightButton = 3;
constexpr uint8_t kWheelUp = 4;
constexpr uint8_t kWheelDown = 5;
constexpr uint8_t kLockMask = XCB_MOD_MASK_LOCK;

constexpr CGEventFlags kModifierFlags[kModifierCount] = {
    kCGEventFlagMaskShift, kCGEventFlagMaskControl, kCGEventFlagMaskAlternate,
    kCGEventFlagMaskCommand};

double Now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct SpareKey {
  xcb_keycode_t keycode;
  uint32_t keysym = 0;  // 0: nothing of ours on it
  double mapped_at = -kSpareKeySettleSeconds;
  double used_at = -kSpareKeySettleSeconds;
};

struct KeyboardState {
  size_t group = 0;
  bool caps_locked = false;
};

struct Session {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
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
  std::vector<SpareKey> spare;
  double spare_used_at = 0;

  // The active group and Caps Lock, kept current by XKB state notifications.
  KeyboardState keyboard;

  std::array<bool, 256> held_keys{};
  std::array<bool, 256> held_buttons{};
  std::array<bool, kModifierCount> held_modifiers{};
  bool after_carriage_return = false;
};

std::mutex mutex;
Session session;

void Forget() {
  if (session.connection != nullptr) {
    Xcb().xcb_disconnect(session.connection);
  }
  session = Session();
}

const SpareKey* SpareKeyAt(xcb_keycode_t keycode) {
  const auto found = std::find_if(
      session.spare.begin(), session.spare.end(),
      [keycode](const SpareKey& key) { return key.keycode == keycode; });
  return found != session.spare.end() ? &*found : nullptr;
}

// A mapping change that touches only our spare keys is our own doing.
bool OnlySpareKeys(unsigned first, unsigned count) {
  if (count == 0) return true;
  for (unsigned keycode = first; keycode < first + count; ++keycode) {
    if (SpareKeyAt(static_cast<xcb_keycode_t>(keycode)) == nullptr) return false;
  }
  return true;
}

void ReloadKeymap() {
  std::vector<xcb_keycode_t> ours;
  for (const SpareKey& key : session.spare) ours.push_back(key.keycode);
  session.keymap = LoadKeymap(session.connection, session.xkb, ours);
  std::vector<SpareKey> spare;
  for (const xcb_keycode_t keycode : session.keymap.spare) {
    const SpareKey* kept = SpareKeyAt(keycode);
    SpareKey key = kept != nullptr ? *kept : SpareKey{keycode};
    // Whatever changed the map may have changed ours too: map afresh.
    key.keysym = 0;
    spare.push_back(key);
  }
  session.spare = std::move(spare);
  session.keymap_stale = false;
}

KeyboardState KeyboardStateOf(uint8_t group, uint8_t locked_mods) {
  KeyboardState state;
  // Groups past the first two are typed as the first.
  state.group = group < session.keymap.layout.size() ? group : 0;
  state.caps_locked = (locked_mods & kLockMask) != 0;
  return state;
}

// Read once at connect; notifications keep it current after that.
KeyboardState ReadKeyboardState() {
  if (!session.xkb) return KeyboardState();
  const Library& xcb = Xcb();
  xcb_xkb_get_state_reply_t* reply = xcb.xcb_xkb_get_state_reply(
      session.connection,
      xcb.xcb_xkb_get_state(session.connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
  if (reply == nullptr) return KeyboardState();
  const KeyboardState state = KeyboardStateOf(reply->group, reply->lockedMods);
  std::free(reply);
  return state;
}

void SelectNotifications(const Library& xcb) {
  xcb_connection_t* c = session.connection;
  const xcb_query_extension_reply_t* randr =
      xcb.randr ? xcb.xcb_get_extension_data(c, xcb.randr_id) : nullptr;
  if (randr != nullptr && randr->present) {
    xcb_randr_query_version_reply_t* version = xcb.xcb_randr_query_version_reply(
        c, xcb.xcb_randr_query_version(c, 1, 5), nullptr);
    if (version != nullptr) {
      const unsigned level = version->major_version * 100 + version->minor_version;
      session.monitors = level >= 105;
      session.primary_output = level >= 103;
      session.randr_event = randr->first_event;
      xcb.xcb_randr_select_input(c, session.root,
                                 XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                     XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                     XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
      std::free(version);
    }
  }
  const xcb_query_extension_reply_t* xkb =
      xcb.xkb ? xcb.xcb_get_extension_data(c, xcb.xkb_id) : nullptr;
  if (xkb != nullptr && xkb->present) {
    xcb_xkb_use_extension_reply_t* use = xcb.xcb_xkb_use_extension_reply(
        c, xcb.xcb_xkb_use_extension(c, 1, 0), nullptr);
    if (use != nullptr && use->supported) {
      session.xkb = true;
      session.xkb_event = xkb->first_event;
      const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                              XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                              XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
      xcb.xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events,
                                XCB_XKB_MAP_PART_KEY_SYMS,
                                XCB_XKB_MAP_PART_KEY_SYMS, nullptr);
    }
    std::free(use);
  }
}

bool Connect() {
  const Library& xcb = Xcb();
  if (!xcb.core) return false;
  int screen_number = 0;
  xcb_connection_t* c = xcb.xcb_connect(nullptr, &screen_number);
  session.connection = c;
  if (xcb.xcb_connection_has_error(c)) return false;
  const xcb_query_extension_reply_t* xtest =
      xcb.xcb_get_extension_data(c, xcb.xtest_id);
  if (xtest == nullptr || !xtest->present) return false;
  xcb_screen_iterator_t screens = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(c));
  for (int i = 0; i < screen_number && screens.rem > 1; ++i) {
    screens.data = screens.data + 1;
    --screens.rem;
  }
  session.root = screens.data->root;
  SelectNotifications(xcb);
  ReloadKeymap();
  session.keyboard = ReadKeyboardState();
  return !xcb.xcb_connection_has_error(c);
}

// Clears our characters off the spare keys, once each has settled: a client
// still behind on its key presses would read them empty.
void ClearSpareKeys() {
  double settled_at = 0;
  for (const SpareKey& key : session.spare) {
    if (key.keysym != 0) {
      settled_at = std::max(settled_at, std::max(key.mapped_at, key.used_at) +
                                            kSpareKeySettleSeconds);
    }
  }
  if (settled_at == 0) return;
  const Library& xcb = Xcb();
  const double wait = settled_at - Now();
  if (wait > 0) {
    xcb.xcb_flush(session.connection);
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  const xcb_keysym_t none[2] = {0, 0};
  const double now = Now();
  for (SpareKey& key : session.spare) {
    if (key.keysym == 0) continue;
    xcb.xcb_change_keyboard_mapping(session.connection, 1, key.keycode, 2, none);
    key.keysym = 0;
    key.mapped_at = now;
  }
  xcb.xcb_flush(session.connection);
}

void ClearIdleSpareKeys() {
  if (Now() - session.spare_used_at >= kSpareKeyIdleSeconds) ClearSpareKeys();
}

// Takes in what the server has told us since the last command.
void Drain() {
  const Library& xcb = Xcb();
  while (xcb_generic_event_t* event = xcb.xcb_poll_for_event(session.connection)) {
    const uint8_t type = event->response_type & 0x7f;
    if (session.randr_event != 0 &&
        (type == session.randr_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
         type == session.randr_event + XCB_RANDR_NOTIFY)) {
      session.bounds_known = false;
    } else if (session.xkb && type == session.xkb_event) {
      const uint8_t xkb_type = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event)->xkbType;
      if (xkb_type == XCB_XKB_STATE_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        session.keyboard = KeyboardStateOf(notify->group, notify->lockedMods);
      } else if (xkb_type != XCB_XKB_MAP_NOTIFY) {
        session.keymap_stale = true;
      } else {
        const auto* notify = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event);
        if (!OnlySpareKeys(notify->firstKeySym, notify->nKeySyms)) session.keymap_stale = true;
      }
    } else if (type == XCB_MAPPING_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
      if (notify->request != XCB_MAPPING_POINTER &&
          !(notify->request == XCB_MAPPING_KEYBOARD &&
            OnlySpareKeys(notify->first_keycode, notify->count))) {
        session.keymap_stale = true;
      }
    }
    std::free(event);
  }
}

// The connection is up, reconnecting once if the server went away.
bool Ready() {
  if (session.connection != nullptr) {
    if (!Xcb().xcb_connection_has_error(session.connection)) return true;
    Forget();
  }
  if (!Connect()) {
    Forget();
    return false;
  }
  return true;
}

CGRect Rect(int x, int y, unsigned width, unsigned height) {
  return CGRect{{static_cast<double>(x), static_cast<double>(y)},
                {static_cast<double>(width), static_cast<double>(height)}};
}

bool PrimaryOutputBounds(CGRect& bounds) {
  const Library& xcb = Xcb();
  xcb_connection_t* c = session.connection;
  xcb_randr_get_output_primary_reply_t* primary = xcb.xcb_randr_get_output_primary_reply(
      c, xcb.xcb_randr_get_output_primary(c, session.root), nullptr);
  if (primary == nullptr) return false;
  const xcb_randr_output_t output = primary->output;
  std::free(primary);
  if (output == XCB_NONE) return false;
  xcb_randr_get_output_info_reply_t* info = xcb.xcb_randr_get_output_info_reply(
      c, xcb.xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME), nullptr);
  if (info == nullptr) return false;
  const xcb_randr_crtc_t crtc = info->crtc;
  std::free(info);
  if (crtc == XCB_NONE) return false;
  xcb_randr_get_crtc_info_reply_t* mode = xcb.xcb_randr_get_crtc_info_reply(
      c, xcb.xcb_randr_get_crtc_info(c, crtc, XCB_CURRENT_TIME), nullptr);
  if (mode == nullptr) return false;
  const bool shown = mode->width > 0 && mode->height > 0;
  if (shown) bounds = Rect(mode->x, mode->y, mode->width, mode->height);
  std::free(mode);
  return shown;
}

// The primary monitor, else the primary output, else the first monitor,
// else the whole root window.
CGRect QueryBounds() {
  const Library& xcb = Xcb();
  xcb_connection_t* c = session.connection;
  bool have_first = false;
  CGRect first{};
  if (session.monitors) {
    xcb_randr_get_monitors_reply_t* reply = xcb.xcb_randr_get_monitors_reply(
        c, xcb.xcb_randr_get_monitors(c, session.root, 1), nullptr);
    if (reply != nullptr) {
      bool found = false;
      CGRect primary{};
      for (xcb_randr_monitor_info_iterator_t it =
               xcb.xcb_randr_get_monitors_monitors_iterator(reply);
           it.rem > 0 && !found; xcb.xcb_randr_monitor_info_next(&it)) {
        const CGRect rect = Rect(it.data->x, it.data->y, it.data->width, it.data->height);
        if (it.data->primary) {
          primary = rect;
          found = true;
        } else if (!have_first) {
          first = rect;
          have_first = true;
        }
      }
      std::free(reply);
      if (found) return primary;
    }
  }
  CGRect output{};
  if (session.primary_output && PrimaryOutputBounds(output)) return output;
  if (have_first) return first;
  xcb_get_geometry_reply_t* root = xcb.xcb_get_geometry_reply(
      c, xcb.xcb_get_geometry(c, session.root), nullptr);
  if (root == nullptr) return CGRect{};
  const CGRect whole = Rect(0, 0, root->width, root->height);
  std::free(root);
  return whole;
}

// Input primitives. Every one keeps our record of what is held.
void FakeKey(xcb_keycode_t keycode, bool down) {
  if (keycode == 0) return;
  Xcb().xcb_test_fake_input(session.connection,
                            down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  session.held_keys[keycode] = down;
}

void FakeButton(uint8_t button, bool down) {
  Xcb().xcb_test_fake_input(session.connection,
                            down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  session.held_buttons[button] = down;
}

int16_t Pixel(double coordinate) {
  const double nearest = std::nearbyint(coordinate);
  return static_cast<int16_t>(std::clamp(
      nearest, static_cast<double>(std::numeric_limits<int16_t>::min()),
      static_cast<double>(std::numeric_limits<int16_t>::max())));
}

void FakeMotion(CGPoint point) {
  Xcb().xcb_test_fake_input(session.connection, XCB_MOTION_NOTIFY, 0,
                            XCB_CURRENT_TIME, session.root, Pixel(point.x),
                            Pixel(point.y), 0);
}

void Tap(xcb_keycode_t keycode) {
  FakeKey(keycode, true);
  FakeKey(keycode, false);
}

// Holds exactly the modifiers of `flags` among those we press ourselves.
void HoldModifiers(CGEventFlags flags) {
  for (int modifier = 0; modifier < kModifierCount; ++modifier) {
    const bool wanted = (flags & kModifierFlags[modifier]) != 0;
    if (wanted == session.held_modifiers[modifier]) continue;
    FakeKey(session.keymap.modifiers[modifier], wanted);
    session.held_modifiers[modifier] = wanted;
  }
}

// X has no click state: X clients time double clicks themselves, so two
// quick press and release pairs at one place are a double click there.
void PlayMouse(const __CGEvent& event) {
  FakeMotion(event.position);
  const uint8_t button = event.button == kCGMouseButtonRight ? kRightButton : kLeftButton;
  switch (event.type) {
    case kCGEventLeftMouseDown:
    case kCGEventRightMouseDown:
      FakeButton(button, true);
      break;
    case kCGEventLeftMouseUp:
    case kCGEventRightMouseUp:
      FakeButton(button, false);
      break;
    case kCGEventMouseMoved:
    case kCGEventLeftMouseDragged:
      break;
  }
}

void PlayWheel(const __CGEvent& event) {
  // Positive lines scroll up, as on the Mac.
  const uint8_t button = event.lines > 0 ? kWheelUp : kWheelDown;
  const int64_t clicks = std::llabs(static_cast<int64_t>(event.lines));
  for (int64_t i = 0; i < clicks; ++i) {
    FakeButton(button, true);
    FakeButton(button, false);
  }
}

// Waits until the server has handled everything sent so far.
void RoundTrip() {
  std::free(Xcb().xcb_get_input_focus_reply(
      session.connection, Xcb().xcb_get_input_focus(session.connection),
      nullptr));
}

SpareKey* FindSpareKey(uint32_t keysym) {
  for (SpareKey& key : session.spare) {
    if (key.keysym == keysym) return &key;
  }
  return nullptr;
}

// The spare key that is free the soonest: unmapped first, then least
// recently used; waits until it has settled.
SpareKey* ClaimSpareKey() {
  if (session.spare.empty()) return nullptr;
  SpareKey* best = &session.spare.front();
  const auto rank = [](const SpareKey& key) {
    return std::make_pair(key.keysym != 0, std::max(key.mapped_at, key.used_at));
  };
  for (SpareKey& key : session.spare) {
    if (rank(key) < rank(*best)) best = &key;
  }
  const double ready_at = std::max(best->mapped_at, best->used_at) + kSpareKeySettleSeconds;
  const double wait = ready_at - Now();
  if (wait > 0) {
    Xcb().xcb_flush(session.connection);
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  return best;
}

void TypeOnSpareKey(uint32_t keysym) {
  SpareKey* key = FindSpareKey(keysym);
  if (key == nullptr) {
    key = ClaimSpareKey();
    if (key == nullptr) return;
    // Both levels: a lone keysym would be case-folded on the shifted one.
    const xcb_keysym_t both[2] = {keysym, keysym};
    Xcb().xcb_change_keyboard_mapping(session.connection, 1, key->keycode, 2, both);
    // Settling counts from when the server has applied the mapping and told
    // the clients, not from when we queued it.
    RoundTrip();
    key->keysym = keysym;
    key->mapped_at = Now();
  }
  Tap(key->keycode);
  key->used_at = Now();
  session.spare_used_at = key->used_at;
}

void TypeCharacter(uint32_t code_point, size_t group) {
  const Keymap& keymap = session.keymap;
  if (code_point == '\r' || code_point == '\n') {
    Tap(keymap.return_key);
    return;
  }
  if (code_point == '\t') {
    Tap(keymap.tab_key);
    return;
  }
  const uint32_t keysym = KeysymFor(code_point);
  const auto& layout = keymap.layout[group];
  const auto place = layout.find(keysym);
  if (place == layout.end()) {
    TypeOnSpareKey(keysym);
    return;
  }
  if (place->second.shifted) FakeKey(keymap.modifiers[kShift], true);
  Tap(place->second.keycode);
  if (place->second.shifted) FakeKey(keymap.modifiers[kShift], false);
}

void LockCaps(bool locked) {
  Xcb().xcb_xkb_latch_lock_state(session.connection, XCB_XKB_ID_USE_CORE_KBD,
                                 kLockMask, locked ? kLockMask : 0, 0, 0, 0, 0, 0);
}

void TypeText(std::u16string_view text) {
  HoldModifiers(0);
  const KeyboardState state = session.keyboard;
  // Caps Lock would turn typed letters to capitals: off while typing.
  if (state.caps_locked) LockCaps(false);
  for (const uint32_t code_point : CodePoints(text, session.after_carriage_return)) {
    TypeCharacter(code_point, state.group);
  }
  session.after_carriage_return = !text.empty() && text.back() == u'\r';
  if (state.caps_locked) LockCaps(true);
}

void PlayKey(const __CGEvent& event) {
  if (session.keymap_stale) ReloadKeymap();
  if (event.hasText) {
    // The key-down types the text; its key-up has nothing left to type.
    if (event.down) TypeText(event.Text());
    return;
  }
  const xcb_keycode_t keycode =
      event.code < session.keymap.by_mac_code.size() ? session.keymap.by_mac_code[event.code] : 0;
  const CGEventFlags flags = event.hasFlags ? event.flags : 0;
  if (event.down) {
    HoldModifiers(flags);
    FakeKey(keycode, true);
  } else {
    FakeKey(keycode, false);
    HoldModifiers(0);
  }
}

void ReleaseEverything() {
  for (size_t keycode = 0; keycode < session.held_keys.size(); ++keycode) {
    if (session.held_keys[keycode]) FakeKey(static_cast<xcb_keycode_t>(keycode), false);
  }
  for (size_t button = 0; button < session.held_buttons.size(); ++button) {
    if (session.held_buttons[button]) FakeButton(static_cast<uint8_t>(button), false);
  }
  session.held_modifiers = {};
}

}  // namespace

bool Trusted() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Ready()) return false;
  // Reading is how a vanished server shows: ask once more after it.
  Drain();
  if (!Ready()) return false;
  ClearIdleSpareKeys();
  return true;
}

CGRect MainDisplayBounds() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Ready()) return CGRect{};
  const double now = Now();
  if (!session.bounds_known ||
      now - session.bounds_read_at > kBoundsLifetimeSeconds) {
    session.bounds = QueryBounds();
    session.bounds_known = true;
    session.bounds_read_at = now;
  }
  return session.bounds;
}

void PlayEvent(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Ready()) return;
  if (event.kind != __CGEvent::Kind::Key || !event.hasText) {
    session.after_carriage_return = false;
  }
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      PlayMouse(event);
      break;
    case __CGEvent::Kind::Wheel:
      PlayWheel(event);
      break;
    case __CGEvent::Kind::Key:
      PlayKey(event);
      break;
  }
  Xcb().xcb_flush(session.connection);
}

void Teardown() {
  std::lock_guard<std::mutex> lock(mutex);
  if (session.connection == nullptr) return;
  if (!Xcb().xcb_connection_has_error(session.connection)) {
    ReleaseEverything();
    ClearSpareKeys();
    // A round trip before closing: the server drops what it has not yet
    // processed once it finds us gone.
    RoundTrip();
  }
  Forget();
}

}  // namespace korvel_x11
