// The one key table: every physical key the module can press, a row each,
// read by the handlers and by every backend alike. A key is added in one
// line here, and in the KeyCode type of index.d.ts and the README's key
// list for its users. Physical means physical: on a German layout "KeyZ"
// is the key labelled Y, on every system.
#ifndef KORVEL_KEY_TABLE_H_
#define KORVEL_KEY_TABLE_H_

#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvel_keys {

struct Key {
  const char* code;   // its UI Events KeyboardEvent.code
  const char* name;   // its name for the "key" command, if it has one
  const char* alias;  // a second such name
  // The virtual key code its events carry: the Mac's own where the Mac has
  // the key, else one past the Mac's codes (0x80 and up), which only our
  // own platform layers know.
  uint16_t mac;
  // Whether the module presses it on a Mac. Caps Lock is not: a Mac keeps
  // the lock itself, and a posted key 57 neither toggles it nor reads as a
  // Mac keyboard's Caps Lock (a flags change of the lock bit).
  bool on_mac;
  // The flags a Mac keyboard gives the key's events (Fn, NumericPad).
  uint64_t mac_flags;
  // For a modifier key: the event flag it holds, and the device bit a Mac
  // keyboard sets beside it while this side's key is down (left and right
  // apart, in the low 16 bits of the flags).
  uint64_t modifier;
  uint64_t mac_device;
  uint16_t evdev;    // Linux input code; X11 keycodes are these plus 8
  const char* xkb;   // XKB's name of the physical key
  uint32_t keysym;   // what a US layout gives it, for servers without names
  uint8_t scan;      // Windows set-1 scan code
  bool extended;     // with the E0 prefix
  uint8_t fixed_vk;  // Windows virtual key where no layout changes it, else 0
};

