// The desktop that input goes to: whether we may post to it, where its
// primary monitor is, and how a pixel is named to SendInput.
#ifndef KORVEL_PLATFORM_WINDOWS_DESKTOP_H_
#define KORVEL_PLATFORM_WINDOWS_DESKTOP_H_

#include <cstdint>

#include <vector>

#include "platform/common/displays.h"
#include "platform/platform.h"

namespace korvel_windows {

// Physical pixels for our own calls on this thread while it lives, the
// host's awareness back afterwards; the process's awareness is never
// touched (that would change the host's windows). Before Windows 10 there
// is no such context and the calls answer as the process is aware.
class PhysicalPixels {
 public:
  PhysicalPixels();
  ~PhysicalPixels();
  PhysicalPixels(const PhysicalPixels&) = delete;
  PhysicalPixels& operator=(const PhysicalPixels&) = delete;

 private:
  void* previous_ = nullptr;
};

// This process can reach the input desktop (not the secure desktop of a UAC
// prompt or the lock screen), as seen within the last quarter second.
bool InputDesktopReachable();

// The primary monitor in physical pixels, in virtual-desktop coordinates,
// whatever DPI awareness the host process has; read again within a second
// of a display change.
CGRect PrimaryMonitor();

// Every monitor, in the same pixels and coordinates, by its device name
// (\\.\DISPLAY1), at scale 1; read with the primary.
std::vector<korvel_platform::Display> Monitors();

// The 0-65535 coordinates over the virtual desktop that land on the pixel
// nearest to `point`.
struct Normalized {
  int32_t x;
  int32_t y;
};
Normalized NormalizedPixel(CGPoint point);

}  // namespace korvel_windows

#endif  // KORVEL_PLATFORM_WINDOWS_DESKTOP_H_
