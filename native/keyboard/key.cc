#include <cstdint>
#include <cstring>
#include <string>

#include "../handler.h"
#include "keyboard.h"
#include "keystroke.h"

namespace korvel {
namespace {

struct KeyCode {
  const char* name;
  CGKeyCode code;
};

// Mac virtual key codes: physical keys of the ANSI layout, whatever the
// active input source prints on them.
constexpr KeyCode KeyCodes[] = {
    {"a", 0},     {"s", 1},        {"d", 2},          {"f", 3},          {"h", 4},       {"g", 5},        {"z", 6},
    {"x", 7},     {"c", 8},        {"v", 9},          {"b", 11},         {"q", 12},      {"w", 13},       {"e", 14},
    {"r", 15},    {"y", 16},       {"t", 17},         {"1", 18},         {"2", 19},      {"3", 20},       {"4", 21},
    {"6", 22},    {"5", 23},       {"9", 25},         {"7", 26},         {"8", 28},      {"0", 29},       {"o", 31},
    {"u", 32},    {"i", 34},       {"p", 35},         {"l", 37},         {"j", 38},      {"k", 40},       {"n", 45},
    {"m", 46},    {"enter", 36},   {"tab", 48},       {"backspace", 51}, {"escape", 53}, {"delete", 117}, {"home", 115},
    {"end", 119}, {"pageup", 116}, {"pagedown", 121}, {"left", 123},     {"right", 124}, {"down", 125},   {"up", 126},
    {"back", 53},
};
static_assert(sizeof KeyCodes / sizeof KeyCodes[0] == 50, "50 named keys");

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

const KeyCode* FindKey(const std::string& name) {
  for (const KeyCode& row : KeyCodes) {
    if (SameBytes(name, row.name)) return &row;
  }
  return nullptr;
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
  const KeyCode* key = FindKey(StringOrEmpty(command.Get("key")));
  if (key == nullptr || ReadsFailed(command)) return false;
  const CGEventFlags mask = Modifiers(command);
  if (ReadsFailed(command)) return false;
  // Set even when 0: an event made without a source would otherwise take on
  // whatever modifiers are physically held.
  const auto stamp = [mask](CGEventRef event) { CGEventSetFlags(event, mask); };
  Keystroke(key->code, true, stamp);
  Keystroke(key->code, false, stamp);
  return true;
}

}  // namespace korvel
