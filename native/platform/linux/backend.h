// What each Linux backend offers the chooser: the platform operations of one
// input route (X11, wlroots, the desktop portal), and the name that KORVEL_INPUT_BACKEND uses.
#ifndef KORVEL_PLATFORM_LINUX_BACKEND_H_
#define KORVEL_PLATFORM_LINUX_BACKEND_H_

#include "platform/common/displays.h"
#include "platform/events.h"

namespace korvel_linux {

// Whether a Wayland compositor offers a route.
enum class Offer { kUnreachable, kNotOffered, kOffered };

// Every member is a constructor argument, null ones too: a backend that
// leaves one out does not compile, on any compiler.
struct Backend {
  using Offered = Offer (*)();
  using Check = bool (*)();
  using Area = CGRect (*)();
  using Areas = std::vector<korvel_platform::Display> (*)();
  using Play = void (*)(const __CGEvent& event);
  using Step = void (*)();
  using CanType = bool (*)(const std::vector<uint32_t>& code_points);

  Backend(const char* its_name, Offered its_offer, Check its_ask, Check its_trusted, Area its_main_display,
          Areas its_displays, Play its_play, Step its_deliver, CanType its_can_type, Step its_teardown,
          bool its_released_with_connection)
      : name(its_name),
        offer(its_offer),
        ask(its_ask),
        trusted(its_trusted),
        main_display(its_main_display),
        displays(its_displays),
        play(its_play),
        deliver(its_deliver),
        can_type(its_can_type),
        teardown(its_teardown),
        released_with_connection(its_released_with_connection) {}

  const char* const name;
  // Null for routes that do not depend on what a compositor offers.
  const Offered offer;
  // Asks for permission where the route has a prompt (without waiting for
  // the person); answers whether input can be posted now.
  const Check ask;
  // Input can be posted now (connecting if needed).
  const Check trusted;
  // The main display in the route's own coordinates; zero when unknown.
  const Area main_display;
  // Every display, in the same coordinates; empty when unknown.
  const Areas displays;
  const Play play;
  // Sends what the events played since the last call left buffered; null
  // where each event goes out as it is played.
  const Step deliver;
  // Whether every character of a text can be typed now, ready to type them
  // all; null where any can.
  const CanType can_type;
  // Lets go of everything held and disconnects; harmless when never used.
  const Step teardown;
  // The server lets go of all a client held when its connection closes.
  const bool released_with_connection;
};

const Backend& X11Backend();
const Backend& WlrootsBackend();
const Backend& PortalBackend();

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_BACKEND_H_
