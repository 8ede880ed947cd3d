// The portal route for the Linux chooser: the desktop portal's RemoteDesktop
// session, with the person's consent, and libei on the descriptor it gives.
#include <mutex>

#include "platform/common/clock.h"
#include "platform/linux/backend.h"
#include "platform/route.h"
#include "platform/wayland/portal/conversation.h"
#include "platform/wayland/portal/eis.h"
#include "platform/wayland/portal/keyboard_layouts.h"
#include "platform/wayland/portal/keys.h"

namespace korvel_portal {
namespace {

std::mutex mutex;
// What the portal and the EIS server say is taken in at most this often
// while commands keep coming.
korvel_platform::Pace reads(korvel_platform::kReadSeconds);

void Move(CGPoint point) { EisMove(point.x, point.y); }
void MoveBy(int32_t dx, int32_t dy, CGPoint) { EisMoveBy(dx, dy); }

korvel_platform::Route route({Move, MoveBy, PressButton, EisScroll, PressKey,
                              korvel_platform::LiftByReleasing<PressKey>, TypeText},
                             korvel_platform::Repeats::kHosts);

// A connection given up: what we held there, its server let go of.
void DropEisConnection() {
  CloseEis();
  ForgetHeld();
}

// Takes in what the portal and the EIS server said; once consent is there,
// connects to EIS. True when input can be posted now.
bool InputReady(bool read_now = false) {
  if (reads.Due(read_now)) {
    TakeInAnswers();
    TakeInEis();
  }
  if (CurrentConsent() != Consent::kGranted) {
    DropEisConnection();
    return false;
  }
  if (!EisReady()) {
    DropEisConnection();
    // A session whose EIS server went away, or never gave devices, is over:
    // the next prepare() asks again.
    const int fd = ConnectToEis();
    if (fd < 0 || !OpenEis(fd)) {
      EndConversation();
      return false;
    }
    // A new connection: nothing typed on it yet, nothing held.
    route.Restart();
  }
  uint32_t group = 0;
  if (DesktopLayout(group)) EisUseDesktopGroup(group);
  return true;
}

korvel_linux::Offer Offered() {
  std::lock_guard<std::mutex> lock(mutex);
  return ReachPortal();
}

bool Ask() {
  std::lock_guard<std::mutex> lock(mutex);
  AskForConsent();
  return InputReady(true);
}

bool Trusted() {
  std::lock_guard<std::mutex> lock(mutex);
  return InputReady();
}

CGRect MainDisplayBounds() {
  std::lock_guard<std::mutex> lock(mutex);
  return InputReady() ? EisMainRegion() : CGRect{};
}

std::vector<korvel_platform::Display> DisplayList() {
  std::lock_guard<std::mutex> lock(mutex);
  return InputReady() ? EisRegions() : std::vector<korvel_platform::Display>{};
}

void PlayEvent(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!InputReady()) return;
  route.Play(event);
}

bool CanType(const std::vector<uint32_t>& code_points) {
  std::lock_guard<std::mutex> lock(mutex);
  return InputReady() && KeymapTypes(code_points);
}

void Teardown() {
  std::lock_guard<std::mutex> lock(mutex);
  TakeInEis();
  if (EisReady()) ReleaseAll();
  CloseEis();
  EndConversation();
}

}  // namespace
}  // namespace korvel_portal

namespace korvel_linux {

const Backend& PortalBackend() {
  static const Backend backend = {"portal", korvel_portal::Offered, korvel_portal::Ask, korvel_portal::Trusted,
                                  korvel_portal::MainDisplayBounds, korvel_portal::DisplayList,
                                  korvel_portal::PlayEvent, nullptr, korvel_portal::CanType, korvel_portal::Teardown,
                                  // GNOME and KDE let go of a gone EIS client's keys and buttons.
                                  true};
  return backend;
}

}  // namespace korvel_linux
