// The Mac's backend is the system itself: the handlers call Quartz Event
// Services, CoreGraphics display services, Accessibility and CoreFoundation
// directly (platform.h includes the frameworks), so this file only
// registers the exports. Quartz releases nothing on our behalf, and nothing
// needs it: every event a command makes is posted and released within it.
#include "../../input/face.h"

NODE_API_MODULE(korvel_input, korvel::RegisterInput)
