// The portal route for the Linux chooser: the desktop portal's RemoteDesktop
// session, with the person's consent, and libei on the descriptor it gives.
#include "../../linux/backend.h"
#include "session.h"

namespace korvel_linux {

const Backend& PortalBackend() {
  static const Backend backend = {"portal",
                                  korvel_portal::Offered,
                                  korvel_portal::Ask,
                                  korvel_portal::Trusted,
                                  korvel_portal::MainDisplayBounds,
                                  korvel_portal::PlayEvent,
                                  korvel_portal::Teardown};
  return backend;
}

}  // namespace korvel_linux
