#include "platform/wayland/wlroots/keyboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "key_table.h"
#include "platform/common/held.h"
#include "platform/common/text.h"
#include "platform/linux/evdev_keys.h"
#include "platform/linux/keysyms.h"
#include "platform/linux/lagging_client.h"
#include "platform/wayland/wlroots/protocols.h"

namespace korvel_wlroots {
namespace {

using korvel_linux::kXkbEvdevOffset;
using korvel_linux::SharedXkbContext;
using korvel_linux::Xkb;
using korvel_platform::IsLineEnd;
using korvel_platform::Modifier;
using korvel_wayland::Send;
using korvel_wayland::Uint;

constexpr uint32_t kKeymapXkb = 1;
constexpr size_t kKeyBytes = 20;
constexpr size_t kModifiersBytes = 24;
constexpr size_t kKeymapBytes = 20;

// Our virtual keyboard and the keymap it has now: the person's (with the
// modifier state our presses make in it) or a text keymap.
struct VirtualKeyboard {
  Proxy* keyboard = nullptr;
  enum class Uploaded { kNothing, kPersonKeymap, kTextKeymap } uploaded = Uploaded::kNothing;
  std::string uploaded_keymap;
  // The characters of the text keymap: slot 2k is the first level of the
  // k-th text keycode, 2k + 1 its Shift level; 0 where empty. It is kept,
  // and grown while there is room, so that texts of characters it already
  // has upload nothing: every keymap we upload is compiled by the
  // compositor and by every focused client, and sent back to us.
  std::vector<uint32_t> text_keysyms;
  // Keys pressed on the person's keymap since it was uploaded: a client
  // that lags may read them against whichever keymap it holds by then.
  bool pressed_on_person_keymap = false;
  korvel_linux::XkbKeymap* xkb_keymap = nullptr;
  korvel_linux::XkbState* xkb_state = nullptr;
  korvel_platform::HeldInput held_keys;  // evdev codes
  korvel_platform::HeldModifiers held_modifiers{};
} ours;

korvel_linux::LaggingClient clients;

// Sends a keymap through a memory file, as the protocol has it.
bool Upload(const std::string& keymap) {
  // The compositor sends each keymap back to our seat keyboard, with a
  // descriptor: what it sent is taken in first, so that it never piles up
  // past what the compositor may queue for us (it then drops us).
  if (!TakeInEvents() || ours.keyboard == nullptr) return false;
  const int fd = memfd_create("korvel-input-keymap", MFD_CLOEXEC);
  if (fd < 0) return false;
  // The compositor reads it as a C string: the terminating NUL goes too.
  const char* data = keymap.c_str();
  size_t left = keymap.size() + 1;
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written <= 0) {
      close(fd);
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (!Queue(kKeymapBytes) || ours.keyboard == nullptr) {
    close(fd);
    return false;
  }
  // libwayland sends a duplicate of the descriptor.
  Send(ours.keyboard, keyboard::kKeymap,
       {Uint(kKeymapXkb), korvel_wayland::Descriptor(fd), Uint(static_cast<uint32_t>(keymap.size() + 1))});
  close(fd);
  return true;
}

void ForgetKeyState() {
  const korvel_linux::XkbLibrary& xkb = Xkb();
  if (ours.xkb_state != nullptr) xkb.xkb_state_unref(ours.xkb_state);
  if (ours.xkb_keymap != nullptr) xkb.xkb_keymap_unref(ours.xkb_keymap);
  ours.xkb_state = nullptr;
  ours.xkb_keymap = nullptr;
}

// The seat's keymap as the person's keyboard has it; where no keyboard has
// told one yet, the system's default (XKB_DEFAULT_LAYOUT and the rest).
const std::string& PersonKeymap() {
  if (!connection.person_keymap.empty()) return connection.person_keymap;
  static const std::string fallback = [] {
    std::string text;
    if (SharedXkbContext() == nullptr) return text;
    korvel_linux::XkbKeymap* keymap = Xkb().xkb_keymap_new_from_names(SharedXkbContext(), nullptr, 0);
    if (keymap == nullptr) return text;
    if (char* string = Xkb().xkb_keymap_get_as_string(keymap, korvel_linux::kXkbKeymapTextFormat)) {
      text = string;
      std::free(string);
    }
    Xkb().xkb_keymap_unref(keymap);
    return text;
  }();
  return fallback;
}

// The person's keymap with our mark as its keycodes section's name, which
// changes nothing that keys do.
std::string Marked(const std::string& keymap) {
  const size_t at = keymap.find("xkb_keycodes");
  const size_t body = at == std::string::npos ? at : keymap.find('{', at);
  if (body == std::string::npos) return keymap;
  return keymap.substr(0, at) + kOurKeymapMark + "\" " + keymap.substr(body);
}

bool UsePersonKeymap() {
  const std::string& person = PersonKeymap();
  if (ours.uploaded == VirtualKeyboard::Uploaded::kPersonKeymap && ours.uploaded_keymap == person) {
    return ours.xkb_state != nullptr;
  }
  ForgetKeyState();
  // A copy: taking in events while uploading may tell a new one.
  const std::string keymap = person;
  if (keymap.empty() || SharedXkbContext() == nullptr) return false;
  ours.xkb_keymap =
      Xkb().xkb_keymap_new_from_string(SharedXkbContext(), keymap.c_str(), korvel_linux::kXkbKeymapTextFormat, 0);
  if (ours.xkb_keymap != nullptr) ours.xkb_state = Xkb().xkb_state_new(ours.xkb_keymap);
  if (ours.xkb_state == nullptr || !Upload(Marked(keymap))) {
    ForgetKeyState();
    return false;
  }
  ours.uploaded = VirtualKeyboard::Uploaded::kPersonKeymap;
  ours.uploaded_keymap = keymap;
  ours.pressed_on_person_keymap = false;
  return true;
}

void Key(uint32_t evdev, bool down) {
  if (!Queue(kKeyBytes) || ours.keyboard == nullptr) return;
  Send(ours.keyboard, keyboard::kKey, {Uint(EventTime()), Uint(evdev), Uint(down ? 1 : 0)});
  ours.held_keys.Note(evdev, down);
  if (!down) return;
  clients.NotePress();
  if (ours.uploaded == VirtualKeyboard::Uploaded::kPersonKeymap) ours.pressed_on_person_keymap = true;
}

// The compositor takes the modifier state from us, not from the keys.
void SendModifiers() {
  const korvel_linux::XkbLibrary& xkb = Xkb();
  if (!Queue(kModifiersBytes) || ours.xkb_state == nullptr) return;
  Send(ours.keyboard, keyboard::kModifiers,
       {Uint(xkb.xkb_state_serialize_mods(ours.xkb_state, korvel_linux::kXkbModsDepressed)),
        Uint(xkb.xkb_state_serialize_mods(ours.xkb_state, korvel_linux::kXkbModsLatched)),
        Uint(xkb.xkb_state_serialize_mods(ours.xkb_state, korvel_linux::kXkbModsLocked)),
        Uint(xkb.xkb_state_serialize_layout(ours.xkb_state, korvel_linux::kXkbLayoutEffective))});
}

// A key on the person's keymap. wlroots derives no modifier state from a
// virtual keyboard's keys: a modifier or lock key (a held Shift, Caps Lock)
// changes what every client sees only through the state we send.
void PersonKey(uint32_t evdev, bool down) {
  Key(evdev, down);
  if (ours.xkb_state == nullptr) return;
  const int changed = Xkb().xkb_state_update_key(ours.xkb_state, evdev + kXkbEvdevOffset,
                                                 down ? korvel_linux::kXkbKeyDown : korvel_linux::kXkbKeyUp);
  if (changed != 0) SendModifiers();
}

void HoldModifiers(CGEventFlags flags) { korvel_linux::HoldEvdevModifiers(flags, ours.held_modifiers, PersonKey); }

// The keycodes a text's characters go on: those of the writing-system keys
// alone. Clients such as Chromium take a keycode for its physical key before
// they look at the keysym, so a character on Escape, Backspace or Tab would
// do what that key does (Backspace deletes) and be lost.
const std::vector<uint32_t>& TextKeycodes() {
  static const std::vector<uint32_t> keycodes = [] {
    std::vector<uint32_t> list;
    for (const korvel_keys::Key& key : korvel_keys::kKeys) {
      if (korvel_keys::IsWritingSystemKey(key)) list.push_back(key.evdev + kXkbEvdevOffset);
    }
    return list;
  }();
  return keycodes;
}

// The modifier state of a text keymap with Shift down or up: Shift is its
// first modifier.
constexpr uint32_t kTextShiftMask = 1;

// Two characters on each text keycode, the second with Shift.
std::string TextKeymap(const std::vector<uint32_t>& slots) {
  std::string keycodes, symbols;
  char line[128];
  const auto symbol = [](uint32_t keysym) {
    char name[16] = "NoSymbol";
    if (keysym != 0) std::snprintf(name, sizeof name, "0x%x", keysym);
    return std::string(name);
  };
  for (size_t slot = 0; slot < slots.size(); slot += 2) {
    const unsigned keycode = TextKeycodes()[slot / 2];
    const uint32_t shifted = slot + 1 < slots.size() ? slots[slot + 1] : 0;
    std::snprintf(line, sizeof line, "<K%u> = %u;\n", keycode, keycode);
    keycodes += line;
    std::snprintf(line, sizeof line, "key <K%u> { type = \"TWO_LEVEL\", [ %s, %s ] };\n", keycode,
                  symbol(slots[slot]).c_str(), symbol(shifted).c_str());
    symbols += line;
  }
  return std::string("xkb_keymap {\n") + kOurKeymapMark + "-text\" {\nminimum = 8;\nmaximum = 255;\n" + keycodes +
         "};\nxkb_types { include \"complete\" };\nxkb_compatibility { include \"complete\" };\n"
         "xkb_symbols {\n" +
         symbols + "};\n};\n";
}

uint32_t KeysymOf(uint32_t code_point) {
  if (IsLineEnd(code_point)) return korvel_linux::kReturnKeysym;
  if (code_point == '\t') return korvel_linux::kTabKeysym;
  return korvel_linux::KeysymFor(code_point);
}

// Return and Tab mean something else with Shift (Shift+Return is no line
// end in many chat clients): they go on first levels only.
bool OnFirstLevelOnly(uint32_t keysym) {
  return keysym == korvel_linux::kReturnKeysym || keysym == korvel_linux::kTabKeysym;
}

size_t SlotOf(const std::vector<uint32_t>& slots, uint32_t keysym) {
  return static_cast<size_t>(std::find(slots.begin(), slots.end(), keysym) - slots.begin());
}

// Puts `keysym` in the first empty slot it may take; false when the text
// keycodes are full.
bool Place(std::vector<uint32_t>& slots, uint32_t keysym) {
  const size_t step = OnFirstLevelOnly(keysym) ? 2 : 1;
  for (size_t slot = 0; slot < 2 * TextKeycodes().size(); slot += step) {
    if (slot >= slots.size()) slots.resize(slot + 1, 0);
    if (slots[slot] == 0) {
      slots[slot] = keysym;
      return true;
    }
  }
  return false;
}

// Sends the text keymap's modifier state: Shift down or up.
void ShiftText(bool down) {
  if (!Queue(kModifiersBytes) || ours.keyboard == nullptr) return;
  Send(ours.keyboard, keyboard::kModifiers, {Uint(down ? kTextShiftMask : 0), Uint(0), Uint(0), Uint(0)});
}

// Puts the text keymap in place with every character of keysyms[from..]
// that it has room for; returns where the characters it has end.
size_t TextKeymapFor(const std::vector<uint32_t>& keysyms, size_t from) {
  std::vector<uint32_t> slots = ours.text_keysyms;
  size_t end = from;
  for (; end < keysyms.size(); ++end) {
    if (SlotOf(slots, keysyms[end]) == slots.size() && !Place(slots, keysyms[end])) break;
  }
  if (end == from) {
    // Full of other characters: a new keymap from here on. Clients read
    // text keys as they arrive, in order with keymaps, so nothing typed
    // before changes.
    ours.text_keysyms.clear();
    return TextKeymapFor(keysyms, from);
  }
  if (ours.uploaded == VirtualKeyboard::Uploaded::kTextKeymap && slots == ours.text_keysyms) return end;
  // A client reads a shortcut key (Shift+Left, Ctrl+A) against the keymap
  // it holds when it handles it: the person's stays until it has.
  if (ours.uploaded == VirtualKeyboard::Uploaded::kPersonKeymap && ours.pressed_on_person_keymap) {
    if (!Flush()) return keysyms.size();
    korvel_linux::SleepUntil(clients.DoneAt());
  }
  ForgetKeyState();
  ours.uploaded = VirtualKeyboard::Uploaded::kNothing;
  ours.uploaded_keymap.clear();
  ours.text_keysyms.clear();
  // The compositor hands clients the keymap in order with the keys that
  // follow it: no wait is needed before pressing them.
  if (!Upload(TextKeymap(slots))) return keysyms.size();
  ours.uploaded = VirtualKeyboard::Uploaded::kTextKeymap;
  ours.text_keysyms = std::move(slots);
  return end;
}

// Types keysyms[from..] as far as the text keymap holds them; returns
// where it stopped.
size_t TypePart(const std::vector<uint32_t>& keysyms, size_t from) {
  const size_t end = TextKeymapFor(keysyms, from);
  if (ours.uploaded != VirtualKeyboard::Uploaded::kTextKeymap) return keysyms.size();
  bool shifted = false;
  for (size_t i = from; i < end; ++i) {
    const size_t slot = SlotOf(ours.text_keysyms, keysyms[i]);
    if ((slot % 2 == 1) != shifted) ShiftText(shifted = !shifted);
    const uint32_t evdev = TextKeycodes()[slot / 2] - kXkbEvdevOffset;
    Key(evdev, true);
    Key(evdev, false);
  }
  if (shifted) ShiftText(false);
  return end;
}

}  // namespace

bool KeyboardReady() {
  if (!Xkb().complete) return false;
  if (ours.keyboard == nullptr) {
    ours.keyboard = korvel_wayland::Create(connection.keyboard_manager, keyboard_manager::kCreateVirtualKeyboard,
                                           WlrootsProtocols().keyboard, 1,
                                           {korvel_wayland::Object(connection.seat), korvel_wayland::NewObject()});
    if (ours.keyboard == nullptr) return false;
  }
  // A key may only follow a keymap.
  return ours.uploaded != VirtualKeyboard::Uploaded::kNothing || UsePersonKeymap();
}

void PressKey(uint16_t mac_code, bool down, CGEventFlags flags) {
  if (UsePersonKeymap()) korvel_linux::PressEvdevKey(mac_code, down, flags, HoldModifiers, PersonKey);
}

void TypeText(const std::vector<uint32_t>& code_points) {
  if (ours.uploaded == VirtualKeyboard::Uploaded::kPersonKeymap) HoldModifiers(0);
  std::vector<uint32_t> keysyms;
  for (uint32_t code_point : code_points) {
    keysyms.push_back(KeysymOf(code_point));
  }
  for (size_t at = 0; at < keysyms.size() && ours.keyboard != nullptr;) at = TypePart(keysyms, at);
}

void ReleaseKeys() {
  if (ours.keyboard == nullptr) return;
  // The person's keymap is the one they were pressed on.
  if (ours.uploaded == VirtualKeyboard::Uploaded::kPersonKeymap) HoldModifiers(0);
  ours.held_keys.ReleaseAll([](uint32_t evdev) { PersonKey(evdev, false); });
  ours.held_modifiers = {};
}

bool HasKeyboard() { return ours.keyboard != nullptr; }

void DropKeyboard() {
  // The compositor lets go of what the keyboard held when it goes.
  DestroyWithRequest(ours.keyboard, keyboard::kDestroy);
  ForgetKeyState();
  ours = VirtualKeyboard();
}

}  // namespace korvel_wlroots
