#include "session.h"

#include <mutex>

#include "../../common/clock.h"
#include "../play.h"
#include "conversation.h"
#include "eis.h"
#include "keys.h"

namespace korvel_portal {
namespace {

std::mutex mutex;
bool after_carriage_return = false;
// What the portal and the EIS server say is taken in at most this often
// while commands keep coming.
korvel_platform::Pace reads(korvel_platform::kReadSeconds);

// A connection given up: what we held there, its server let go of.
void LetGo() {
  CloseEis();
  ForgetHeld();
}

// Takes in what the portal and the EIS server said; once consent is there,
// connects to EIS. True when input can be posted now.
bool Up(bool read_now = false) {
  if (reads.Due(read_now)) {
    TakeInAnswers();
    TakeInEis();
  }
  if (CurrentConsent() != Consent::kGranted) {
    LetGo();
    return false;
  }
  if (EisReady()) return true;
  LetGo();
  // A session whose EIS server went away, or never gave devices, is over:
  // the next prepare() asks again.
  const int fd = ConnectToEis();
  if (fd >= 0 && OpenEis(fd)) return true;
  EndConversation();
  return false;
}

void Move(CGPoint point) { EisMove(point.x, point.y); }

constexpr korvel_wayland::Route kRoute = {Move, PressButton, EisScroll, PressKey, TypeText};

}  // namespace

korvel_linux::Offer Offered() {
  std::lock_guard<std::mutex> lock(mutex);
  switch (ReachPortal()) {
    case Reach::kReady:
      return korvel_linux::Offer::kOffered;
    case Reach::kWithoutRemoteDesktop:
      return korvel_linux::Offer::kNotOffered;
    case Reach::kUnreachable:
      break;
  }
  return korvel_linux::Offer::kUnreachable;
}

bool Ask() {
  std::lock_guard<std::mutex> lock(mutex);
  AskForConsent();
  return Up(true);
}

bool Trusted() {
  std::lock_guard<std::mutex> lock(mutex);
  return Up();
}

CGRect MainDisplayBounds() {
  std::lock_guard<std::mutex> lock(mutex);
  return Up() ? EisMainRegion() : CGRect{};
}

void PlayEvent(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Up()) return;
  korvel_wayland::Play(kRoute, event, after_carriage_return);
}

void Teardown() {
  std::lock_guard<std::mutex> lock(mutex);
  TakeInEis();
  if (EisReady()) ReleaseAll();
  CloseEis();
  EndConversation();
}

}  // namespace korvel_portal
