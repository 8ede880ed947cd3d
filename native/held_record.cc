#include "held_record.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "watchdog/record.h"
#include "watchdog/watchdog.h"

namespace korvel {
namespace {

std::mutex mutex;
std::vector<HeldPress> held;

auto FindKey(const korvel_keys::Key& key) {
  return std::find_if(held.begin(), held.end(), [&key](const HeldPress& press) { return press.key == &key; });
}

auto FindButton(CGMouseButton button) {
  return std::find_if(held.begin(), held.end(),
                      [button](const HeldPress& press) { return press.key == nullptr && press.button == button; });
}

// The watchdog learns of every change while the lock is held, so that two
// threads' changes reach it in the order they were made.
void Changed() { korvel_watchdog::Watch(korvel_watchdog::RecordOf(held)); }

}  // namespace

CGEventFlags FlagsOf(const korvel_keys::Key& key) { return key.modifier | key.mac_device; }

bool NoteKeyDown(const korvel_keys::Key& key) {
  std::lock_guard<std::mutex> lock(mutex);
  if (FindKey(key) != held.end()) return false;
  held.push_back(HeldPress{&key, kCGMouseButtonLeft, CGPoint{}, 0});
  Changed();
  return true;
}

bool NoteKeyUp(const korvel_keys::Key& key) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto at = FindKey(key);
  if (at == held.end()) return false;
  held.erase(at);
  Changed();
  return true;
}

bool NoteButtonDown(CGMouseButton button, CGPoint at, int click_state) {
  std::lock_guard<std::mutex> lock(mutex);
  if (FindButton(button) != held.end()) return false;
  held.push_back(HeldPress{nullptr, button, at, click_state});
  Changed();
  return true;
}

bool HoldsButton(CGMouseButton button) {
  std::lock_guard<std::mutex> lock(mutex);
  return FindButton(button) != held.end();
}

bool HoldsKeyCode(CGKeyCode code) {
  std::lock_guard<std::mutex> lock(mutex);
  return std::any_of(held.begin(), held.end(),
                     [code](const HeldPress& press) { return press.key != nullptr && press.key->mac == code; });
}

bool NoteButtonUp(CGMouseButton button, int& click_state) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto at = FindButton(button);
  if (at == held.end()) return false;
  click_state = at->click_state;
  held.erase(at);
  Changed();
  return true;
}

CGEventFlags HeldModifierFlags() {
  std::lock_guard<std::mutex> lock(mutex);
  CGEventFlags flags = 0;
  for (const HeldPress& press : held) {
    if (press.key != nullptr) flags |= FlagsOf(*press.key);
  }
  return flags;
}

std::vector<const korvel_keys::Key*> HeldModifierKeys() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<const korvel_keys::Key*> keys;
  for (const HeldPress& press : held) {
    if (press.key != nullptr && press.key->modifier != 0) keys.push_back(press.key);
  }
  return keys;
}

HeldForMouse HeldNowForMouse() {
  std::lock_guard<std::mutex> lock(mutex);
  HeldForMouse now{0, false, kCGMouseButtonLeft};
  for (const HeldPress& press : held) {
    if (press.key != nullptr) {
      now.flags |= FlagsOf(*press.key);
    } else if (!now.dragging) {
      now.dragging = true;
      now.button = press.button;
    }
  }
  return now;
}

bool TakeLastHeld(HeldPress& press) {
  std::lock_guard<std::mutex> lock(mutex);
  if (held.empty()) return false;
  press = held.back();
  held.pop_back();
  Changed();
  return true;
}

}  // namespace korvel
