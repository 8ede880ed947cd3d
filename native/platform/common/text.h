// Typed text as our backends type it: code points, with the rules every
// system of ours follows for line ends, tabs and lone surrogates.
#ifndef KORVEL_PLATFORM_COMMON_TEXT_H_
#define KORVEL_PLATFORM_COMMON_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel_platform {

// The characters to type: a lone surrogate becomes U+FFFD, CR LF one line
// end (also when the CR ended the previous piece), and control characters
// other than line ends and tab are left out.
std::vector<uint32_t> CodePoints(std::u16string_view text, bool after_carriage_return);

// A character as UTF-8, as Wayland strings and D-Bus carry text.
std::string Utf8(uint32_t code_point);

inline bool IsLineEnd(uint32_t code_point) { return code_point == '\r' || code_point == '\n'; }

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_COMMON_TEXT_H_
