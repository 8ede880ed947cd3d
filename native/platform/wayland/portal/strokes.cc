#include "platform/wayland/portal/strokes.h"

#include <unordered_map>

#include "platform/common/text.h"
#include "platform/linux/xkb.h"

namespace korvel_portal {
namespace {

using korvel_linux::kXkbEvdevOffset;
using korvel_linux::SharedXkbContext;
using korvel_linux::Xkb;
using korvel_linux::XkbKeymap;
using korvel_linux::XkbState;

// The keys that choose a level: Shift, AltGr (level 3) and level 5.
constexpr uint32_t kLevelKeysyms[] = {0xffe1, 0xfe03, 0xfe11};
// The keypad's keysyms (KP_Space to KP_Equal): a keypad key types its
// character only with Num Lock right, so it is the last choice.
constexpr uint32_t kFirstKeypadKeysym = 0xff80;
constexpr uint32_t kLastKeypadKeysym = 0xffbd;

struct Table {
  unsigned version = 0;
  std::unordered_map<uint32_t, Stroke> strokes;  // by code point
};

Table table;

// The keys of `keymap` whose first level is one of the level keys.
std::vector<uint32_t> LevelKeys(XkbKeymap* keymap, uint32_t group) {
  const korvel_linux::XkbLibrary& xkb = Xkb();
  std::vector<uint32_t> keys;
  XkbState* state = xkb.xkb_state_new(keymap);
  if (state == nullptr) return keys;
  xkb.xkb_state_update_mask(state, 0, 0, 0, 0, 0, group);
  for (uint32_t wanted : kLevelKeysyms) {
    for (uint32_t key = xkb.xkb_keymap_min_keycode(keymap); key <= xkb.xkb_keymap_max_keycode(keymap); ++key) {
      if (key >= kXkbEvdevOffset && xkb.xkb_state_key_get_one_sym(state, key) == wanted) {
        keys.push_back(key);
        break;
      }
    }
  }
  xkb.xkb_state_unref(state);
  return keys;
}

// The modifiers that holding `keys` sets.
uint32_t ModifiersOf(XkbKeymap* keymap, const std::vector<uint32_t>& keys) {
  const korvel_linux::XkbLibrary& xkb = Xkb();
  XkbState* state = xkb.xkb_state_new(keymap);
  if (state == nullptr) return 0;
  for (uint32_t key : keys) xkb.xkb_state_update_key(state, key, korvel_linux::kXkbKeyDown);
  const uint32_t modifiers = xkb.xkb_state_serialize_mods(state, korvel_linux::kXkbModsDepressed);
  xkb.xkb_state_unref(state);
  return modifiers;
}

bool OnKeypad(uint32_t keysym) { return keysym >= kFirstKeypadKeysym && keysym <= kLastKeypadKeysym; }

// Every character the keymap types, each with the fewest level keys (and
// then the lowest keycode) that type it, off the keypad where it can be.
void Fill(XkbKeymap* keymap, const EisKeymap& keyboard) {
  std::unordered_map<uint32_t, Stroke> keypad;
  const korvel_linux::XkbLibrary& xkb = Xkb();
  const std::vector<uint32_t> level_keys = LevelKeys(keymap, keyboard.group);
  const uint32_t combinations = 1u << level_keys.size();
  for (uint32_t count = 0; count <= level_keys.size(); ++count) {
    for (uint32_t combination = 0; combination < combinations; ++combination) {
      if (static_cast<uint32_t>(__builtin_popcount(combination)) != count) continue;
      std::vector<uint32_t> held;
      for (size_t i = 0; i < level_keys.size(); ++i) {
        if ((combination & (1u << i)) != 0) held.push_back(level_keys[i]);
      }
      XkbState* state = xkb.xkb_state_new(keymap);
      if (state == nullptr) return;
      xkb.xkb_state_update_mask(state, ModifiersOf(keymap, held), 0, keyboard.locked, 0, 0, keyboard.group);
      for (uint32_t key = xkb.xkb_keymap_min_keycode(keymap); key <= xkb.xkb_keymap_max_keycode(keymap); ++key) {
        const uint32_t keysym = key >= kXkbEvdevOffset ? xkb.xkb_state_key_get_one_sym(state, key) : 0;
        const uint32_t code_point = keysym != 0 ? xkb.xkb_keysym_to_utf32(keysym) : 0;
        auto& strokes = OnKeypad(keysym) ? keypad : table.strokes;
        if (code_point == 0 || strokes.count(code_point) != 0) continue;
        Stroke stroke;
        stroke.key = key - kXkbEvdevOffset;
        for (uint32_t level_key : held) stroke.modifiers.push_back(level_key - kXkbEvdevOffset);
        strokes.emplace(code_point, std::move(stroke));
      }
      xkb.xkb_state_unref(state);
    }
  }
  table.strokes.insert(keypad.begin(), keypad.end());
}

void Refresh(const EisKeymap& keyboard) {
  if (table.version == keyboard.version) return;
  table = Table{};
  table.version = keyboard.version;
  if (keyboard.keymap.empty() || SharedXkbContext() == nullptr) return;
  XkbKeymap* keymap = Xkb().xkb_keymap_new_from_string(SharedXkbContext(), keyboard.keymap.c_str(),
                                                       korvel_linux::kXkbKeymapTextFormat, 0);
  if (keymap == nullptr) return;
  Fill(keymap, keyboard);
  Xkb().xkb_keymap_unref(keymap);
}

}  // namespace

bool StrokeFor(const EisKeymap& keyboard, uint32_t code_point, Stroke& stroke) {
  Refresh(keyboard);
  // Return types a carriage return; Tab a tab.
  const auto found = table.strokes.find(korvel_platform::IsLineEnd(code_point) ? '\r' : code_point);
  if (found == table.strokes.end()) return false;
  stroke = found->second;
  return true;
}

}  // namespace korvel_portal
