#include <cstdint>
#include <cstring>
#include <string>

#include "handler.h"
#include "held_record.h"
#include "key_table.h"
#include "keyboard/keyboard.h"
#include "keyboard/keystroke.h"

namespace korvel {
namespace {

// Each of the 50 names is a row of the key table: the physical key of the
// ANSI layout, whatever the active input source prints on it.
constexpr size_t CountNames() {
  size_t names = 0;
  for (const korvel_keys::Key& key : korvel_keys::kKeys) names += (key.name != nullptr) + (key.alias != nullptr);
  return names;
}
static_assert(CountNames() == 50, "50 named keys");

struct ModifierFlag {
  const char* name;
  CGEventFlags bit;
};

constexpr ModifierFlag ModifierFlags[] = {
    {"ctrl", kCGEventFlagMaskControl},
    {"shift", kCGEventFlagMaskShift},
    {"alt", kCGEventFlagMaskAlternate},
    {"meta", kCGEventFlagMaskCommand},
};

// Only the first four elements of `modifiers` are ever read.
constexpr uint32_t kModifierSlots = 4;

bool SameBytes(const std::string& text, const char* name) {
  return text.size() == std::strlen(name) && std::memcmp(text.data(), name, text.size()) == 0;
}

std::string StringOrEmpty(const Napi::Value& value) {
  if (value.Type() != napi_string) return std::string();
  return value.As<Napi::String>().Utf8Value();
}

CGEventFlags ModifierBit(const std::string& name) {
  for (const ModifierFlag& row : ModifierFlags) {
    if (SameBytes(name, row.name)) return row.bit;
  }
  return 0;
}

CGEventFlags Modifiers(const Napi::Object& command) {
  const Napi::Value value = command.Get("modifiers");
  if (!value.IsArray()) return 0;
  const Napi::Array list = value.As<Napi::Array>();
  if (list.Length() == 0) return 0;
  CGEventFlags mask = 0;
  for (uint32_t i = 0; i < kModifierSlots; ++i) {
    const Napi::Value element = list.Get(i);
    if (element.Type() == napi_string) {
      mask |= ModifierBit(element.As<Napi::String>().Utf8Value());
    }
    // The length is taken again: a getter may have changed the array.
    if (i + 1 >= list.Length()) break;
  }
  return mask;
}

}  // namespace

bool Key(const Napi::Object& command) {
  const korvel_keys::Key* key = korvel_keys::KeyByName(StringOrEmpty(command.Get("key")));
  if (ReadsFailed(command)) return false;
  if (key == nullptr) return Refuse(kUnknownKey, "key");
  // Modifier keys held by keydown add theirs, as a person's would.
  const CGEventFlags mask = Modifiers(command) | HeldModifierFlags();
  if (ReadsFailed(command) || !Reaches(nullptr)) return false;
  // Set even when 0: an event made without a source would otherwise take on
  // whatever modifiers are physically held.
  const auto stamp = [mask](CGEventRef event) { CGEventSetFlags(event, mask); };
  Keystroke(key->mac, true, stamp);
  Keystroke(key->mac, false, stamp);
  return true;
}

}  // namespace korvel
