// korvel_input_watchdog HOST_PID: started by a process of ours with its
// records on standard input (one line each, the last one whole is what the
// host holds). When the host is gone (its end closes, or it is no longer
// this process's parent) it posts the releases of what that record holds,
// as the host's own release would, through the same platform route, lets
// the route go and ends.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "../held.h"
#include "../input/release.h"
#include "helper.h"
#include "record.h"
#include "watchdog.h"

namespace korvel_watchdog {

// The watchdog watches nobody itself.
void Watch(const std::string&) {}

}  // namespace korvel_watchdog

namespace {

// How often the host's life is checked besides its end of the channel.
constexpr int kLookMilliseconds = 50;

// Reads records until the host is gone; answers the last whole one.
std::string LastRecord(pid_t host) {
  std::string pending;
  std::string last;
  for (;;) {
    pollfd channel{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&channel, 1, kLookMilliseconds);
    if (ready < 0 && errno != EINTR) return last;
    if (ready > 0) {
      char buffer[4096];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return last;
      if (got > 0) pending.append(buffer, static_cast<size_t>(got));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        last = pending.substr(0, end);
      }
    }
    // A child the host forked may hold its end open: the host's death
    // shows as a new parent too.
    if (getppid() != host) return last;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const pid_t host = static_cast<pid_t>(std::atol(argv[1]));
  // A terminal's signals to the host's session are not for us: we end when
  // the host does.
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  std::vector<korvel::HeldPress> held;
  if (!korvel_watchdog::PressesOf(LastRecord(host), held) || held.empty()) return 0;
  // Where the system lets go of a gone client's input itself, a second
  // client has nothing to do (and the desktop portal would ask the person).
  if (korvel_watchdog::SystemLetGo()) return 0;
  for (const korvel::HeldPress& press : held) {
    if (press.key != nullptr) {
      korvel::NoteKeyDown(*press.key);
    } else {
      korvel::NoteButtonDown(press.button, press.at, press.click_state);
    }
  }
  korvel::ReleaseEverythingHeld();
  korvel_watchdog::LeaveRoute();
  return 0;
}
