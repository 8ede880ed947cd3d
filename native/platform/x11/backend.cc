// The X11 route for the Linux chooser: trust is a working connection with
// XTEST, the main display is the RandR primary monitor, and events are
// played through XTest.
#include "../linux/backend.h"
#include "session.h"

namespace korvel_linux {

const Backend& X11Backend() {
  static const Backend backend = {"x11", nullptr, korvel_x11::Trusted, korvel_x11::Trusted, korvel_x11::MainDisplayBounds,
                                  korvel_x11::PlayEvent, korvel_x11::Teardown};
  return backend;
}

}  // namespace korvel_linux
