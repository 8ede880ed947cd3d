#include <algorithm>
#include <cstddef>
#include <string>

#include "geometry.h"
#include "handler.h"
#include "keyboard/keyboard.h"
#include "keyboard/keystroke.h"

namespace korvel {
namespace {

constexpr size_t kMaxTextUnits = 256;
// Quartz keeps only about the first 20 units of an event's Unicode string
// and drops the rest without a word, so longer text goes in pieces.
constexpr size_t kMaxUnitsPerEvent = 20;
// Typed text goes out on a letter key, the A key unless keydown holds it;
// the string, not the code, is what lands. A text's key-up on a held key
// would let that key go for every app.
constexpr CGKeyCode kTextKeyCodes[] = {0, 11, 8, 2};  // A, B, C, D

CGKeyCode TextKeyCode() {
  for (const CGKeyCode code : kTextKeyCodes) {
    if (!HoldsKeyCode(code)) return code;
  }
  return kTextKeyCodes[0];
}

using korvel_shared::IsHighSurrogate;
using korvel_shared::IsLowSurrogate;

// Units of the piece that starts at `from`, never ending inside a pair.
size_t PieceLength(const std::u16string& text, size_t from) {
  size_t length = std::min(kMaxUnitsPerEvent, text.size() - from);
  const size_t end = from + length;
  if (end < text.size() && IsHighSurrogate(text[end - 1]) && IsLowSurrogate(text[end])) {
    --length;
  }
  return length;
}

void TypePiece(const UniChar* units, UniCharCount count, CGKeyCode code) {
  // No flags of its own: a text event would otherwise take the modifiers a
  // person holds at the machine, and Command turns a text into a shortcut.
  // Those held by keydown are let up around the text.
  const auto attach = [units, count](CGEventRef event) {
    CGEventKeyboardSetUnicodeString(event, count, units);
    CGEventSetFlags(event, 0);
  };
  Keystroke(code, true, attach);
  Keystroke(code, false, attach);
}

}  // namespace

bool Text(const Napi::Object& command) {
  const Napi::Value value = command.Get("text");
  if (ReadsFailed(command)) return false;
  if (value.Type() != napi_string) return Refuse(kMalformed, "text");
  const std::u16string text = value.As<Napi::String>().Utf16Value();
  if (ReadsFailed(command)) return false;
  if (text.empty() || text.size() > kMaxTextUnits) return Refuse(kOutOfBounds, "text");
  if (!Reaches(nullptr)) return false;
  static_assert(sizeof(UniChar) == sizeof(char16_t), "UTF-16 units");
  const auto* units = reinterpret_cast<const UniChar*>(text.data());
  // A text is typed whole or not at all.
  if (!KorvelCanTypeText(units, static_cast<UniCharCount>(text.size()))) return Refuse(kCannotType, "text");
  PostModifiersAroundText(false);
  const CGKeyCode code = TextKeyCode();
  for (size_t from = 0; from < text.size();) {
    const size_t length = PieceLength(text, from);
    // A piece is at most 20 units; UniCharCount is 32 bits on Windows.
    TypePiece(units + from, static_cast<UniCharCount>(length), code);
    from += length;
  }
  PostModifiersAroundText(true);
  return true;
}

}  // namespace korvel