// One array for the whole program (inline): a row's address names its key
// in every file.
// clang-format off
inline constexpr Key kKeys[] = {
    {"KeyA", "a", nullptr, 0, true, 0x0, 0x0, 0x0, 30, "AC01", 0x61, 0x1e, false, 0x00},
    {"KeyB", "b", nullptr, 11, true, 0x0, 0x0, 0x0, 48, "AB05", 0x62, 0x30, false, 0x00},
    {"KeyC", "c", nullptr, 8, true, 0x0, 0x0, 0x0, 46, "AB03", 0x63, 0x2e, false, 0x00},
    {"KeyD", "d", nullptr, 2, true, 0x0, 0x0, 0x0, 32, "AC03", 0x64, 0x20, false, 0x00},
    {"KeyE", "e", nullptr, 14, true, 0x0, 0x0, 0x0, 18, "AD03", 0x65, 0x12, false, 0x00},
    {"KeyF", "f", nullptr, 3, true, 0x0, 0x0, 0x0, 33, "AC04", 0x66, 0x21, false, 0x00},
    {"KeyG", "g", nullptr, 5, true, 0x0, 0x0, 0x0, 34, "AC05", 0x67, 0x22, false, 0x00},
    {"KeyH", "h", nullptr, 4, true, 0x0, 0x0, 0x0, 35, "AC06", 0x68, 0x23, false, 0x00},
    {"KeyI", "i", nullptr, 34, true, 0x0, 0x0, 0x0, 23, "AD08", 0x69, 0x17, false, 0x00},
    {"KeyJ", "j", nullptr, 38, true, 0x0, 0x0, 0x0, 36, "AC07", 0x6a, 0x24, false, 0x00},
    {"KeyK", "k", nullptr, 40, true, 0x0, 0x0, 0x0, 37, "AC08", 0x6b, 0x25, false, 0x00},
    {"KeyL", "l", nullptr, 37, true, 0x0, 0x0, 0x0, 38, "AC09", 0x6c, 0x26, false, 0x00},
    {"KeyM", "m", nullptr, 46, true, 0x0, 0x0, 0x0, 50, "AB07", 0x6d, 0x32, false, 0x00},
    {"KeyN", "n", nullptr, 45, true, 0x0, 0x0, 0x0, 49, "AB06", 0x6e, 0x31, false, 0x00},
    {"KeyO", "o", nullptr, 31, true, 0x0, 0x0, 0x0, 24, "AD09", 0x6f, 0x18, false, 0x00},
    {"KeyP", "p", nullptr, 35, true, 0x0, 0x0, 0x0, 25, "AD10", 0x70, 0x19, false, 0x00},
    {"KeyQ", "q", nullptr, 12, true, 0x0, 0x0, 0x0, 16, "AD01", 0x71, 0x10, false, 0x00},
    {"KeyR", "r", nullptr, 15, true, 0x0, 0x0, 0x0, 19, "AD04", 0x72, 0x13, false, 0x00},
    {"KeyS", "s", nullptr, 1, true, 0x0, 0x0, 0x0, 31, "AC02", 0x73, 0x1f, false, 0x00},
    {"KeyT", "t", nullptr, 17, true, 0x0, 0x0, 0x0, 20, "AD05", 0x74, 0x14, false, 0x00},
    {"KeyU", "u", nullptr, 32, true, 0x0, 0x0, 0x0, 22, "AD07", 0x75, 0x16, false, 0x00},
    {"KeyV", "v", nullptr, 9, true, 0x0, 0x0, 0x0, 47, "AB04", 0x76, 0x2f, false, 0x00},
    {"KeyW", "w", nullptr, 13, true, 0x0, 0x0, 0x0, 17, "AD02", 0x77, 0x11, false, 0x00},
    {"KeyX", "x", nullptr, 7, true, 0x0, 0x0, 0x0, 45, "AB02", 0x78, 0x2d, false, 0x00},
    {"KeyY", "y", nullptr, 16, true, 0x0, 0x0, 0x0, 21, "AD06", 0x79, 0x15, false, 0x00},
    {"KeyZ", "z", nullptr, 6, true, 0x0, 0x0, 0x0, 44, "AB01", 0x7a, 0x2c, false, 0x00},
    {"Digit1", "1", nullptr, 18, true, 0x0, 0x0, 0x0, 2, "AE01", 0x31, 0x02, false, 0x00},
    {"Digit2", "2", nullptr, 19, true, 0x0, 0x0, 0x0, 3, "AE02", 0x32, 0x03, false, 0x00},
    {"Digit3", "3", nullptr, 20, true, 0x0, 0x0, 0x0, 4, "AE03", 0x33, 0x04, false, 0x00},
    {"Digit4", "4", nullptr, 21, true, 0x0, 0x0, 0x0, 5, "AE04", 0x34, 0x05, false, 0x00},
    {"Digit5", "5", nullptr, 23, true, 0x0, 0x0, 0x0, 6, "AE05", 0x35, 0x06, false, 0x00},
    {"Digit6", "6", nullptr, 22, true, 0x0, 0x0, 0x0, 7, "AE06", 0x36, 0x07, false, 0x00},
    {"Digit7", "7", nullptr, 26, true, 0x0, 0x0, 0x0, 8, "AE07", 0x37, 0x08, false, 0x00},
    {"Digit8", "8", nullptr, 28, true, 0x0, 0x0, 0x0, 9, "AE08", 0x38, 0x09, false, 0x00},
    {"Digit9", "9", nullptr, 25, true, 0x0, 0x0, 0x0, 10, "AE09", 0x39, 0x0a, false, 0x00},
    {"Digit0", "0", nullptr, 29, true, 0x0, 0x0, 0x0, 11, "AE10", 0x30, 0x0b, false, 0x00},
    {"Backquote", nullptr, nullptr, 50, true, 0x0, 0x0, 0x0, 41, "TLDE", 0x60, 0x29, false, 0x00},
    {"Minus", nullptr, nullptr, 27, true, 0x0, 0x0, 0x0, 12, "AE11", 0x2d, 0x0c, false, 0x00},
    {"Equal", nullptr, nullptr, 24, true, 0x0, 0x0, 0x0, 13, "AE12", 0x3d, 0x0d, false, 0x00},
    {"BracketLeft", nullptr, nullptr, 33, true, 0x0, 0x0, 0x0, 26, "AD11", 0x5b, 0x1a, false, 0x00},
    {"BracketRight", nullptr, nullptr, 30, true, 0x0, 0x0, 0x0, 27, "AD12", 0x5d, 0x1b, false, 0x00},
    {"Backslash", nullptr, nullptr, 42, true, 0x0, 0x0, 0x0, 43, "BKSL", 0x5c, 0x2b, false, 0x00},
    {"Semicolon", nullptr, nullptr, 41, true, 0x0, 0x0, 0x0, 39, "AC10", 0x3b, 0x27, false, 0x00},
    {"Quote", nullptr, nullptr, 39, true, 0x0, 0x0, 0x0, 40, "AC11", 0x27, 0x28, false, 0x00},
    {"Comma", nullptr, nullptr, 43, true, 0x0, 0x0, 0x0, 51, "AB08", 0x2c, 0x33, false, 0x00},
    {"Period", nullptr, nullptr, 47, true, 0x0, 0x0, 0x0, 52, "AB09", 0x2e, 0x34, false, 0x00},
    {"Slash", nullptr, nullptr, 44, true, 0x0, 0x0, 0x0, 53, "AB10", 0x2f, 0x35, false, 0x00},
    {"IntlBackslash", nullptr, nullptr, 10, true, 0x0, 0x0, 0x0, 86, "LSGT", 0x3c, 0x56, false, 0x00},
    {"IntlRo", nullptr, nullptr, 94, true, 0x0, 0x0, 0x0, 89, "AB11", 0x0, 0x73, false, 0x00},
    {"IntlYen", nullptr, nullptr, 93, true, 0x0, 0x0, 0x0, 124, "AE13", 0xa5, 0x7d, false, 0x00},
    {"Enter", "enter", nullptr, 36, true, 0x0, 0x0, 0x0, 28, "RTRN", 0xff0d, 0x1c, false, 0x0d},
    {"Tab", "tab", nullptr, 48, true, 0x0, 0x0, 0x0, 15, "TAB", 0xff09, 0x0f, false, 0x09},
    {"Space", nullptr, nullptr, 49, true, 0x0, 0x0, 0x0, 57, "SPCE", 0x20, 0x39, false, 0x20},
    {"Backspace", "backspace", nullptr, 51, true, 0x0, 0x0, 0x0, 14, "BKSP", 0xff08, 0x0e, false, 0x08},
    {"Escape", "escape", "back", 53, true, 0x0, 0x0, 0x0, 1, "ESC", 0xff1b, 0x01, false, 0x1b},
    {"CapsLock", nullptr, nullptr, 57, false, 0x0, 0x0, 0x0, 58, "CAPS", 0xffe5, 0x3a, false, 0x14},
    {"ShiftLeft", nullptr, nullptr, 56, true, 0x0, 0x20000, 0x2, 42, "LFSH", 0xffe1, 0x2a, false, 0xa0},
    {"ShiftRight", nullptr, nullptr, 60, true, 0x0, 0x20000, 0x4, 54, "RTSH", 0xffe2, 0x36, false, 0xa1},
    {"ControlLeft", nullptr, nullptr, 59, true, 0x0, 0x40000, 0x1, 29, "LCTL", 0xffe3, 0x1d, false, 0xa2},
    {"ControlRight", nullptr, nullptr, 62, true, 0x0, 0x40000, 0x2000, 97, "RCTL", 0xffe4, 0x1d, true, 0xa3},
    {"AltLeft", nullptr, nullptr, 58, true, 0x0, 0x80000, 0x20, 56, "LALT", 0xffe9, 0x38, false, 0xa4},
    {"AltRight", nullptr, nullptr, 61, true, 0x0, 0x80000, 0x40, 100, "RALT", 0xffea, 0x38, true, 0xa5},
    {"MetaLeft", nullptr, nullptr, 55, true, 0x0, 0x100000, 0x8, 125, "LWIN", 0xffeb, 0x5b, true, 0x5b},
    {"MetaRight", nullptr, nullptr, 54, true, 0x0, 0x100000, 0x10, 126, "RWIN", 0xffec, 0x5c, true, 0x5c},
    {"ContextMenu", nullptr, nullptr, 128, false, 0x0, 0x0, 0x0, 127, "COMP", 0xff67, 0x5d, true, 0x5d},
    {"Lang1", nullptr, nullptr, 104, true, 0x0, 0x0, 0x0, 122, "HNGL", 0xff31, 0x72, false, 0x15},
    {"Lang2", nullptr, nullptr, 102, true, 0x0, 0x0, 0x0, 123, "HJCV", 0xff34, 0x71, false, 0x19},
    {"Insert", nullptr, nullptr, 114, true, 0x800000, 0x0, 0x0, 110, "INS", 0xff63, 0x52, true, 0x2d},
    {"Delete", "delete", nullptr, 117, true, 0x800000, 0x0, 0x0, 111, "DELE", 0xffff, 0x53, true, 0x2e},
    {"Home", "home", nullptr, 115, true, 0x800000, 0x0, 0x0, 102, "HOME", 0xff50, 0x47, true, 0x24},
    {"End", "end", nullptr, 119, true, 0x800000, 0x0, 0x0, 107, "END", 0xff57, 0x4f, true, 0x23},
    {"PageUp", "pageup", nullptr, 116, true, 0x800000, 0x0, 0x0, 104, "PGUP", 0xff55, 0x49, true, 0x21},
    {"PageDown", "pagedown", nullptr, 121, true, 0x800000, 0x0, 0x0, 109, "PGDN", 0xff56, 0x51, true, 0x22},
    {"ArrowLeft", "left", nullptr, 123, true, 0xa00000, 0x0, 0x0, 105, "LEFT", 0xff51, 0x4b, true, 0x25},
    {"ArrowRight", "right", nullptr, 124, true, 0xa00000, 0x0, 0x0, 106, "RGHT", 0xff53, 0x4d, true, 0x27},
    {"ArrowDown", "down", nullptr, 125, true, 0xa00000, 0x0, 0x0, 108, "DOWN", 0xff54, 0x50, true, 0x28},
    {"ArrowUp", "up", nullptr, 126, true, 0xa00000, 0x0, 0x0, 103, "UP", 0xff52, 0x48, true, 0x26},
    {"NumLock", nullptr, nullptr, 71, true, 0x200000, 0x0, 0x0, 69, "NMLK", 0xff7f, 0x45, true, 0x90},
    {"Numpad0", nullptr, nullptr, 82, true, 0x200000, 0x0, 0x0, 82, "KP0", 0xffb0, 0x52, false, 0x60},
    {"Numpad1", nullptr, nullptr, 83, true, 0x200000, 0x0, 0x0, 79, "KP1", 0xffb1, 0x4f, false, 0x61},
    {"Numpad2", nullptr, nullptr, 84, true, 0x200000, 0x0, 0x0, 80, "KP2", 0xffb2, 0x50, false, 0x62},
    {"Numpad3", nullptr, nullptr, 85, true, 0x200000, 0x0, 0x0, 81, "KP3", 0xffb3, 0x51, false, 0x63},
    {"Numpad4", nullptr, nullptr, 86, true, 0x200000, 0x0, 0x0, 75, "KP4", 0xffb4, 0x4b, false, 0x64},
    {"Numpad5", nullptr, nullptr, 87, true, 0x200000, 0x0, 0x0, 76, "KP5", 0xffb5, 0x4c, false, 0x65},
    {"Numpad6", nullptr, nullptr, 88, true, 0x200000, 0x0, 0x0, 77, "KP6", 0xffb6, 0x4d, false, 0x66},
    {"Numpad7", nullptr, nullptr, 89, true, 0x200000, 0x0, 0x0, 71, "KP7", 0xffb7, 0x47, false, 0x67},
    {"Numpad8", nullptr, nullptr, 91, true, 0x200000, 0x0, 0x0, 72, "KP8", 0xffb8, 0x48, false, 0x68},
    {"Numpad9", nullptr, nullptr, 92, true, 0x200000, 0x0, 0x0, 73, "KP9", 0xffb9, 0x49, false, 0x69},
    {"NumpadAdd", nullptr, nullptr, 69, true, 0x200000, 0x0, 0x0, 78, "KPAD", 0xffab, 0x4e, false, 0x6b},
    {"NumpadComma", nullptr, nullptr, 95, true, 0x200000, 0x0, 0x0, 121, "KPCO", 0xffac, 0x7e, false, 0x6c},
    {"NumpadDecimal", nullptr, nullptr, 65, true, 0x200000, 0x0, 0x0, 83, "KPDL", 0xffae, 0x53, false, 0x6e},
    {"NumpadDivide", nullptr, nullptr, 75, true, 0x200000, 0x0, 0x0, 98, "KPDV", 0xffaf, 0x35, true, 0x6f},
    {"NumpadEnter", nullptr, nullptr, 76, true, 0x200000, 0x0, 0x0, 96, "KPEN", 0xff8d, 0x1c, true, 0x0d},
    {"NumpadEqual", nullptr, nullptr, 81, true, 0x200000, 0x0, 0x0, 117, "KPEQ", 0xffbd, 0x59, false, 0x00},
    {"NumpadMultiply", nullptr, nullptr, 67, true, 0x200000, 0x0, 0x0, 55, "KPMU", 0xffaa, 0x37, false, 0x6a},
    {"NumpadSubtract", nullptr, nullptr, 78, true, 0x200000, 0x0, 0x0, 74, "KPSU", 0xffad, 0x4a, false, 0x6d},
    {"F1", nullptr, nullptr, 122, true, 0x800000, 0x0, 0x0, 59, "FK01", 0xffbe, 0x3b, false, 0x70},
    {"F2", nullptr, nullptr, 120, true, 0x800000, 0x0, 0x0, 60, "FK02", 0xffbf, 0x3c, false, 0x71},
    {"F3", nullptr, nullptr, 99, true, 0x800000, 0x0, 0x0, 61, "FK03", 0xffc0, 0x3d, false, 0x72},
    {"F4", nullptr, nullptr, 118, true, 0x800000, 0x0, 0x0, 62, "FK04", 0xffc1, 0x3e, false, 0x73},
    {"F5", nullptr, nullptr, 96, true, 0x800000, 0x0, 0x0, 63, "FK05", 0xffc2, 0x3f, false, 0x74},
    {"F6", nullptr, nullptr, 97, true, 0x800000, 0x0, 0x0, 64, "FK06", 0xffc3, 0x40, false, 0x75},
    {"F7", nullptr, nullptr, 98, true, 0x800000, 0x0, 0x0, 65, "FK07", 0xffc4, 0x41, false, 0x76},
    {"F8", nullptr, nullptr, 100, true, 0x800000, 0x0, 0x0, 66, "FK08", 0xffc5, 0x42, false, 0x77},
    {"F9", nullptr, nullptr, 101, true, 0x800000, 0x0, 0x0, 67, "FK09", 0xffc6, 0x43, false, 0x78},
    {"F10", nullptr, nullptr, 109, true, 0x800000, 0x0, 0x0, 68, "FK10", 0xffc7, 0x44, false, 0x79},
    {"F11", nullptr, nullptr, 103, true, 0x800000, 0x0, 0x0, 87, "FK11", 0xffc8, 0x57, false, 0x7a},
    {"F12", nullptr, nullptr, 111, true, 0x800000, 0x0, 0x0, 88, "FK12", 0xffc9, 0x58, false, 0x7b},
    {"F13", nullptr, nullptr, 105, true, 0x800000, 0x0, 0x0, 183, "FK13", 0xffca, 0x64, false, 0x7c},
    {"F14", nullptr, nullptr, 107, true, 0x800000, 0x0, 0x0, 184, "FK14", 0xffcb, 0x65, false, 0x7d},
    {"F15", nullptr, nullptr, 113, true, 0x800000, 0x0, 0x0, 185, "FK15", 0xffcc, 0x66, false, 0x7e},
    {"F16", nullptr, nullptr, 106, true, 0x800000, 0x0, 0x0, 186, "FK16", 0xffcd, 0x67, false, 0x7f},
    {"F17", nullptr, nullptr, 64, true, 0x800000, 0x0, 0x0, 187, "FK17", 0xffce, 0x68, false, 0x80},
    {"F18", nullptr, nullptr, 79, true, 0x800000, 0x0, 0x0, 188, "FK18", 0xffcf, 0x69, false, 0x81},
    {"F19", nullptr, nullptr, 80, true, 0x800000, 0x0, 0x0, 189, "FK19", 0xffd0, 0x6a, false, 0x82},
    {"F20", nullptr, nullptr, 90, true, 0x800000, 0x0, 0x0, 190, "FK20", 0xffd1, 0x6b, false, 0x83},
    {"F21", nullptr, nullptr, 132, false, 0x0, 0x0, 0x0, 191, "FK21", 0xffd2, 0x6c, false, 0x84},
    {"F22", nullptr, nullptr, 133, false, 0x0, 0x0, 0x0, 192, "FK22", 0xffd3, 0x6d, false, 0x85},
    {"F23", nullptr, nullptr, 134, false, 0x0, 0x0, 0x0, 193, "FK23", 0xffd4, 0x6e, false, 0x86},
    {"F24", nullptr, nullptr, 135, false, 0x0, 0x0, 0x0, 194, "FK24", 0xffd5, 0x76, false, 0x87},
    {"PrintScreen", nullptr, nullptr, 129, false, 0x0, 0x0, 0x0, 99, "PRSC", 0xff61, 0x37, true, 0x2c},
    {"ScrollLock", nullptr, nullptr, 130, false, 0x0, 0x0, 0x0, 70, "SCLK", 0xff14, 0x46, false, 0x91},
    {"Pause", nullptr, nullptr, 131, false, 0x0, 0x0, 0x0, 119, "PAUS", 0xff13, 0x45, false, 0x13},
};
// clang-format on

