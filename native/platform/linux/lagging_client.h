// What we assume of a busy client (GTK, Chromium, an X toolkit): it handles
// the key presses it was sent on its own time, one in kClientKeySeconds, and
// is never further behind than kMostClientLagSeconds. A keymap that gives
// keycodes other meanings is put in place only once such a client is done
// with the presses made on the one before (it may read them against the
// keymap it holds when it handles them).
#ifndef KORVEL_PLATFORM_LINUX_LAGGING_CLIENT_H_
#define KORVEL_PLATFORM_LINUX_LAGGING_CLIENT_H_

namespace korvel_linux {

class LaggingClient {
 public:
  // A key press goes out now.
  void NotePress();
  // When the client has handled every press noted (monotonic seconds).
  double DoneAt() const { return done_at_; }

 private:
  double done_at_ = 0;
};

// Returns at `moment` (monotonic seconds), at once when it has passed.
void SleepUntil(double moment);

}  // namespace korvel_linux

#endif  // KORVEL_PLATFORM_LINUX_LAGGING_CLIENT_H_
