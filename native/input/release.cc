#include "release.h"

#include "../held.h"
#include "../keyboard/keyboard.h"
#include "../pointer/pointer.h"

namespace korvel {

void ReleaseEverythingHeld() {
  // One at a time: each release's event carries what is still held.
  HeldPress press;
  while (TakeLastHeld(press)) {
    if (press.key != nullptr) {
      ReleaseKey(press);
    } else {
      ReleaseButton(press);
    }
  }
}

bool Release(const Napi::Object&) {
  ReleaseEverythingHeld();
  return true;
}

}  // namespace korvel
