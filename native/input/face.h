// Registration of the functions the host application calls.
#ifndef KORVEL_INPUT_FACE_H_
#define KORVEL_INPUT_FACE_H_

#include <napi.h>

namespace korvel {

// Attaches prepare, enable and event to the exports object and returns it.
// When the last environment that registered goes, what commands hold comes
// up, then `last_gone` (the backend's own teardown, where there is one)
// runs.
Napi::Object RegisterInput(Napi::Env env, Napi::Object exports, void (*last_gone)() = nullptr);

}  // namespace korvel

#endif  // KORVEL_INPUT_FACE_H_
