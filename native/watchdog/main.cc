// korvel_input_watchdog HOST_PID: started by a process of ours with one
// end of a socket as standard input and the page it writes what it holds
// to (shared_record.h). When the host is gone (its end closes, or it is
// no longer this process's parent) it posts the releases of what the page
// says, as the host's own release would, through the same platform route,
// lets the route go and ends.
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "../held.h"
#include "../input/release.h"
#include "helper.h"
#include "record.h"
#include "shared_record.h"
#include "watchdog.h"

namespace korvel_watchdog {

// The watchdog watches nobody itself.
void Watch(const std::string&) {}

}  // namespace korvel_watchdog

namespace {

// How often the host's life is checked besides its end of the channel.
constexpr int kLookMilliseconds = 50;

// Waits until the host is gone.
void AwaitHostEnd(pid_t host) {
  for (;;) {
    pollfd channel{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&channel, 1, kLookMilliseconds);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0) {
      char buffer[64];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return;
    }
    // A child the host forked may hold its end open: the host's death
    // shows as a new parent too.
    if (getppid() != host) return;
  }
}

// The last whole record the host wrote; empty where there is none.
std::string LastRecord() {
  void* mapped = mmap(nullptr, sizeof(korvel_watchdog::SharedRecord), PROT_READ, MAP_SHARED,
                      korvel_watchdog::kSharedRecordDescriptor, 0);
  if (mapped == MAP_FAILED) return std::string();
  const auto* shared = static_cast<const korvel_watchdog::SharedRecord*>(mapped);
  const uint32_t slot = shared->in_use.load(std::memory_order_acquire) & 1;
  const uint32_t length = shared->length[slot];
  std::string record =
      length <= korvel_watchdog::kRecordBytes ? std::string(shared->text[slot], length) : std::string();
  munmap(mapped, sizeof(korvel_watchdog::SharedRecord));
  return record;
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
  AwaitHostEnd(host);
  std::vector<korvel::HeldPress> held;
  if (!korvel_watchdog::PressesOf(LastRecord(), held) || held.empty()) return 0;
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
