#include "platform/windows/desktop.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/common/clock.h"
#include "platform/windows/locked.h"

namespace korvel_windows {
namespace {

using korvel_platform::Now;

using SetThreadDpiAwarenessContextFunction = HANDLE(WINAPI*)(HANDLE);
// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, and the older per-monitor one.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));

SetThreadDpiAwarenessContextFunction SetThreadDpiAwareness() {
  static const auto function = reinterpret_cast<SetThreadDpiAwarenessContextFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
  return function;
}

// The desktop's geometry, read at most once a second: each read is several
// calls to the window system (its server, under Wine), and a display change
// is followed within that time.
constexpr double kGeometrySeconds = 1;
// How long an answer about the input desktop holds; posting that the system
// refuses meanwhile shows at the next trust check all the same.
constexpr double kDesktopSeconds = 0.25;

struct Geometry {
  CGRect primary{};
  std::vector<korvel_platform::Display> monitors;
  double left = 0;
  double top = 0;
  double width = 1;
  double height = 1;
};

SRWLOCK lock = SRWLOCK_INIT;
Geometry geometry;
double geometry_read_at = -kGeometrySeconds;
bool desktop_reachable = false;
double desktop_checked_at = -kDesktopSeconds;

std::string Utf8(const wchar_t* text) {
  char buffer[3 * CCHDEVICENAME + 1];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, static_cast<int>(sizeof buffer), nullptr, nullptr);
  return length > 1 ? std::string(buffer, static_cast<size_t>(length - 1)) : std::string();
}

CGRect RectOf(const RECT& r) {
  return CGRect{{static_cast<double>(r.left), static_cast<double>(r.top)},
                {static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)}};
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  korvel_platform::Display display;
  display.name = Utf8(info.szDevice);
  display.bounds = RectOf(info.rcMonitor);
  display.main = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  // The bounds are physical pixels already: one pixel per unit, as `scale`
  // means on every system (the monitor's DPI setting is not it).
  reinterpret_cast<std::vector<korvel_platform::Display>*>(list)->push_back(std::move(display));
  return TRUE;
}

Geometry ReadGeometry() {
  const PhysicalPixels physical;
  Geometry read;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (primary != nullptr && GetMonitorInfoW(primary, &info)) read.primary = RectOf(info.rcMonitor);
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&read.monitors));
  read.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  read.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  read.width = std::max(1, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  read.height = std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  return read;
}

Geometry CurrentGeometry() {
  const Locked locked(lock);
  const double now = Now();
  if (now - geometry_read_at >= kGeometrySeconds) {
    geometry = ReadGeometry();
    geometry_read_at = now;
  }
  return geometry;
}

}  // namespace

PhysicalPixels::PhysicalPixels() {
  const SetThreadDpiAwarenessContextFunction set = SetThreadDpiAwareness();
  if (set == nullptr) return;
  previous_ = set(kPerMonitorAwareV2);
  if (previous_ == nullptr) previous_ = set(kPerMonitorAware);
}

PhysicalPixels::~PhysicalPixels() {
  if (previous_ != nullptr) SetThreadDpiAwareness()(previous_);
}

bool InputDesktopReachable() {
  const Locked locked(lock);
  const double now = Now();
  if (now - desktop_checked_at >= kDesktopSeconds) {
    HDESK desktop = OpenInputDesktop(0, FALSE, DESKTOP_JOURNALPLAYBACK);
    desktop_reachable = desktop != nullptr;
    if (desktop != nullptr) CloseDesktop(desktop);
    desktop_checked_at = now;
  }
  return desktop_reachable;
}

CGRect PrimaryMonitor() { return CurrentGeometry().primary; }

std::vector<korvel_platform::Display> Monitors() { return CurrentGeometry().monitors; }

Normalized NormalizedPixel(CGPoint point) {
  const Geometry desktop = CurrentGeometry();
  // Windows takes n to the pixel floor(n * size / 65536): the smallest n
  // that reaches pixel p is ceil(p * 65536 / size), and it stays on p. An
  // absolute move to 0 on an axis is reported lost since a Windows 10
  // update; 1 lands on pixel 0 all the same.
  const auto axis = [](double coordinate, double origin, double size) {
    const double pixel = std::clamp(std::nearbyint(coordinate) - origin, 0.0, size - 1);
    return static_cast<int32_t>(std::clamp(std::ceil(pixel * 65536 / size), 1.0, 65535.0));
  };
  return Normalized{axis(point.x, desktop.left, desktop.width), axis(point.y, desktop.top, desktop.height)};
}

}  // namespace korvel_windows
