#include "session.h"

#include <mutex>

#include "../../common/clock.h"
#include "../play.h"
#include "connection.h"
#include "keyboard.h"
#include "pointer.h"

namespace korvel_wlroots {
namespace {

std::mutex mutex;
bool after_carriage_return = false;
korvel_platform::Pace reads(korvel_platform::kReadSeconds);

// Connected with both devices ready. Every command asks for trust first,
// which takes in what the compositor has told us since the last one.
bool Up() {
  if (Connect() != Reach::kReady) return false;
  const bool fresh = connection.pointer == nullptr || connection.keyboard == nullptr;
  if (!PointerReady() || !KeyboardReady()) {
    Forget();
    return false;
  }
  // New devices are the compositor's before we answer that input works.
  return !fresh || RoundTrip();
}

constexpr korvel_wayland::Route kRoute = {MovePointer, PressButton, Scroll, PressKey, TypeText};

}  // namespace

korvel_linux::Offer Offered() {
  std::lock_guard<std::mutex> lock(mutex);
  switch (Connect()) {
    case Reach::kReady:
      return korvel_linux::Offer::kOffered;
    case Reach::kWithoutManagers:
      return korvel_linux::Offer::kNotOffered;
    case Reach::kUnreachable:
      break;
  }
  return korvel_linux::Offer::kUnreachable;
}

bool Trusted() {
  std::lock_guard<std::mutex> lock(mutex);
  // A compositor that went away shows when we read (or write): then a new
  // one is tried. Reading at most every few milliseconds keeps a burst of
  // commands at one write each.
  if (connection.display != nullptr && reads.Due()) TakeInEvents();
  return Up();
}

CGRect MainDisplayBounds() {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Up()) return CGRect{};
  const Output* main = MainOutput();
  return main != nullptr ? BoundsOf(*main) : CGRect{};
}

void PlayEvent(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!Up()) return;
  korvel_wayland::Play(kRoute, event, after_carriage_return);
  Flush();
}

void Teardown() {
  std::lock_guard<std::mutex> lock(mutex);
  if (connection.display == nullptr) return;
  ReleaseButtons();
  ReleaseKeys();
  // The compositor has our releases before our devices go.
  RoundTrip();
  Forget();
}

}  // namespace korvel_wlroots
