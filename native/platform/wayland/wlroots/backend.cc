// The wlroots route for the Linux chooser: the compositor's virtual pointer
// and keyboard protocols, with no permission prompt.
#include "../../linux/backend.h"
#include "session.h"

namespace korvel_linux {

const Backend& WlrootsBackend() {
  static const Backend backend = {"wlroots",
                                  korvel_wlroots::Offered,
                                  korvel_wlroots::Trusted,
                                  korvel_wlroots::Trusted,
                                  korvel_wlroots::MainDisplayBounds,
                                  korvel_wlroots::PlayEvent,
                                  korvel_wlroots::Teardown};
  return backend;
}

}  // namespace korvel_linux
