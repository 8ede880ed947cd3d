// What the X11 backend learns or holds through one connection to the
// server. Each file keeps its share in a PerConnection, and all of them
// are reset together when the connection closes: nothing of one connection
// reaches the next, and no hand-kept list of resets can miss a new piece.
#ifndef KORVEL_PLATFORM_X11_PER_CONNECTION_H_
#define KORVEL_PLATFORM_X11_PER_CONNECTION_H_

namespace korvel_x11 {

using ResetState = void (*)(void* state);
// Made at load, once per PerConnection (namespace-scope objects only).
void EnlistPerConnection(void* state, ResetState reset);

// Every PerConnection back to its State() (the connection closed).
void ForgetConnectionState();

template <typename State>
class PerConnection {
 public:
  PerConnection() {
    EnlistPerConnection(&state_, [](void* state) { *static_cast<State*>(state) = State(); });
  }
  PerConnection(const PerConnection&) = delete;
  PerConnection& operator=(const PerConnection&) = delete;

  State* operator->() { return &state_; }
  const State* operator->() const { return &state_; }

 private:
  State state_{};
};

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_PER_CONNECTION_H_
