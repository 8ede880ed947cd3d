// Registers the exports where the platform layer is ours, with a cleanup
// hook so that nothing the backend holds stays held when the last
// environment that loaded the module goes away.
#include <napi.h>

#include <atomic>

#include "../../input/face.h"
#include "../../input/release.h"
#include "../events.h"

namespace {

std::atomic<int> environments{0};

void Leave() {
  if (--environments > 0) return;
  // What commands hold comes up as commands would let it go; then the
  // backend lets go of anything else it holds.
  korvel::ReleaseEverythingHeld();
  korvel_platform::Teardown();
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  korvel::RegisterInput(env, exports);
  if (!env.AddCleanupHook(Leave).IsEmpty()) ++environments;
  return exports;
}

}  // namespace

NODE_API_MODULE(korvel_input, Init)
