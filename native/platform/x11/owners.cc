#include "platform/x11/owners.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/x11/connection.h"
#include "platform/x11/input.h"
#include "platform/x11/keymap.h"
#include "platform/x11/per_connection.h"
#include "platform/x11/spare_keys.h"

namespace korvel_x11 {
namespace {

constexpr char kOwnersName[] = "_KORVEL_INPUT_OWNERS";
constexpr char kRecordPrefix[] = "_KORVEL_INPUT_OWNER_";
constexpr uint32_t kRecordVersion = 1;
constexpr uint32_t kCapsClearedFlag = 1;
constexpr uint32_t kLongestProperty = 4096;  // in 32-bit units

// Our part of the display-wide record: our window, which lives exactly as
// long as we are connected, and the root window properties of the record.
struct Ownership {
  xcb_window_t window = 0;
  xcb_atom_t owners_atom = 0;
  xcb_atom_t record_atom = 0;
  std::vector<uint32_t> recorded;  // what the record says now
  // The versions of what we hold that it says, and whether it was never
  // written under this name.
  unsigned recorded_held = 0;
  unsigned recorded_spare = 0;
  bool record_unwritten = true;
  bool others_hold_spare_keys = false;  // as the last look at the record saw
};
PerConnection<Ownership> ownership;

struct Record {
  bool caps_cleared = false;
  std::vector<uint32_t> spare;
  std::vector<uint32_t> keys;
  std::vector<uint32_t> buttons;
  // Keycodes lent to the process, each followed by the symbol it is given
  // back with (after the other lists: a record without them reads as before).
  std::vector<uint32_t> lent;
  // Each of those keycodes followed by the two symbols the process put on
  // it: a keycode is put right only while it still carries them (the
  // person may have set a layout over it since). A record without them
  // says nothing its keycodes may be changed for.
  std::vector<uint32_t> placed;
};

std::vector<uint32_t> Encode() {
  const Held& held = HeldNow();
  std::vector<uint32_t> out{kRecordVersion, held.caps_owed ? kCapsClearedFlag : 0};
  const size_t count_at = out.size();
  out.push_back(0);
  for (const SpareKey& key : OurSpareKeys()) {
    if (key.level == 0) out.push_back(key.keycode);
  }
  out[count_at] = static_cast<uint32_t>(out.size() - count_at - 1);
  const auto list = [&out](const korvel_platform::HeldInput& held) {
    out.push_back(static_cast<uint32_t>(held.codes().size()));
    out.insert(out.end(), held.codes().begin(), held.codes().end());
  };
  list(held.keys);
  list(held.buttons);
  const size_t lent_at = out.size();
  out.push_back(0);
  for (const SpareKey& key : OurSpareKeys()) {
    if (key.level == 0 && key.lent != 0) out.insert(out.end(), {static_cast<uint32_t>(key.keycode), key.lent});
  }
  out[lent_at] = static_cast<uint32_t>(out.size() - lent_at - 1);
  const size_t placed_at = out.size();
  out.push_back(0);
  const std::vector<SpareKey>& ours = OurSpareKeys();
  for (size_t i = 0; i + 1 < ours.size(); ++i) {
    const SpareKey& unshifted = ours[i];
    const SpareKey& shifted = ours[i + 1];
    if (unshifted.level != 0 || shifted.level != 1 || shifted.keycode != unshifted.keycode) continue;
    // As MapKeycode writes them: a symbol on one level alone is on both.
    const uint32_t first = unshifted.keysym != 0 ? unshifted.keysym : shifted.keysym;
    const uint32_t second = shifted.keysym != 0 ? shifted.keysym : unshifted.keysym;
    const uint32_t lent_back = unshifted.lent;
    out.insert(out.end(), {static_cast<uint32_t>(unshifted.keycode), first != 0 ? first : lent_back,
                           second != 0 ? second : lent_back});
  }
  out[placed_at] = static_cast<uint32_t>(out.size() - placed_at - 1);
  return out;
}

bool Decode(const std::vector<uint32_t>& in, Record& record) {
  if (in.size() < 2 || in[0] != kRecordVersion) return false;
  record.caps_cleared = (in[1] & kCapsClearedFlag) != 0;
  size_t at = 2;
  for (std::vector<uint32_t>* list : {&record.spare, &record.keys, &record.buttons, &record.lent, &record.placed}) {
    if ((list == &record.lent || list == &record.placed) && at == in.size()) break;
    if (at >= in.size() || in[at] > in.size() - at - 1) return false;
    list->assign(in.begin() + at + 1, in.begin() + at + 1 + in[at]);
    at += 1 + in[at];
  }
  return record.lent.size() % 2 == 0 && record.placed.size() % 3 == 0;
}

std::string RecordName(xcb_window_t owner) {
  char name[sizeof kRecordPrefix + 8];
  std::snprintf(name, sizeof name, "%s%08x", kRecordPrefix, owner);
  return name;
}

xcb_intern_atom_cookie_t AskAtom(const std::string& name) {
  return Xcb().xcb_intern_atom(Server().connection, 0, static_cast<uint16_t>(name.size()), name.c_str());
}

xcb_atom_t AtomOf(xcb_intern_atom_cookie_t cookie) {
  auto* reply = static_cast<xcb_intern_atom_reply_t*>(Await(cookie));
  const xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
  std::free(reply);
  return atom;
}

xcb_get_property_cookie_t AskProperty(xcb_atom_t atom, xcb_window_t window = 0) {
  return Xcb().xcb_get_property(Server().connection, 0, window != 0 ? window : Server().root, atom,
                                XCB_GET_PROPERTY_TYPE_ANY, 0, kLongestProperty);
}

std::vector<uint32_t> PropertyOf(xcb_get_property_cookie_t cookie) {
  const XcbLibrary& xcb = Xcb();
  auto* reply = static_cast<xcb_get_property_reply_t*>(Await(cookie));
  std::vector<uint32_t> values;
  if (reply != nullptr && reply->format == 32) {
    const auto* data = static_cast<const uint32_t*>(xcb.xcb_get_property_value(reply));
    values.assign(data, data + xcb.xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

// Counted without the flush check of Queue: flushing writes the record.
void WriteProperty(xcb_atom_t atom, xcb_atom_t type, const std::vector<uint32_t>& values) {
  QueueWhileFlushing(24 + 4 * values.size());
  Xcb().xcb_change_property(Server().connection, XCB_PROP_MODE_REPLACE, Server().root, atom, type, 32,
                            static_cast<uint32_t>(values.size()), values.data());
}

// What a process that is gone left: let go of it, its spare keys are
// cleared for whoever needs one, and the keycodes lent to it given back,
// each only while it carries what that process put there.
void Repair(const Record& record, std::vector<xcb_keycode_t>& freed) {
  ReleaseLeftBehind(record.keys, record.buttons, record.caps_cleared);
  for (const uint32_t keycode : record.spare) {
    if (keycode < 8 || keycode > 255) continue;
    bool still_ours = false;
    for (size_t i = 0; i + 2 < record.placed.size(); i += 3) {
      if (record.placed[i] != keycode) continue;
      still_ours = KeycodeCarriesOnly(static_cast<xcb_keycode_t>(keycode), record.placed[i + 1], record.placed[i + 2]);
    }
    if (!still_ours) continue;
    bool lent = false;
    for (size_t i = 0; i + 1 < record.lent.size(); i += 2) {
      if (record.lent[i] != keycode) continue;
      lent = true;
      GiveBackKeycode(static_cast<xcb_keycode_t>(keycode), record.lent[i + 1]);
    }
    if (lent) continue;
    MapKeycode(static_cast<xcb_keycode_t>(keycode), 0, 0);
    freed.push_back(static_cast<xcb_keycode_t>(keycode));
  }
}

// Keycodes the person holds down now.
std::vector<bool> PressedKeycodes() {
  std::vector<bool> pressed(256, false);
  auto* reply = static_cast<xcb_query_keymap_reply_t*>(Await(Xcb().xcb_query_keymap(Server().connection)));
  if (reply == nullptr) return pressed;
  for (size_t keycode = 0; keycode < pressed.size(); ++keycode) {
    pressed[keycode] = ((reply->keys[keycode / 8] >> (keycode % 8)) & 1) != 0;
  }
  std::free(reply);
  return pressed;
}

// With no spare keycode free: keycodes that may be lent, none ours, none
// another process's, none held down; leaving a quarter of them, as of the
// spare ones, for the others.
std::vector<xcb_keycode_t> LendableKeys(const std::vector<uint32_t>& taken) {
  std::vector<xcb_keycode_t> keys;
  const std::vector<bool> pressed = PressedKeycodes();
  for (const Keymap::Lendable& key : CurrentKeymap().lendable) {
    const xcb_keycode_t keycode = key.keycode;
    const bool ours = OnlyOurSpareKeys(keycode, 1);
    const bool theirs = std::find(taken.begin(), taken.end(), keycode) != taken.end();
    if (!ours && !theirs && !pressed[keycode]) keys.push_back(keycode);
  }
  return keys;
}

// Under a server grab, so that no other process reads or claims meanwhile:
// repairs what gone owners left, and claims up to `wanted` spare keycodes
// for `adopt`.
// At our first look, a record under our own window's number is a gone
// process's: the server hands a freed client's numbers to the next.
void Survey(size_t wanted, void (*adopt)(const std::vector<xcb_keycode_t>&), xcb_atom_t joining_as = 0) {
  const XcbLibrary& xcb = Xcb();
  xcb.xcb_grab_server(Server().connection);
  std::vector<uint32_t> owners = PropertyOf(AskProperty(ownership->owners_atom));
  owners.erase(std::remove(owners.begin(), owners.end(), ownership->window), owners.end());
  std::vector<xcb_intern_atom_cookie_t> atom_cookies;
  std::vector<xcb_get_property_cookie_t> alive_cookies;
  for (const uint32_t owner : owners) {
    atom_cookies.push_back(AskAtom(RecordName(owner)));
    // Our mark on the window: a window of another client that came to have
    // the same number does not count.
    alive_cookies.push_back(AskProperty(ownership->owners_atom, owner));
  }
  std::vector<xcb_atom_t> atoms;
  std::vector<bool> alive;
  for (size_t i = 0; i < owners.size() && Server().connection != nullptr; ++i) {
    atoms.push_back(AtomOf(atom_cookies[i]));
    alive.push_back(!PropertyOf(alive_cookies[i]).empty());
  }
  if (Server().connection == nullptr) return;
  std::vector<xcb_get_property_cookie_t> record_cookies;
  for (const xcb_atom_t atom : atoms) record_cookies.push_back(AskProperty(atom));
  std::vector<uint32_t> taken;
  std::vector<xcb_keycode_t> freed;
  if (joining_as != 0) {
    Record predecessor;
    if (Decode(PropertyOf(AskProperty(joining_as)), predecessor)) Repair(predecessor, freed);
    if (Server().connection == nullptr) return;
    // From now on the record under this name is ours.
    ownership->record_atom = joining_as;
    ownership->record_unwritten = true;
  }
  std::vector<uint32_t> live_owners{ownership->window};
  ownership->others_hold_spare_keys = false;
  for (size_t i = 0; i < owners.size() && Server().connection != nullptr; ++i) {
    Record record;
    const bool known = Decode(PropertyOf(record_cookies[i]), record);
    if (alive[i]) {
      live_owners.push_back(owners[i]);
      ownership->others_hold_spare_keys = ownership->others_hold_spare_keys || !record.spare.empty();
      taken.insert(taken.end(), record.spare.begin(), record.spare.end());
    } else {
      if (known) Repair(record, freed);
      Queue(12);
      xcb.xcb_delete_property(Server().connection, Server().root, atoms[i]);
    }
  }
  if (Server().connection == nullptr) return;
  WriteProperty(ownership->owners_atom, XCB_ATOM_WINDOW, live_owners);

  if (wanted > 0) {
    std::vector<xcb_keycode_t> free_keys = freed;
    for (const xcb_keycode_t keycode : CurrentKeymap().spare) {
      const bool ours = OnlyOurSpareKeys(keycode, 1);
      const bool theirs = std::find(taken.begin(), taken.end(), keycode) != taken.end();
      if (!ours && !theirs && std::find(free_keys.begin(), free_keys.end(), keycode) == free_keys.end()) {
        free_keys.push_back(keycode);
      }
    }
    std::sort(free_keys.begin(), free_keys.end());
    // A text that needs more than the spare keys beside the keys that can be
    // lent: one remap serves more of it, and clients take in fewer.
    if (free_keys.size() < wanted) {
      for (const xcb_keycode_t keycode : LendableKeys(taken)) {
        if (std::find(free_keys.begin(), free_keys.end(), keycode) == free_keys.end()) free_keys.push_back(keycode);
      }
    }
    const size_t share = free_keys.size() - free_keys.size() / 4;
    adopt(std::vector<xcb_keycode_t>(free_keys.begin(), free_keys.begin() + std::min(wanted, share)));
    SyncRecord();
  }
  xcb.xcb_ungrab_server(Server().connection);
  Flush();
}

}  // namespace

bool JoinDisplay() {
  const XcbLibrary& xcb = Xcb();
  xcb_connection_t* c = Server().connection;
  ownership->window = xcb.xcb_generate_id(c);
  xcb.xcb_create_window(c, 0, ownership->window, Server().root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                        XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_intern_atom_cookie_t owners = AskAtom(kOwnersName);
  const xcb_intern_atom_cookie_t record = AskAtom(RecordName(ownership->window));
  ownership->owners_atom = AtomOf(owners);
  if (Server().connection == nullptr) return false;
  const xcb_atom_t joined_as = AtomOf(record);
  if (Server().connection == nullptr || ownership->owners_atom == 0 || joined_as == 0) {
    return false;
  }
  // Marks the window as ours for the liveness check of other processes.
  const uint32_t mark = ownership->window;
  Queue(28);
  xcb.xcb_change_property(c, XCB_PROP_MODE_REPLACE, ownership->window, ownership->owners_atom, XCB_ATOM_WINDOW, 32, 1,
                          &mark);
  Survey(0, nullptr, joined_as);
  return Server().connection != nullptr;
}

bool JoinedDisplay() { return ownership->window != 0; }

void SyncRecord() {
  if (ownership->record_atom == 0) return;
  const unsigned held = HeldNow().version;
  const unsigned spare = SpareKeysVersion();
  if (!ownership->record_unwritten && held == ownership->recorded_held && spare == ownership->recorded_spare) return;
  ownership->record_unwritten = false;
  ownership->recorded_held = held;
  ownership->recorded_spare = spare;
  std::vector<uint32_t> now = Encode();
  if (now == ownership->recorded) return;
  ownership->recorded = std::move(now);
  WriteProperty(ownership->record_atom, XCB_ATOM_CARDINAL, ownership->recorded);
}

void ClaimSpareKeys(size_t wanted, void (*adopt)(const std::vector<xcb_keycode_t>& claimed)) {
  if (ownership->window == 0 || wanted == 0) return;
  Survey(wanted, adopt);
}

bool OthersHoldSpareKeys() { return ownership->others_hold_spare_keys; }

void LeaveDisplay() {
  if (ownership->record_atom == 0) return;
  Queue(12);
  Xcb().xcb_delete_property(Server().connection, Server().root, ownership->record_atom);
  ownership->record_atom = 0;
}

}  // namespace korvel_x11
