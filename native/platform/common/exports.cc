// Registers the exports where the platform layer is ours: when the last
// environment that loaded the module goes, the backend lets go of anything
// it still holds.
#include <napi.h>

#include "input/face.h"
#include "platform/events.h"

namespace {

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  return korvel::RegisterInput(env, exports, korvel_platform::Teardown);
}

}  // namespace

NODE_API_MODULE(korvel_input, Init)
