#include "platform/linux/wait.h"

#include <poll.h>

#include <cerrno>
#include <cmath>

#include "platform/common/clock.h"

namespace korvel_linux {

int MillisecondsUntil(double deadline) {
  const double left = deadline - korvel_platform::Now();
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left * 1000));
}

short WaitUntil(int fd, short events, double deadline) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = poll(&entry, 1, MillisecondsUntil(deadline));
    if (ready > 0) return entry.revents;
    if (ready == 0 || errno != EINTR) return 0;
  }
}

}  // namespace korvel_linux
