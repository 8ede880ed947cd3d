#include "platform/x11/keys.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/common/held.h"
#include "platform/common/text.h"
#include "platform/linux/xkb.h"
#include "platform/x11/connection.h"
#include "platform/x11/input.h"
#include "platform/x11/keyboard_state.h"
#include "platform/x11/keymap.h"
#include "platform/x11/per_connection.h"
#include "platform/x11/spare_keys.h"

namespace korvel_x11 {
namespace {

using korvel_platform::IsLineEnd;

// Taps `keycode`, with Shift when `shifted`.
void TapOnLevel(xcb_keycode_t keycode, bool shifted) {
  const xcb_keycode_t shift = CurrentKeymap().modifiers[kShift];
  if (shifted) FakeKey(shift, true);
  Tap(keycode);
  if (shifted) FakeKey(shift, false);
}

// With `caps_on`, Caps Lock swaps the levels of the keys it acts on, and
// Shift gives the other one back, as for a person typing with it on.
void TypeOnLayout(uint32_t code_point, size_t group, bool caps_on) {
  const Keymap& keymap = CurrentKeymap();
  if (IsLineEnd(code_point)) return Tap(keymap.return_key);
  if (code_point == '\t') return Tap(keymap.tab_key);
  const KeyPlace& place = keymap.layout[group].at(KeysymFor(code_point));
  TapOnLevel(place.keycode, place.shifted != (caps_on && place.caps_swaps));
}

// The keymap as the server has it now; false once the connection is gone.
bool KeymapCurrent() {
  if (KeymapStale()) ReloadKeymap();
  return Server().connection != nullptr;
}

// What each character needs a spare key for; 0 where the layout of `group`
// types it.
std::vector<uint32_t> SpareKeysyms(const std::vector<uint32_t>& code_points, size_t group) {
  std::vector<uint32_t> spare_keysyms(code_points.size());
  const auto& layout = CurrentKeymap().layout[group];
  for (size_t i = 0; i < code_points.size(); ++i) {
    const uint32_t code_point = code_points[i];
    if (IsLineEnd(code_point) || code_point == '\t') continue;
    const uint32_t keysym = KeysymFor(code_point);
    if (layout.find(keysym) == layout.end()) spare_keysyms[i] = keysym;
  }
  return spare_keysyms;
}

// Every character comes out right with Caps Lock on: each is on a key whose
// levels the lock swaps, or is its own capital.
bool TypableThroughCaps(const std::vector<uint32_t>& code_points, const std::vector<uint32_t>& spare_keysyms,
                        size_t group) {
  const auto& layout = CurrentKeymap().layout[group];
  for (size_t i = 0; i < code_points.size(); ++i) {
    if (IsLineEnd(code_points[i]) || code_points[i] == '\t') continue;
    const uint32_t keysym = spare_keysyms[i] != 0 ? spare_keysyms[i] : KeysymFor(code_points[i]);
    if (korvel_linux::IsOwnCapital(keysym)) continue;
    if (spare_keysyms[i] != 0 || !layout.at(keysym).caps_swaps) return false;
  }
  return true;
}

// The letters of the alphabet a character belongs to, where it is one a
// person may type letter by letter on a layout that lacks it: Latin-1's
// accented letters, Greek, Cyrillic. Empty for any other character.
std::vector<uint32_t> AlphabetOf(uint32_t code_point) {
  struct Range {
    uint32_t first, last;
  };
  static constexpr Range kAlphabets[][3] = {
      {{0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0xFF}},        // Latin-1's letters
      {{0x386, 0x386}, {0x388, 0x3A1}, {0x3A3, 0x3CE}},  // Greek
      {{0x401, 0x401}, {0x410, 0x44F}, {0x451, 0x451}},  // Cyrillic
  };
  for (const auto& alphabet : kAlphabets) {
    const bool in = std::any_of(std::begin(alphabet), std::end(alphabet),
                                [code_point](const Range& r) { return code_point >= r.first && code_point <= r.last; });
    if (!in) continue;
    std::vector<uint32_t> letters;
    for (const Range& range : alphabet) {
      for (uint32_t letter = range.first; letter <= range.last; ++letter) letters.push_back(letter);
    }
    return letters;
  }
  return {};
}

// After a short text's own characters (what a person types, a character or
// a word a command): the rest of the alphabets it uses that the layout
// lacks, so that one wait for a new mapping serves a person typing the
// whole alphabet. A longer text (pasted) maps only what it has.
std::vector<uint32_t> NeighbourKeysyms(const std::vector<uint32_t>& code_points, size_t group) {
  constexpr size_t kTypedByAPerson = 8;
  if (code_points.size() > kTypedByAPerson) return {};
  const auto& layout = CurrentKeymap().layout[group];
  std::vector<uint32_t> alphabet_of_text;
  std::vector<uint32_t> neighbours;
  for (const uint32_t code_point : code_points) {
    if (std::find(alphabet_of_text.begin(), alphabet_of_text.end(), code_point) != alphabet_of_text.end()) continue;
    for (const uint32_t letter : AlphabetOf(code_point)) {
      alphabet_of_text.push_back(letter);
      const uint32_t keysym = KeysymFor(letter);
      if (layout.find(keysym) == layout.end()) neighbours.push_back(keysym);
    }
  }
  return neighbours;
}

// The text being typed, as KeysForText saw it whole (what each character
// needs a spare key for, then its alphabets' other letters), and how much of
// it its pieces have typed: each piece maps keys looking ahead over the whole
// rest, so that a key is not given to a character of this piece while a
// later piece still needs it.
struct Text {
  std::vector<uint32_t> keysyms;
  size_t length = 0;
  size_t typed = 0;
};
PerConnection<Text> text;

void StartText(std::vector<uint32_t> spare_keysyms, const std::vector<uint32_t>& code_points, size_t group) {
  text->length = spare_keysyms.size();
  text->typed = 0;
  text->keysyms = std::move(spare_keysyms);
  for (const uint32_t keysym : NeighbourKeysyms(code_points, group)) text->keysyms.push_back(keysym);
}

// What the piece is to look ahead over, from its first character on: the
// rest of the text at hand, or the piece alone where it does not continue
// that text.
struct Ahead {
  std::vector<uint32_t> keysyms;
  size_t text_end;  // where the text's own characters end in `keysyms`
};

Ahead RestOfText(const std::vector<uint32_t>& piece, const std::vector<uint32_t>& code_points, size_t group) {
  const bool continues = text->typed + piece.size() <= text->length &&
                         std::equal(piece.begin(), piece.end(), text->keysyms.begin() + text->typed);
  if (!continues) StartText(piece, code_points, group);
  Ahead ahead{std::vector<uint32_t>(text->keysyms.begin() + text->typed, text->keysyms.end()),
              text->length - text->typed};
  text->typed += piece.size();
  return ahead;
}

size_t FirstSpare(const std::vector<uint32_t>& spare_keysyms) {
  return static_cast<size_t>(
      std::find_if(spare_keysyms.begin(), spare_keysyms.end(), [](uint32_t keysym) { return keysym != 0; }) -
      spare_keysyms.begin());
}

}  // namespace

bool KeysForText(const std::vector<uint32_t>& code_points) {
  if (!KeymapCurrent()) return false;
  const size_t group = KeyboardNow().group;
  const std::vector<uint32_t> spare_keysyms = SpareKeysyms(code_points, group);
  StartText(spare_keysyms, code_points, group);
  const size_t first_spare = FirstSpare(spare_keysyms);
  // Mapping the first maps the rest with it, as many as there are keys.
  return first_spare == spare_keysyms.size() || SpareKeyFor(text->keysyms, first_spare, text->length) != nullptr;
}

void TypeText(const std::vector<uint32_t>& code_points) {
  if (!KeymapCurrent()) return;
  HoldModifiers(0);
  const size_t group = KeyboardNow().group;
  const std::vector<uint32_t> spare_keysyms = SpareKeysyms(code_points, group);
  const Ahead rest = RestOfText(spare_keysyms, code_points, group);
  // Caps Lock stays as the person has it where every character comes out
  // right through it, so that nothing is left to put right if we are
  // killed mid-text; otherwise (a lower-case letter on a key the lock does
  // not swap, or no libxkbcommon to tell) it is lifted for the text and
  // locked again after.
  const bool caps_on = KeyboardNow().caps_locked && TypableThroughCaps(code_points, spare_keysyms, group);
  if (!caps_on) UnlockCapsForText();
  // The keys a text needs are mapped before its first character goes out:
  // a client that reads its keymap only when it handles its first key
  // press then reads them with it, instead of racing our mapping.
  // That first key is the one its character is typed on (asking again would
  // wait for a key a second time where none is free).
  const size_t first_spare = FirstSpare(spare_keysyms);
  SpareKey* const first_key =
      first_spare < spare_keysyms.size() ? SpareKeyFor(rest.keysyms, first_spare, rest.text_end) : nullptr;
  for (size_t i = 0; i < code_points.size() && Server().connection != nullptr; ++i) {
    if (spare_keysyms[i] == 0) {
      TypeOnLayout(code_points[i], group, caps_on);
    } else if (SpareKey* key = i == first_spare ? first_key : SpareKeyFor(rest.keysyms, i, rest.text_end)) {
      TapOnLevel(key->keycode, (key->level == 1) != (caps_on && CapsSwaps(*key)));
      NotePress(*key);
    }
  }
  GiveCapsBack();
}

void ReloadKeymap() {
  std::vector<xcb_keycode_t> ours;
  for (const SpareKey& key : OurSpareKeys()) {
    if (key.level == 0) ours.push_back(key.keycode);
  }
  Keymap loaded = LoadKeymap(Server().xkb, ours);
  if (Server().connection == nullptr) return;
  SetCurrentKeymap(std::move(loaded));
  KeepSpareKeys();
}

void PressKey(uint16_t mac_code, bool down, CGEventFlags flags) {
  if (!KeymapCurrent()) return;
  const Keymap& keymap = CurrentKeymap();
  const xcb_keycode_t keycode = mac_code < keymap.by_mac_code.size() ? keymap.by_mac_code[mac_code] : 0;
  korvel_platform::PressAmidModifiers(down, flags, HoldModifiers,
                                      [keycode](bool key_down) { FakeKey(keycode, key_down); });
}

}  // namespace korvel_x11
