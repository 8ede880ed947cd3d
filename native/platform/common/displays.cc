#include "platform/common/displays.h"

#include <new>

struct CGDisplayMode {
  size_t pixel_width;
};

namespace korvel_platform {
namespace {

// What this thread's last CGGetActiveDisplayList read, by ID: the handlers
// ask for a display's bounds, name and mode right after listing them.
thread_local std::vector<Display> listed;

const Display* Listed(CGDirectDisplayID display) {
  if (display == 0 || display > listed.size()) return nullptr;
  return &listed[display - 1];
}

}  // namespace

CGRect ListedDisplayBounds(CGDirectDisplayID display) {
  const Display* found = Listed(display);
  return found != nullptr ? found->bounds : CGRect{};
}

}  // namespace korvel_platform

extern "C" {

CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays, uint32_t* displayCount) {
  using korvel_platform::listed;
  std::vector<korvel_platform::Display> displays = korvel_platform::CurrentDisplays();
  listed.clear();
  for (auto& display : displays) {
    if (display.main)
      listed.insert(listed.begin(), std::move(display));
    else
      listed.push_back(std::move(display));
  }
  // IDs are places in the list: one without a main display has none at 1.
  if (!listed.empty() && !listed.front().main) listed.insert(listed.begin(), korvel_platform::Display{});
  uint32_t count = 0;
  for (uint32_t id = 1; id <= listed.size(); ++id) {
    if (listed[id - 1].bounds.size.width <= 0) continue;
    if (activeDisplays != nullptr && count < maxDisplays) activeDisplays[count] = id;
    ++count;
  }
  if (displayCount != nullptr) *displayCount = activeDisplays != nullptr && count > maxDisplays ? maxDisplays : count;
  return kCGErrorSuccess;
}

CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display) {
  const korvel_platform::Display* found = korvel_platform::Listed(display);
  if (found == nullptr) return nullptr;
  return new (std::nothrow) CGDisplayMode{static_cast<size_t>(found->bounds.size.width * found->scale + 0.5)};
}

size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode) { return mode != nullptr ? mode->pixel_width : 0; }

void CGDisplayModeRelease(CGDisplayModeRef mode) { delete mode; }

// Outputs that show the same picture are one monitor to the systems we
// list from (RandR's monitors, Windows' desktop, Wayland's outputs each at
// a place of their own): none mirrors another.
CGDirectDisplayID CGDisplayMirrorsDisplay(CGDirectDisplayID) { return kCGNullDirectDisplay; }

}  // extern "C"

size_t KorvelDisplayName(CGDirectDisplayID display, char* name, size_t capacity) {
  const korvel_platform::Display* found = korvel_platform::Listed(display);
  if (found == nullptr || capacity == 0 || found->name.size() >= capacity) return 0;
  found->name.copy(name, found->name.size());
  name[found->name.size()] = '\0';
  return found->name.size();
}
