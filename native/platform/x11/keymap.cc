#include "platform/x11/keymap.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "key_table.h"
#include "platform/linux/xkb.h"
#include "platform/x11/connection.h"
#include "platform/x11/per_connection.h"

namespace korvel_x11 {
namespace {

struct ModifierKey {
  Modifier modifier;
  const char* xkb_name;
  uint32_t keysym;
};

constexpr ModifierKey kModifierKeys[] = {
    {kShift, "LFSH", 0xffe1},
    {kControl, "LCTL", 0xffe3},
    {kAlt, "LALT", 0xffe9},
    {kSuper, "LWIN", 0xffeb},
};

struct Names {
  std::unordered_map<std::string, xcb_keycode_t> keycodes;
};

// XKB's four-letter names of the physical keys.
Names ReadNames() {
  xcb_connection_t* connection = Server().connection;
  const XcbLibrary& xcb = Xcb();
  Names names;
  auto* reply = static_cast<xcb_xkb_get_names_reply_t*>(
      Await(xcb.xcb_xkb_get_names(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_KEY_NAMES)));
  if (reply == nullptr) return names;
  if (reply->which == XCB_XKB_NAME_DETAIL_KEY_NAMES && reply->length * 4 >= reply->nKeys * sizeof(xcb_xkb_key_name_t)) {
    // With only the key names asked for, they are the whole value list.
    const auto* list = reinterpret_cast<const xcb_xkb_key_name_t*>(reply + 1);
    for (int i = 0; i < reply->nKeys; ++i) {
      const std::string name(list[i].name, strnlen(list[i].name, 4));
      if (!name.empty()) {
        names.keycodes.emplace(name, static_cast<xcb_keycode_t>(reply->firstKey + i));
      }
    }
  }
  std::free(reply);
  return names;
}

struct Mapping {
  xcb_keycode_t first = 0;
  int per_keycode = 0;
  std::vector<uint32_t> keysyms;

  uint32_t At(xcb_keycode_t keycode, int column) const {
    if (column >= per_keycode) return 0;
    const size_t index = Index(keycode, column);
    return index < keysyms.size() ? keysyms[index] : 0;
  }
  // Leaves the keycode without symbols, as far as this mapping tells.
  void Clear(xcb_keycode_t keycode) {
    for (int column = 0; column < per_keycode; ++column) {
      const size_t index = Index(keycode, column);
      if (index < keysyms.size()) keysyms[index] = 0;
    }
  }
  int Count() const { return per_keycode == 0 ? 0 : static_cast<int>(keysyms.size()) / per_keycode; }
  // The server has this keycode.
  bool Holds(int keycode) const { return keycode >= first && keycode < first + Count(); }

