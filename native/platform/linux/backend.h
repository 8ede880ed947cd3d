// What each Linux backend offers the chooser: the platform operations of one
// input route (X11, wlroots, the desktop portal), and the name that KORVEL_INPUT_BACKEND uses.
#ifndef KORVEL_PLATFORM_LINUX_BACKEND_H_
#define KORVEL_PLATFORM_LINUX_BACKEND_H_

#include "../common/displays.h"
#include "../events.h"

namespace korvel_linux {

// Whether a Wayland compositor offers a route.
enum class Offer { kUnreachable, kNotOffered, kOffered };

struct Backend {
  const char* name;
  // Null for routes that do not depend on what a compositor offers.
  Offer (*offer)();
  // Asks for permission where the route has a prompt (without waiting for
  // the person); answers whether input can be posted now.
  bool (*ask)();
  // Input can be posted now (connecting if needed).
  bool (*trusted)();
  // The main display in the route's own coordinates; zero when unknown.
  CGRect (*main_display)();
  // Every display, in the same coordinates; empty when unknown.
  std::vector<korvel_platform::Display> (*displays)();
  void (*play)(const __CGEvent& event);
  // Sends what the events played since the last call left buffered; null
  // where each event goes out as it is played.
  void (*deliver)();
  // Whether every character of a text can be typed now, ready to type them
  // all; null where any can.
  bool (*can_type)(const std::vector<uint32_t>& code_points);
  // Lets go of everything held and disconnects; harmless when never used.
  void (*teardown)();
  // The server lets go of all a client held when its connection closes.
  bool released_with_connection;
};

const Backend& X11Backend();
const Backend& WlrootsBackend();
const Backend& PortalBackend();

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_BACKEND_H_
