// Bounded waits on a descriptor, against deadlines on the monotonic clock of
// common/clock.h: every wait a Linux backend (X11, wlroots, the portal) makes
// for its server goes through here.
#ifndef KORVEL_PLATFORM_LINUX_WAIT_H_
#define KORVEL_PLATFORM_LINUX_WAIT_H_

namespace korvel_linux {

// Milliseconds left until `deadline` (rounded up, so a wait never ends
// before it), at least 0.
int MillisecondsUntil(double deadline);

// The poll events of `fd` among `events` that came by `deadline`; 0 when
// none did.
short WaitUntil(int fd, short events, double deadline);

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_WAIT_H_
