#include "platform/wayland/portal/keys.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/common/held.h"
#include "platform/common/text.h"
#include "platform/linux/evdev_keys.h"
#include "platform/linux/say_once.h"
#include "platform/wayland/portal/eis.h"
#include "platform/wayland/portal/strokes.h"

namespace korvel_portal {
namespace {

korvel_platform::HeldInput held_keys;
korvel_platform::HeldInput held_buttons;
korvel_platform::HeldModifiers held_modifiers{};

void Key(uint32_t evdev, bool down) {
  EisKey(evdev, down);
  held_keys.Note(evdev, down);
}

void HoldModifiers(CGEventFlags flags) { korvel_linux::HoldEvdevModifiers(flags, held_modifiers, Key); }

// The keymap decides what can be typed; a text with a character it lacks is
// refused, and the first such character said once per process so that a
// host's log shows why.
void SayMissing(uint32_t code_point) {
  static std::once_flag said;
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", code_point);
  korvel_linux::SayOnce(said, std::string("the keyboard layout of this Wayland session has no key for ") + hex + " \"" +
                                  korvel_platform::Utf8(code_point) +
                                  "\"; texts with characters it lacks are refused (said once).");
}

}  // namespace

void PressKey(uint16_t mac_code, bool down, CGEventFlags flags) {
  korvel_linux::PressEvdevKey(mac_code, down, flags, HoldModifiers, Key);
}

void TypeText(const std::vector<uint32_t>& code_points) {
  // Modifiers held by key commands would change what the keys type.
  HoldModifiers(0);
  for (uint32_t code_point : code_points) {
    Stroke stroke;
    // Checked before the text began (KeymapTypes); a keymap changed since
    // may lack it.
    if (!StrokeFor(EisKeymapNow(), code_point, stroke)) continue;
    for (uint32_t modifier : stroke.modifiers) Key(modifier, true);
    Key(stroke.key, true);
    Key(stroke.key, false);
    for (auto it = stroke.modifiers.rbegin(); it != stroke.modifiers.rend(); ++it) Key(*it, false);
  }
}

bool KeymapTypes(const std::vector<uint32_t>& code_points) {
  Stroke stroke;
  for (uint32_t code_point : code_points) {
    if (!StrokeFor(EisKeymapNow(), code_point, stroke)) {
      SayMissing(code_point);
      return false;
    }
  }
  return true;
}

void PressButton(korvel_platform::Button pressed, bool down) {
  const uint32_t button = korvel_linux::EvdevButton(pressed);
  EisButton(button, down);
  held_buttons.Note(button, down);
}

void ForgetHeld() {
  held_buttons.Clear();
  held_keys.Clear();
  held_modifiers = {};
}

void ReleaseAll() {
  held_buttons.ReleaseAll([](uint32_t button) { EisButton(button, false); });
  held_keys.ReleaseAll([](uint32_t key) { EisKey(key, false); });
  held_modifiers = {};
}

}  // namespace korvel_portal
