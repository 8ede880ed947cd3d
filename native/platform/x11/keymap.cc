#include "keymap.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "connection.h"

namespace korvel_x11 {
namespace {

struct MacKey {
  uint16_t mac_code;
  const char* xkb_name;  // the physical key, whatever the layout prints on it
  uint32_t keysym;       // used when the server names no such key
};

constexpr MacKey kMacKeys[] = {
    {0, "AC01", 'a'},      {1, "AC02", 's'},      {2, "AC03", 'd'},      {3, "AC04", 'f'},      {4, "AC06", 'h'},
    {5, "AC05", 'g'},      {6, "AB01", 'z'},      {7, "AB02", 'x'},      {8, "AB03", 'c'},      {9, "AB04", 'v'},
    {11, "AB05", 'b'},     {12, "AD01", 'q'},     {13, "AD02", 'w'},     {14, "AD03", 'e'},     {15, "AD04", 'r'},
    {16, "AD06", 'y'},     {17, "AD05", 't'},     {18, "AE01", '1'},     {19, "AE02", '2'},     {20, "AE03", '3'},
    {21, "AE04", '4'},     {22, "AE06", '6'},     {23, "AE05", '5'},     {25, "AE09", '9'},     {26, "AE07", '7'},
    {28, "AE08", '8'},     {29, "AE10", '0'},     {31, "AD09", 'o'},     {32, "AD07", 'u'},     {34, "AD08", 'i'},
    {35, "AD10", 'p'},     {37, "AC09", 'l'},     {38, "AC07", 'j'},     {40, "AC08", 'k'},     {45, "AB06", 'n'},
    {46, "AB07", 'm'},     {36, "RTRN", 0xff0d},  {48, "TAB", 0xff09},   {51, "BKSP", 0xff08},  {53, "ESC", 0xff1b},
    {117, "DELE", 0xffff}, {115, "HOME", 0xff50}, {119, "END", 0xff57},  {116, "PGUP", 0xff55}, {121, "PGDN", 0xff56},
    {123, "LEFT", 0xff51}, {124, "RGHT", 0xff53}, {125, "DOWN", 0xff54}, {126, "UP", 0xff52},
};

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
  // Physical keys by name first; modifiers by the keysym they must carry.
  for (const MacKey& key : kMacKeys) {
    const xcb_keycode_t named = Named(names, key.xkb_name);
    keymap.by_mac_code[key.mac_code] = named != 0 ? named : FindKeysym(mapping, key.keysym);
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
        if (keysym != 0) keymap.layout[group].emplace(keysym, KeyPlace{keycode, shifted});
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
  return keymap;
}

namespace {

Keymap current;
bool stale = true;

}  // namespace

const Keymap& CurrentKeymap() { return current; }
bool KeymapStale() { return stale; }

void SetCurrentKeymap(Keymap keymap) {
  current = std::move(keymap);
  stale = false;
}

void KeymapChanged() { stale = true; }

void ForgetKeymap() {
  current = Keymap();
  stale = true;
}

}  // namespace korvel_x11
