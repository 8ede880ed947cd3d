// Plain rectangle and text-unit arithmetic that the handlers and our
// platform layers share.
#ifndef KORVEL_GEOMETRY_H_
#define KORVEL_GEOMETRY_H_

#include <algorithm>

#include "platform/platform.h"

namespace korvel_shared {

// The smallest rectangle holding both.
inline CGRect UnionOf(const CGRect& a, const CGRect& b) {
  const double left = std::min(a.origin.x, b.origin.x);
  const double top = std::min(a.origin.y, b.origin.y);
  const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return CGRect{{left, top}, {right - left, bottom - top}};
}

// UTF-16's surrogate halves.
constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace korvel_shared

#endif  // KORVEL_GEOMETRY_H_
