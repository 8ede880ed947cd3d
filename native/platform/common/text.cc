#include "platform/common/text.h"

#include "geometry.h"

namespace korvel_platform {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

using korvel_shared::IsHighSurrogate;
using korvel_shared::IsLowSurrogate;

bool IsTyped(uint32_t code_point) {
  if (code_point == '\r' || code_point == '\n' || code_point == '\t') return true;
  return code_point >= 0x20 && !(code_point >= 0x7F && code_point <= 0x9F);
}

}  // namespace

std::vector<uint32_t> CodePoints(std::u16string_view text, bool after_carriage_return) {
  std::vector<uint32_t> code_points;
  code_points.reserve(text.size());
  bool previous_was_cr = after_carriage_return;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    uint32_t code_point = unit;
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      code_point = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      code_point = kReplacement;
    }
    const bool line_feed_of_crlf = code_point == '\n' && previous_was_cr;
    previous_was_cr = code_point == '\r';
    if (line_feed_of_crlf || !IsTyped(code_point)) continue;
    code_points.push_back(code_point);
  }
  return code_points;
}

std::string Utf8(uint32_t code_point) {
  std::string text;
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xc0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3f));
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xe0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (code_point & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | (code_point >> 18));
    text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (code_point & 0x3f));
  }
  return text;
}

}  // namespace korvel_platform
