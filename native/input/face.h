// Registration of the three functions the host application calls.
#ifndef KORVEL_INPUT_FACE_H_
#define KORVEL_INPUT_FACE_H_

#include <napi.h>

namespace korvel {

// Attaches prepare, enable and event to the exports object and returns it.
Napi::Object RegisterInput(Napi::Env env, Napi::Object exports);

}  // namespace korvel

#endif  // KORVEL_INPUT_FACE_H_
