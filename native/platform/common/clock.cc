#include "platform/common/clock.h"

#include <chrono>

namespace korvel_platform {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace korvel_platform
