#include "platform/linux/xkb.h"

#include <string_view>

#include "key_table.h"
#include "platform/linux/library.h"

namespace korvel_linux {

const XkbLibrary& Xkb() {
  static const XkbLibrary library = KORVEL_LOAD_LIBRARY(XkbLibrary, "libxkbcommon.so.0", KORVEL_XKB_CALLS);
  return library;
}

XkbContext* SharedXkbContext() {
  static XkbContext* const context = Xkb().complete ? Xkb().xkb_context_new(0) : nullptr;
  return context;
}

namespace {

// Keys every keyboard has, each with the one symbol no layout moves.
constexpr std::string_view kEveryKeyboardKeys[] = {
    "Enter", "Escape", "Backspace", "Tab",    "ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", "Home",
    "End",   "PageUp", "PageDown",  "Delete", "Insert",    "F1",      "F2",         "F3",        "F4",
    "F5",    "F6",     "F7",        "F8",     "F9",        "F10",     "F11",        "F12"};

}  // namespace

bool IsCasePair(uint32_t first, uint32_t second) {
  return Xkb().complete && first != second && Xkb().xkb_keysym_to_upper(first) == second;
}

bool IsOwnCapital(uint32_t keysym) { return Xkb().complete && Xkb().xkb_keysym_to_upper(keysym) == keysym; }

bool IsKeyboardLayout(const std::string& keymap) {
  const XkbLibrary& xkb = Xkb();
  if (SharedXkbContext() == nullptr) return false;
  XkbKeymap* compiled = xkb.xkb_keymap_new_from_string(SharedXkbContext(), keymap.c_str(), kXkbKeymapTextFormat, 0);
  if (compiled == nullptr) return false;
  XkbState* state = xkb.xkb_state_new(compiled);
  size_t found = 0;
  size_t checked = 0;
  for (const korvel_keys::Key& key : korvel_keys::kKeys) {
    bool listed = false;
    for (const std::string_view code : kEveryKeyboardKeys) listed = listed || code == key.code;
    if (!listed) continue;
    ++checked;
    if (state != nullptr && xkb.xkb_state_key_get_one_sym(state, key.evdev + kXkbEvdevOffset) == key.keysym) ++found;
  }
  if (state != nullptr) xkb.xkb_state_unref(state);
  xkb.xkb_keymap_unref(compiled);
  // A remapped key or two (Caps Lock as Escape) still leaves a keyboard.
  return checked > 0 && found * 4 >= checked * 3;
}

}  // namespace korvel_linux
