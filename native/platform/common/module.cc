// The production module where the platform layer is ours: the common
// registration, plus a cleanup hook so that nothing the backend holds stays
// held when the last environment that loaded the module goes away.
#include <napi.h>

#include <atomic>
#include <new>

#include "../../input/module.h"
#include "../events.h"

namespace {

std::atomic<int> environments{0};

// One per registration: the same hook with the same argument twice in one
// environment (the module loaded twice) would abort the process.
struct Registration {};

void Leave(void* registration) {
  delete static_cast<Registration*>(registration);
  if (--environments == 0) korvel_platform::Teardown();
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  korvel::RegisterInput(env, exports);
  auto* registration = new (std::nothrow) Registration;
  if (registration == nullptr) return exports;
  if (napi_add_env_cleanup_hook(env, Leave, registration) == napi_ok) {
    ++environments;
  } else {
    delete registration;
  }
  return exports;
}

}  // namespace

NODE_API_MODULE(korvel_input, Init)
