// Our sender context on the EIS descriptor: the server's seat, the devices
// it gives us (an absolute pointer with its regions, a keyboard with its
// keymap), and the events we emulate on them, each closed with a frame.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_EIS_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_EIS_H_

#include <cstdint>
#include <string>

#include <vector>

#include "platform/common/displays.h"
#include "platform/route.h"

namespace korvel_portal {

struct EisKeymap {
  std::string keymap;  // xkb text; empty until the server gives one
  uint32_t locked = 0;
  uint32_t group = 0;
  unsigned version = 0;  // changes with any of the above
};

// Takes over `fd` and waits a bounded time for the devices; false when they
// did not come.
bool OpenEis(int fd);

// Takes in what the server said, without waiting.
void TakeInEis();

// Connected, with a pointer and a keyboard that may emulate now.
bool EisReady();

// The region at the layout's origin, else the first; zero when none.
CGRect EisMainRegion();
// Every region of the pointer, one per monitor: by its mapping ID where the
// server gives one ("region-N" by its place where not), with its scale,
// the main one marked.
std::vector<korvel_platform::Display> EisRegions();

const EisKeymap& EisKeymapNow();

// The group the desktop says is active, used while the server itself has
// told none.
void EisUseDesktopGroup(uint32_t group);

void EisMove(double x, double y);
// By a step of logical pixels.
void EisMoveBy(double dx, double dy);
void EisButton(uint32_t button, bool down);
void EisScroll(const korvel_platform::WheelTurn& turn);
void EisKey(uint32_t evdev, bool down);

void CloseEis();

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_EIS_H_
