#include "platform/x11/spare_keys.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/linux/lagging_client.h"
#include "platform/linux/say_once.h"
#include "platform/linux/xkb.h"
#include "platform/x11/input.h"
#include "platform/x11/keymap.h"
#include "platform/x11/owners.h"
#include "platform/x11/per_connection.h"

namespace korvel_x11 {
namespace {

// After a client has reached a new mapping in its queue: clients that take
// it in on their own time (Chromium, some tens of ms) have it by then, with
// room for a busy machine's scheduling delays.
constexpr double kMappingSettleSeconds = 0.1;
// Added to the time by which a lagging client has handled a key's last press
// before the key is mapped to another character.
constexpr double kReuseMarginSeconds = 0.1;
// Spare keys unused this long are given back to the display.
constexpr double kIdleSeconds = 5;
// With no spare key to be had, another process may let go of one so soon.
constexpr double kWaitForKeySeconds = 1;
constexpr double kRetrySeconds = 0.1;
// While we hold some keys, the display is asked for more at most this often,
// and each time for this many characters more than the text piece at hand
// needs: a text comes in pieces, and the next piece is typed before we may
// ask again.
constexpr double kClaimIntervalSeconds = 1;
constexpr size_t kClaimAheadCharacters = 16;

constexpr size_t kNever = std::numeric_limits<size_t>::max();
// A key typed on this recently keeps its character against a likely one.
constexpr double kRecentSeconds = 3;

struct Pool {
  std::vector<SpareKey> spare;
  unsigned version = 0;
  double spare_used_at = 0;
  double claimed_at = 0;  // when we last asked the display for more
};
PerConnection<Pool> pool;

// What was typed goes out before we wait.
void SleepUntil(double moment) {
  if (moment <= Now()) return;
  Flush();
  korvel_linux::SleepUntil(moment);
}

SpareKey* Carrying(uint32_t keysym) {
  for (SpareKey& key : pool->spare) {
    if (key.keysym == keysym) return &key;
  }
  return nullptr;
}

size_t NextUse(const std::vector<uint32_t>& keysyms, size_t from, uint32_t keysym) {
  if (keysym == 0) return kNever;
  for (size_t i = from; i < keysyms.size(); ++i) {
    if (keysyms[i] == keysym) return i;
  }
  return kNever;
}

void SayUntypable(uint32_t keysym) {
  static std::once_flag said;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", keysym);
  korvel_linux::SayOnce(said, std::string("no spare keycode is free on this X display for characters outside its "
                                          "keyboard layout (the first was keysym ") +
                                  hex + "); texts with such characters are refused");
}

// The other level of the keycode `key` is on.
const SpareKey& Sibling(const SpareKey& key) {
  const size_t index = static_cast<size_t>(&key - pool->spare.data());
  const size_t other = key.level == 0 ? index + 1 : index - 1;
  return other < pool->spare.size() && pool->spare[other].keycode == key.keycode ? pool->spare[other] : key;
}

void Map(SpareKey& key, uint32_t keysym) {
  key.keysym = keysym;
  // The record says what is on each of our keycodes: it goes out with the
  // mapping, in the same write, even where queueing the mapping flushes.
  ++pool->version;
  const SpareKey& sibling = Sibling(key);
  const uint32_t other = &sibling != &key ? sibling.keysym : 0;
  MapKeycode(key.keycode, key.level == 0 ? keysym : other, key.level == 0 ? other : keysym);
}

// Claims keys while fewer of ours are free now than the text needs (asking
// the display at most once a second while we have some); with none at all,
// waits a little for another process to let go of one.
// Claimed under the display's grab: ours before anyone else may look.
void Adopt(const std::vector<xcb_keycode_t>& claimed) {
  // The shifted level only where Shift can be pressed.
  const bool shift = CurrentKeymap().modifiers[kShift] != 0;
  const auto& lendable = CurrentKeymap().lendable;
  for (const xcb_keycode_t keycode : claimed) {
    const auto lent = std::find_if(lendable.begin(), lendable.end(),
                                   [keycode](const Keymap::Lendable& key) { return key.keycode == keycode; });
    SpareKey key{keycode, 0};
    key.lent = lent != lendable.end() ? lent->keysym : 0;
    pool->spare.push_back(key);
    if (!shift) continue;
    key.level = 1;
    pool->spare.push_back(key);
  }
  ++pool->version;
}

void Claim(size_t characters) {
  const size_t levels = CurrentKeymap().modifiers[kShift] != 0 ? 2 : 1;
  ClaimSpareKeys((characters + levels - 1) / levels, Adopt);
}

void GrowPool(size_t needed, size_t usable) {
  if (usable >= needed) return;
  if (!pool->spare.empty() && Now() - pool->claimed_at < kClaimIntervalSeconds) return;
  pool->claimed_at = Now();
  Claim(needed - usable + kClaimAheadCharacters);
  const double give_up_at = Now() + kWaitForKeySeconds;
  while (Server().connection != nullptr && pool->spare.empty() && OthersHoldSpareKeys() && Now() < give_up_at) {
    SleepUntil(Now() + kRetrySeconds);
    Claim(needed);
  }
}

void MapAhead(const std::vector<uint32_t>& keysyms, size_t at, size_t text_end) {
  std::vector<uint32_t> needed;
  for (size_t i = at; i < keysyms.size(); ++i) {
    const uint32_t keysym = keysyms[i];
    if (keysym != 0 && Carrying(keysym) == nullptr && std::find(needed.begin(), needed.end(), keysym) == needed.end()) {
      needed.push_back(keysym);
    }
  }
  // Keys free to take now, without waiting for a lagging client, and (for
  // the rest of an alphabet) with nothing recent on them.
  const double now = Now();
  const bool likely_ones = std::any_of(needed.begin(), needed.end(),
                                       [&](uint32_t keysym) { return NextUse(keysyms, at, keysym) >= text_end; });
  const size_t usable =
      static_cast<size_t>(std::count_if(pool->spare.begin(), pool->spare.end(), [&](const SpareKey& key) {
        const bool recent = key.keysym != 0 && key.reusable_at > now - kRecentSeconds;
        return NextUse(keysyms, at, key.keysym) == kNever && key.reusable_at <= now && !(likely_ones && recent);
      }));
  GrowPool(needed.size(), usable);
  if (Server().connection == nullptr || pool->spare.empty()) return;

  // Keys whose character the text needs no more first, then those needed
  // last; among equals, the one a lagging client is done with soonest, and
  // an unshifted level (one press) before a shifted one.
  std::vector<std::pair<size_t, SpareKey*>> candidates;
  for (SpareKey& key : pool->spare) candidates.emplace_back(NextUse(keysyms, at, key.keysym), &key);
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    if (a.second->reusable_at != b.second->reusable_at) return a.second->reusable_at < b.second->reusable_at;
    return a.second->level < b.second->level;
  });
  std::vector<std::pair<SpareKey*, uint32_t>> batch;
  // The batch's keys are pressed only once a lagging client has caught up
  // (below): keys free by then join it at no cost.
  const double horizon = std::max(candidates.front().second->reusable_at, ClientsDoneAt() + kReuseMarginSeconds);
  double start_at = 0;
  for (size_t j = 0; j < needed.size() && j < candidates.size(); ++j) {
    const auto& [next_use, key] = candidates[j];
    // Never give up a character the text needs before this one.
    if (next_use != kNever && next_use < NextUse(keysyms, at, needed[j])) break;
    if (key->reusable_at > horizon) break;
    // The rest of an alphabet takes only keys nothing recent is on (the
    // candidates come oldest first).
    const bool likely_only = NextUse(keysyms, at, needed[j]) >= text_end;
    if (likely_only && key->keysym != 0 && key->reusable_at > Now() - kRecentSeconds) break;
    start_at = std::max(start_at, key->reusable_at);
    batch.emplace_back(key, needed[j]);
  }
  SleepUntil(start_at);
  for (const auto& [key, keysym] : batch) Map(*key, keysym);
  // Once the server has applied the mappings and told the clients.
  if (!RoundTrip()) return;
  // A client that lags reaches the mapping change only once it has handled
  // the keys before it, and takes it in from then on.
  const double ready_at = std::max(Now(), ClientsDoneAt()) + kMappingSettleSeconds;
  for (const auto& entry : batch) entry.first->ready_at = ready_at;
}

}  // namespace