 private:
  size_t Index(xcb_keycode_t keycode, int column) const { return (keycode - first) * per_keycode + column; }
};

Mapping ReadMapping() {
  xcb_connection_t* connection = Server().connection;
  const XcbLibrary& xcb = Xcb();
  const xcb_setup_t* setup = xcb.xcb_get_setup(connection);
  Mapping mapping;
  mapping.first = setup->min_keycode;
  const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
  auto* reply = static_cast<xcb_get_keyboard_mapping_reply_t*>(
      Await(xcb.xcb_get_keyboard_mapping(connection, setup->min_keycode, count)));
  if (reply == nullptr) return mapping;
  mapping.per_keycode = reply->keysyms_per_keycode;
  const xcb_keysym_t* keysyms = xcb.xcb_get_keyboard_mapping_keysyms(reply);
  mapping.keysyms.assign(keysyms, keysyms + reply->length);
  std::free(reply);
  return mapping;
}

xcb_keycode_t FindKeysym(const Mapping& mapping, uint32_t keysym) {
  for (int i = 0; i < mapping.Count(); ++i) {
    const auto keycode = static_cast<xcb_keycode_t>(mapping.first + i);
    for (int column = 0; column < mapping.per_keycode; ++column) {
      if (mapping.At(keycode, column) == keysym) return keycode;
    }
  }
  return 0;
}

// Multimedia keys and the function keys past F12: keys a person rarely
// presses, with nothing of the layout's typing or locking on them.
bool IsLendable(uint32_t keysym) {
  constexpr uint32_t kFirstVendorKeysym = 0x1008ff00, kLastVendorKeysym = 0x1008ffff;  // XF86
  constexpr uint32_t kF13 = 0xffca, kF35 = 0xffe0;
  return (keysym >= kFirstVendorKeysym && keysym <= kLastVendorKeysym) || (keysym >= kF13 && keysym <= kF35);
}

// Keys a client acts on by the physical key, whatever symbol it carries:
// Chromium copies, pastes, navigates or searches on these (by their evdev
// codes: Stop to Help, Bookmarks, Back, Forward, HomePage, Refresh,
// Search), and a character lent to one would never be typed.
bool ActsByItsCode(xcb_keycode_t keycode) {
  constexpr unsigned kEvdevOffset = 8;
  const unsigned code = keycode - kEvdevOffset;
  constexpr unsigned kStop = 128, kHelp = 138, kBookmarks = 156, kBack = 158, kForward = 159, kHomePage = 172,
                     kRefresh = 173, kSearch = 217;
  return (code >= kStop && code <= kHelp) || code == kBookmarks || code == kBack || code == kForward ||
         code == kHomePage || code == kRefresh || code == kSearch;
}

xcb_keycode_t Named(const Names& names, const char* xkb_name) {
  const auto named = names.keycodes.find(xkb_name);
  return named != names.keycodes.end() ? named->second : 0;
}

}  // namespace

Keymap LoadKeymap(bool with_xkb, const std::vector<xcb_keycode_t>& ours) {
  const Names names = with_xkb ? ReadNames() : Names();
  // A server that did not answer has been let go.
  if (Server().connection == nullptr) return Keymap();
  Mapping mapping = ReadMapping();
  Keymap keymap;
  for (int i = 0; i < mapping.Count(); ++i) {
    const auto keycode = static_cast<xcb_keycode_t>(mapping.first + i);
    keymap.level_keysyms[keycode] = {mapping.At(keycode, 0), mapping.At(keycode, 1)};
  }
  for (const xcb_keycode_t keycode : ours) mapping.Clear(keycode);
  // Physical keys by name first, then by what a US layout gives them;
  // keys beyond the 50 named ones last by their evdev code, as a server
  // with evdev keycodes has them.
  for (const korvel_keys::Key& key : korvel_keys::kKeys) {
    xcb_keycode_t keycode = Named(names, key.xkb);
    if (keycode == 0 && key.keysym != 0) keycode = FindKeysym(mapping, key.keysym);
    if (keycode == 0 && key.name == nullptr && key.evdev + 8 <= 255 && mapping.Holds(key.evdev + 8)) {
      keycode = static_cast<xcb_keycode_t>(key.evdev + 8);
    }
    keymap.by_mac_code[key.mac] = keycode;
  }
  for (const ModifierKey& key : kModifierKeys) {
    const xcb_keycode_t found = FindKeysym(mapping, key.keysym);
    keymap.modifiers[key.modifier] = found != 0 ? found : Named(names, key.xkb_name);
  }
  keymap.return_key = keymap.by_mac_code[36];
  keymap.tab_key = keymap.by_mac_code[48];

  for (size_t group = 0; group < keymap.layout.size(); ++group) {
    // Unshifted places win over shifted ones, lower keycodes over higher.
    for (const bool shifted : {false, true}) {
      const int column = static_cast<int>(group * 2) + (shifted ? 1 : 0);
      for (int i = 0; i < mapping.Count(); ++i) {
        const auto keycode = static_cast<xcb_keycode_t>(mapping.first + i);
        const uint32_t keysym = mapping.At(keycode, column);
        const bool caps_swaps =
            korvel_linux::IsCasePair(mapping.At(keycode, column & ~1), mapping.At(keycode, column | 1));
        if (keysym != 0) keymap.layout[group].emplace(keysym, KeyPlace{keycode, shifted, caps_swaps});
      }
    }
  }
  for (int i = 0; i < mapping.Count(); ++i) {
    const auto keycode = static_cast<xcb_keycode_t>(mapping.first + i);
    bool empty = true;
    for (int column = 0; column < mapping.per_keycode; ++column) {
      empty = empty && mapping.At(keycode, column) == 0;
    }
    if (empty) keymap.spare.push_back(keycode);
  }
  std::vector<bool> needed(256, false);
  for (const xcb_keycode_t keycode : keymap.by_mac_code) needed[keycode] = true;
  for (const xcb_keycode_t keycode : keymap.modifiers) needed[keycode] = true;
  for (int i = 0; i < mapping.Count(); ++i) {
    const auto keycode = static_cast<xcb_keycode_t>(mapping.first + i);
    uint32_t only = 0;
    bool one = true;
    for (int column = 0; column < mapping.per_keycode; ++column) {
      const uint32_t keysym = mapping.At(keycode, column);
      if (keysym == 0 || keysym == only) continue;
      one = one && only == 0;
      only = keysym;
    }
    if (one && IsLendable(only) && !needed[keycode] && !ActsByItsCode(keycode)) {
      keymap.lendable.push_back({keycode, only});
    }
  }
  return keymap;
}

namespace {

struct Read {
  Keymap current;
  bool stale = true;
};
PerConnection<Read> loaded;

}  // namespace

const Keymap& CurrentKeymap() { return loaded->current; }

bool KeycodeCarriesOnly(xcb_keycode_t keycode, uint32_t unshifted, uint32_t shifted) {
  const XcbLibrary& xcb = Xcb();
  const xcb_setup_t* setup = xcb.xcb_get_setup(Server().connection);
  if (keycode < setup->min_keycode || keycode > setup->max_keycode) return false;
  auto* reply = static_cast<xcb_get_keyboard_mapping_reply_t*>(
      Await(xcb.xcb_get_keyboard_mapping(Server().connection, keycode, 1)));
  if (reply == nullptr) return false;
  const xcb_keysym_t* keysyms = xcb.xcb_get_keyboard_mapping_keysyms(reply);
  // The server shows what we mapped on the other group's levels too: the
  // first two are what tells.
  const bool same = reply->length >= 2 && keysyms[0] == unshifted && keysyms[1] == shifted;
  std::free(reply);
  return same;
}
bool KeymapStale() { return loaded->stale; }

void SetCurrentKeymap(Keymap keymap) {
  loaded->current = std::move(keymap);
  loaded->stale = false;
}

void KeymapChanged() { loaded->stale = true; }

}  // namespace korvel_x11
