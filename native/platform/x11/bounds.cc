#include "bounds.h"

#include <cstdlib>

#include "connection.h"

namespace korvel_x11 {
namespace {

// RandR announces output and screen changes, but not monitors that are set
// by hand (xrandr --setmonitor): those are picked up within this time.
constexpr double kBoundsLifetimeSeconds = 1;

bool bounds_known = false;
double bounds_read_at = 0;
CGRect bounds{};

CGRect Rect(int x, int y, unsigned width, unsigned height) {
  return CGRect{{static_cast<double>(x), static_cast<double>(y)},
                {static_cast<double>(width), static_cast<double>(height)}};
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

CGRect QueryBounds() {
  const XcbLibrary& xcb = Xcb();
  bool have_first = false;
  CGRect first{};
  if (Server().monitors) {
    auto* reply = static_cast<xcb_randr_get_monitors_reply_t*>(
        Await(xcb.xcb_randr_get_monitors(Server().connection, Server().root, 1)));
    if (reply != nullptr) {
      bool found = false;
      CGRect primary{};
      for (xcb_randr_monitor_info_iterator_t it = xcb.xcb_randr_get_monitors_monitors_iterator(reply);
           it.rem > 0 && !found; xcb.xcb_randr_monitor_info_next(&it)) {
        const CGRect rect = Rect(it.data->x, it.data->y, it.data->width, it.data->height);
        if (it.data->primary) {
          primary = rect;
          found = true;
        } else if (!have_first) {
          first = rect;
          have_first = true;
        }
      }
      std::free(reply);
      if (found) return primary;
    }
  }
  CGRect output{};
  if (Server().connection != nullptr && Server().primary_output && PrimaryOutputBounds(output)) {
    return output;
  }
  if (have_first) return first;
  if (Server().connection == nullptr) return CGRect{};
  auto* root = static_cast<xcb_get_geometry_reply_t*>(Await(xcb.xcb_get_geometry(Server().connection, Server().root)));
  if (root == nullptr) return CGRect{};
  const CGRect whole = Rect(0, 0, root->width, root->height);
  std::free(root);
  return whole;
}

}  // namespace

CGRect MainDisplay() {
  const double now = Now();
  if (!bounds_known || now - bounds_read_at > kBoundsLifetimeSeconds) {
    const CGRect read = QueryBounds();
    if (Server().connection == nullptr) return CGRect{};
    bounds = read;
    bounds_known = true;
    bounds_read_at = now;
  }
  return bounds;
}

void BoundsChanged() { bounds_known = false; }

void ForgetBounds() {
  bounds_known = false;
  bounds_read_at = 0;
  bounds = CGRect{};
}

}  // namespace korvel_x11
