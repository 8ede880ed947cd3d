// What our Linux routes say on stderr: each thing once per process, so a
// host's log shows why input was refused without filling with it.
#ifndef KORVEL_PLATFORM_LINUX_SAY_ONCE_H_
#define KORVEL_PLATFORM_LINUX_SAY_ONCE_H_

#include <cstdio>
#include <mutex>
#include <string>

namespace korvel_linux {

// Writes "korvel-input: <line>" the first time `said` is passed, from
// whichever thread comes first.
inline void SayOnce(std::once_flag& said, const std::string& line) {
  std::call_once(said, [&line] { std::fprintf(stderr, "korvel-input: %s\n", line.c_str()); });
}

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_SAY_ONCE_H_
