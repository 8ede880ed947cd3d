// The production module on X11: the common registration, plus a cleanup
// hook so that nothing we hold stays held when the last environment that
// loaded the module goes away.
#include <napi.h>

#include <atomic>

#include "../../input/module.h"
#include "session.h"

namespace {

std::atomic<int> environments{0};

void Leave(void*) {
  if (--environments == 0) korvel_x11::Teardown();
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  korvel::RegisterInput(env, exports);
  if (napi_add_env_cleanup_hook(env, Leave, nullptr) == napi_ok) ++environments;
  return exports;
}

}  // namespace

NODE_API_MODULE(korvel_input, Init)
