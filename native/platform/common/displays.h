// The displays where the platform layer is ours (Linux, Windows), as the
// backend knows them, behind the Mac's display list: the main display is
// ID 1, as CGMainDisplayID says, the others 2 and up in the backend's order.
#ifndef KORVEL_PLATFORM_COMMON_DISPLAYS_H_
#define KORVEL_PLATFORM_COMMON_DISPLAYS_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace korvel_platform {

constexpr CGDirectDisplayID kMainDisplayID = 1;

struct Display {
  std::string name;  // the system's own
  CGRect bounds{};   // in the space the backend posts in
  double scale = 1;  // physical pixels per unit of `bounds`
  bool main = false;
};

inline bool SameBounds(const CGRect& a, const CGRect& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

// Provided by each backend: the displays now, the main one among them;
// empty when none can be known.
std::vector<Display> CurrentDisplays();

// The bounds of a display other than the main one, from the list the
// thread last read with CGGetActiveDisplayList; zero when it has none by
// that ID.
CGRect ListedDisplayBounds(CGDirectDisplayID display);

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_COMMON_DISPLAYS_H_
