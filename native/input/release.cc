#include "input/release.h"

#include "held_record.h"
#include "keyboard/keystroke.h"
#include "platform/platform.h"
#include "pointer/mouse.h"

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
  // Outside a command too (enable(false), the module going): the releases
  // go out now, with any the system refused before.
  KorvelCommandEnded();
}

bool Release(const Napi::Object&) {
  ReleaseEverythingHeld();
  return true;
}

}  // namespace korvel
