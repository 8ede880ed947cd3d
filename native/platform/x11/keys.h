// Keys and text through XTest: named keys on the keycodes of the physical
// keys, text on the layout's keys where it has them and on spare keys
// mapped for the purpose where it does not.
#ifndef KORVEL_PLATFORM_X11_KEYS_H_
#define KORVEL_PLATFORM_X11_KEYS_H_

#include "../events.h"

namespace korvel_x11 {

// Reads the keymap again, keeping our spare keys out of the layout.
void ReloadKeymap();

void PlayKey(const __CGEvent& event);

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_KEYS_H_