// The first code past the Mac's own virtual key codes.
constexpr uint16_t kBeyondMacCodes = 0x80;
// Room for every code a row carries.
constexpr uint16_t kCodeCount = 0x100;

inline const Key* KeyByCode(std::string_view code) {
  for (const Key& key : kKeys) {
    if (code == key.code) return &key;
  }
  return nullptr;
}

inline const Key* KeyByName(std::string_view name) {
  for (const Key& key : kKeys) {
    if ((key.name != nullptr && name == key.name) || (key.alias != nullptr && name == key.alias)) return &key;
  }
  return nullptr;
}

// A key of the writing-system section: letters, digits, punctuation, the
// ISO and JIS extras. No client binds them to an action of their own.
inline bool IsWritingSystemKey(const Key& key) {
  const std::string_view code = key.code;
  constexpr std::string_view kPunctuation[] = {"Backquote", "Minus",         "Equal",  "BracketLeft", "BracketRight",
                                               "Backslash", "Semicolon",     "Quote",  "Comma",       "Period",
                                               "Slash",     "IntlBackslash", "IntlRo", "IntlYen"};
  if (code.substr(0, 3) == "Key" || code.substr(0, 5) == "Digit") return true;
  for (const std::string_view punctuation : kPunctuation) {
    if (code == punctuation) return true;
  }
  return false;
}

// Modifier keys and Caps Lock never repeat while held, on a Mac keyboard
// as on any other.
inline bool NeverRepeats(const Key& key) { return key.modifier != 0 || std::string_view(key.code) == "CapsLock"; }

inline const Key* KeyByMacCode(uint16_t mac) {
  for (const Key& key : kKeys) {
    if (key.mac == mac) return &key;
  }
  return nullptr;
}

}  // namespace korvel_keys

#endif  // KORVEL_KEY_TABLE_H_
