#include "desktop.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace korvel_windows {
namespace {

using SetThreadDpiAwarenessContextFunction = HANDLE(WINAPI*)(HANDLE);
// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, and the older per-monitor one.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));

SetThreadDpiAwarenessContextFunction SetThreadDpiAwareness() {
  static const auto function = reinterpret_cast<SetThreadDpiAwarenessContextFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
  return function;
}

// Physical pixels for our own calls on this thread, the host's awareness
// back afterwards; the process's awareness is never touched (that would
// change the host's windows). Before Windows 10 there is no such context
// and the calls answer as the process is aware.
class PhysicalPixels {
 public:
  PhysicalPixels() {
    const SetThreadDpiAwarenessContextFunction set = SetThreadDpiAwareness();
    if (set == nullptr) return;
    previous_ = set(kPerMonitorAwareV2);
    if (previous_ == nullptr) previous_ = set(kPerMonitorAware);
  }
  ~PhysicalPixels() {
    if (previous_ != nullptr) SetThreadDpiAwareness()(previous_);
  }
  PhysicalPixels(const PhysicalPixels&) = delete;
  PhysicalPixels& operator=(const PhysicalPixels&) = delete;

 private:
  HANDLE previous_ = nullptr;
};

}  // namespace

bool InputDesktopReachable() {
  HDESK desktop = OpenInputDesktop(0, FALSE, DESKTOP_JOURNALPLAYBACK);
  if (desktop == nullptr) return false;
  CloseDesktop(desktop);
  return true;
}

CGRect PrimaryMonitor() {
  const PhysicalPixels physical;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (primary == nullptr || !GetMonitorInfoW(primary, &info)) return CGRect{};
  const RECT& r = info.rcMonitor;
  return CGRect{{static_cast<double>(r.left), static_cast<double>(r.top)},
                {static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)}};
}

Normalized NormalizedPixel(CGPoint point) {
  const PhysicalPixels physical;
  const double left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const double top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const double width = std::max(1, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const double height = std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  // Windows takes n to the pixel floor(n * size / 65536): the smallest n
  // that reaches pixel p is ceil(p * 65536 / size), and it stays on p.
  const auto axis = [](double coordinate, double origin, double size) {
    const double pixel = std::clamp(std::nearbyint(coordinate) - origin, 0.0, size - 1);
    return static_cast<int32_t>(std::clamp(std::ceil(pixel * 65536 / size), 0.0, 65535.0));
  };
  return Normalized{axis(point.x, left, width), axis(point.y, top, height)};
}

}  // namespace korvel_windows
