// The Mac's backend is the system itself: the handlers call Quartz Event
// Services, CoreGraphics display services, Accessibility and CoreFoundation
// directly (platform.h includes the frameworks), so this file only
// registers the exports.
#include "input/face.h"

namespace {

Napi::Object Init(Napi::Env env, Napi::Object exports) { return korvel::RegisterInput(env, exports); }

}  // namespace

NODE_API_MODULE(korvel_input, Init)
