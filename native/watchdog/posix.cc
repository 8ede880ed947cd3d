// The watchdog on Linux and the Mac: korvel_input_watchdog beside the
// module file, started with posix_spawn in a process group of its own (a
// terminal's Ctrl+C to the host's group reaches the host, not it), reading
// records on one end of a socket pair whose other end only this process
// holds (close-on-exec: children of the host never inherit it).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "watchdog.h"

extern char** environ;

namespace korvel_watchdog {
namespace {

std::mutex mutex;
bool tried = false;
int channel = -1;

// The helper's path: the module file's folder.
std::string HelperPath() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&Watch), &info) == 0 || info.dli_fname == nullptr) return std::string();
  const std::string module = info.dli_fname;
  const size_t slash = module.rfind('/');
  return (slash == std::string::npos ? std::string(".") : module.substr(0, slash)) + "/korvel_input_watchdog";
}

int Start() {
  const std::string helper = HelperPath();
  if (helper.empty() || access(helper.c_str(), X_OK) != 0) return -1;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return -1;
  // Ours only: a child this process starts never holds the helper's end
  // open past our death.
  for (int end : ends) fcntl(end, F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const std::string host = std::to_string(getpid());
  char* const argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(host.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return -1;
  }
  return ends[0];
}

}  // namespace

void Watch(const std::string& record) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!tried) {
    if (record.empty()) return;
    tried = true;
    channel = Start();
  }
  if (channel < 0) return;
  const std::string line = record + "\n";
  // Never a signal or a wait for the host: a helper that is gone or stuck
  // costs a record, not the process.
  if (send(channel, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) {
    close(channel);
    channel = -1;
  }
}

}  // namespace korvel_watchdog
