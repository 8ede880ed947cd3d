// Which backend drives input in this process: the one KORVEL_INPUT_BACKEND
// names, else the one the session offers (a Wayland compositor's own route,
// else X11).
#ifndef KORVEL_PLATFORM_LINUX_CHOICE_H_
#define KORVEL_PLATFORM_LINUX_CHOICE_H_

#include "platform/linux/backend.h"

namespace korvel_linux {

// Null when KORVEL_INPUT_BACKEND names no backend (said once on stderr).
const Backend* ChosenBackend();

// Every backend this process has used.
void TeardownAll();

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_CHOICE_H_
