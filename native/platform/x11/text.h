// Typed text as X sees it: code points and the keysyms that carry them.
#ifndef KORVEL_PLATFORM_X11_TEXT_H_
#define KORVEL_PLATFORM_X11_TEXT_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvel_x11 {

// The characters to type: a lone surrogate becomes U+FFFD, CR LF one line
// end (also when the CR ended the previous piece), and control characters
// other than line ends and tab are left out.
std::vector<uint32_t> CodePoints(std::u16string_view text,
                                 bool after_carriage_return);

// Latin-1 keysyms are the code points themselves; every other character
// has its Unicode keysym.
uint32_t KeysymFor(uint32_t code_point);

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_TEXT_H_
