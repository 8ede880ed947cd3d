// Holds a slim reader/writer lock, exclusively, for as long as it lives.
#ifndef KORVEL_PLATFORM_WINDOWS_LOCKED_H_
#define KORVEL_PLATFORM_WINDOWS_LOCKED_H_

#include <windows.h>

namespace korvel_windows {

class Locked {
 public:
  explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Locked() { ReleaseSRWLockExclusive(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SRWLOCK& lock_;
};

}  // namespace korvel_windows

#endif  // KORVEL_PLATFORM_WINDOWS_LOCKED_H_
