// The Mac's backend is the system itself: the handlers call Quartz Event
// Services, CoreGraphics display services, Accessibility and CoreFoundation
// directly (platform.h includes the frameworks), so this file only
// registers the exports, with a cleanup hook so that what commands hold
// (keydown, mousedown) comes up when the last environment goes.
#include <atomic>

#include "../../input/face.h"
#include "../../input/release.h"

namespace {

std::atomic<int> environments{0};

void Leave() {
  if (--environments == 0) korvel::ReleaseEverythingHeld();
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  korvel::RegisterInput(env, exports);
  if (!env.AddCleanupHook(Leave).IsEmpty()) ++environments;
  return exports;
}

}  // namespace

NODE_API_MODULE(korvel_input, Init)
