// The watchdog on Linux and the Mac: korvel_input_watchdog beside the
// module file, started with posix_spawn in a process group of its own (a
// terminal's Ctrl+C to the host's group reaches the host, not it). It
// reads what is held from a page both map (shared_record.h), and learns of
// the host's end when its end of a socket pair closes: the other end only
// this process holds (close-on-exec: children of the host never inherit
// it).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "watchdog/shared_record.h"
#include "watchdog/start.h"
#include "watchdog/watchdog.h"

extern char** environ;

namespace korvel_watchdog {
namespace {

// Kept open for the process's life: its closing is the watchdog's word.
int channel = -1;

// The helper's path: the module file's folder.
std::string HelperPath() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&Watch), &info) == 0 || info.dli_fname == nullptr) return std::string();
  const std::string module = info.dli_fname;
  const size_t slash = module.rfind('/');
  return (slash == std::string::npos ? std::string(".") : module.substr(0, slash)) + "/korvel_input_watchdog";
}

// A page of memory with a descriptor to hand on, for this user alone and,
// where the system can seal it, of its one size for good (a page shrunk
// under the watchdog would end it); -1 where there is none.
int SharedPage() {
#ifdef __APPLE__
  const std::string name = "/korvel-input-" + std::to_string(getpid());
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) shm_unlink(name.c_str());
#else
  const int fd = memfd_create("korvel-input-held", MFD_CLOEXEC | MFD_ALLOW_SEALING);
#endif
  if (fd < 0) return -1;
  if (fchmod(fd, 0600) != 0 || ftruncate(fd, sizeof(SharedRecord)) != 0) {
    close(fd);
    return -1;
  }
#ifndef __APPLE__
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
#endif
  return fd;
}

}  // namespace

Started StartWatchdog() {
  const std::string helper = HelperPath();
  if (helper.empty() || access(helper.c_str(), X_OK) != 0) return Started{nullptr, {"missing", helper}};
  const int page = SharedPage();
  if (page < 0) return Started{nullptr, {"failed", "no shared page for the record"}};
  void* mapped = mmap(nullptr, sizeof(SharedRecord), PROT_READ | PROT_WRITE, MAP_SHARED, page, 0);
  int ends[2];
  if (mapped == MAP_FAILED || socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    if (mapped != MAP_FAILED) munmap(mapped, sizeof(SharedRecord));
    close(page);
    return Started{nullptr, {"failed", "no channel to it"}};
  }
  // Ours only: a child this process starts never holds the helper's end
  // open past our death.
  for (int fd : {ends[0], ends[1], page}) fcntl(fd, F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, page, kSharedRecordDescriptor);
#ifdef __APPLE__
  // Nothing else of the host's: what the host left open without
  // close-on-exec stays with the host (stderr kept for the watchdog's word).
  posix_spawn_file_actions_addinherit_np(&actions, STDERR_FILENO);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_CLOEXEC_DEFAULT);
#else
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
#endif
  posix_spawnattr_setpgroup(&attributes, 0);
  const std::string host = std::to_string(getpid());
  char* const argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(host.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  close(page);
  if (spawned != 0) {
    close(ends[0]);
    munmap(mapped, sizeof(SharedRecord));
    return Started{nullptr, {"failed", std::string("it did not start: ") + std::strerror(spawned)}};
  }
  channel = ends[0];
  return Started{static_cast<SharedRecord*>(mapped), {"running", helper}};
}

}  // namespace korvel_watchdog
