#include "platform/x11/bounds.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/connection.h"
#include "platform/x11/per_connection.h"

namespace korvel_x11 {
namespace {

// RandR announces output and screen changes, but not monitors that are set
// by hand (xrandr --setmonitor): those are picked up within this time.
constexpr double kBoundsLifetimeSeconds = 1;

struct Layout {
  CGRect main{};
  std::vector<korvel_platform::Display> displays;
};

struct Seen {
  bool bounds_known = false;
  double bounds_read_at = 0;
  Layout layout;
};
PerConnection<Seen> seen;

CGRect Rect(int x, int y, unsigned width, unsigned height) {
  return CGRect{{static_cast<double>(x), static_cast<double>(y)},
                {static_cast<double>(width), static_cast<double>(height)}};
}

std::string AtomName(xcb_atom_t atom) {
  const XcbLibrary& xcb = Xcb();
  auto* reply = static_cast<xcb_get_atom_name_reply_t*>(Await(xcb.xcb_get_atom_name(Server().connection, atom)));
  if (reply == nullptr) return {};
  std::string name(xcb.xcb_get_atom_name_name(reply), static_cast<size_t>(xcb.xcb_get_atom_name_name_length(reply)));
  std::free(reply);
  return name;
}

// Every RandR monitor, set by hand or not; the primary one marked main.
std::vector<korvel_platform::Display> Monitors() {
  const XcbLibrary& xcb = Xcb();
  std::vector<korvel_platform::Display> monitors;
  if (!Server().monitors) return monitors;
  auto* reply = static_cast<xcb_randr_get_monitors_reply_t*>(
      Await(xcb.xcb_randr_get_monitors(Server().connection, Server().root, 1)));
  if (reply == nullptr) return monitors;
  std::vector<xcb_atom_t> names;
  for (xcb_randr_monitor_info_iterator_t it = xcb.xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
       xcb.xcb_randr_monitor_info_next(&it)) {
    korvel_platform::Display monitor;
    monitor.bounds = Rect(it.data->x, it.data->y, it.data->width, it.data->height);
    monitor.main = it.data->primary != 0;
    monitors.push_back(monitor);
    names.push_back(it.data->name);
  }
  std::free(reply);
  for (size_t i = 0; i < monitors.size(); ++i) monitors[i].name = AtomName(names[i]);
  return monitors;
}

bool PrimaryOutputBounds(CGRect& bounds) {
  const XcbLibrary& xcb = Xcb();
  auto* primary = static_cast<xcb_randr_get_output_primary_reply_t*>(
      Await(xcb.xcb_randr_get_output_primary(Server().connection, Server().root)));
  if (primary == nullptr) return false;
  const xcb_randr_output_t output = primary->output;
  std::free(primary);
  if (output == XCB_NONE) return false;
  auto* info = static_cast<xcb_randr_get_output_info_reply_t*>(
      Await(xcb.xcb_randr_get_output_info(Server().connection, output, XCB_CURRENT_TIME)));
  if (info == nullptr) return false;
  const xcb_randr_crtc_t crtc = info->crtc;
  std::free(info);
  if (crtc == XCB_NONE) return false;
  auto* mode = static_cast<xcb_randr_get_crtc_info_reply_t*>(
      Await(xcb.xcb_randr_get_crtc_info(Server().connection, crtc, XCB_CURRENT_TIME)));
  if (mode == nullptr) return false;
  const bool shown = mode->width > 0 && mode->height > 0;
  if (shown) bounds = Rect(mode->x, mode->y, mode->width, mode->height);
  std::free(mode);
  return shown;
}

// The main display: the primary monitor, else the primary output, else the
// first monitor, else the whole root window; every monitor beside it.
Layout QueryLayout() {
  const XcbLibrary& xcb = Xcb();
  Layout read;
  read.displays = Monitors();
  for (const korvel_platform::Display& monitor : read.displays) {
    if (monitor.main) {
      read.main = monitor.bounds;
      return read;
    }
  }
  CGRect output{};
  if (Server().connection != nullptr && Server().primary_output && PrimaryOutputBounds(output)) {
    read.main = output;
  } else if (!read.displays.empty()) {
    read.main = read.displays.front().bounds;
  } else if (Server().connection != nullptr) {
    auto* root =
        static_cast<xcb_get_geometry_reply_t*>(Await(xcb.xcb_get_geometry(Server().connection, Server().root)));
    if (root == nullptr) return read;
    read.main = Rect(0, 0, root->width, root->height);
    std::free(root);
    // Without monitors, the screen is the one display.
    read.displays.push_back({"screen", read.main, 1, true});
    return read;
  }
  for (korvel_platform::Display& monitor : read.displays) {
    if (korvel_platform::SameBounds(monitor.bounds, read.main)) {
      monitor.main = true;
      break;
    }
  }
  return read;
}

// Kept between commands, read again as MainDisplay says.
const Layout& CurrentLayout() {
  const double now = Now();
  if (!seen->bounds_known || now - seen->bounds_read_at > kBoundsLifetimeSeconds) {
    Layout read = QueryLayout();
    if (Server().connection == nullptr) {
      seen->layout = Layout{};
      return seen->layout;
    }
    seen->layout = std::move(read);
    seen->bounds_known = true;
    seen->bounds_read_at = now;
  }
  return seen->layout;
}

}  // namespace

CGRect MainDisplay() { return CurrentLayout().main; }

std::vector<korvel_platform::Display> Displays() { return CurrentLayout().displays; }

void BoundsChanged() { seen->bounds_known = false; }

}  // namespace korvel_x11