SpareKey* SpareKeyFor(const std::vector<uint32_t>& keysyms, size_t at, size_t text_end) {
  SpareKey* key = Carrying(keysyms[at]);
  if (key == nullptr) {
    MapAhead(keysyms, at, text_end);
    if (Server().connection == nullptr) return nullptr;
    key = Carrying(keysyms[at]);
  }
  if (key == nullptr) {
    SayUntypable(keysyms[at]);
    return nullptr;
  }
  SleepUntil(key->ready_at);
  return key;
}

bool CapsSwaps(const SpareKey& key) {
  const SpareKey& sibling = Sibling(key);
  return key.level == 0 ? korvel_linux::IsCasePair(key.keysym, sibling.keysym)
                        : korvel_linux::IsCasePair(sibling.keysym, key.keysym);
}

void NotePress(SpareKey& key) {
  key.reusable_at = ClientsDoneAt() + kReuseMarginSeconds;
  pool->spare_used_at = Now();
}

void KeepSpareKeys() {
  for (SpareKey& key : pool->spare) {
    if (CurrentKeymap().level_keysyms[key.keycode][key.level] != key.keysym) key.keysym = 0;
  }
}

void ReleaseIdleSpareKeys() {
  if (!pool->spare.empty() && Now() - pool->spare_used_at >= kIdleSeconds) ReleaseSpareKeys();
}

void ReleaseSpareKeys() {
  double done_at = 0;
  for (const SpareKey& key : pool->spare) {
    if (key.keysym != 0) done_at = std::max(done_at, key.reusable_at);
  }
  SleepUntil(done_at);
  for (const SpareKey& key : pool->spare) {
    const bool used = key.keysym != 0 || Sibling(key).keysym != 0;
    if (key.level != 0) continue;
    if (key.lent != 0) {
      GiveBackKeycode(key.keycode, key.lent);
    } else if (used) {
      MapKeycode(key.keycode, 0, 0);
    }
  }
  pool->spare.clear();
  ++pool->version;
  Flush();
}

const std::vector<SpareKey>& OurSpareKeys() { return pool->spare; }
unsigned SpareKeysVersion() { return pool->version; }

bool OnlyOurSpareKeys(unsigned first, unsigned count) {
  for (unsigned keycode = first; keycode < first + count; ++keycode) {
    const bool ours = std::any_of(pool->spare.begin(), pool->spare.end(),
                                  [keycode](const SpareKey& key) { return key.keycode == keycode; });
    if (!ours) return false;
  }
  return true;
}

}  // namespace korvel_x11
