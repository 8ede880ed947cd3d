#include "platform/x11/per_connection.h"

#include <vector>

namespace korvel_x11 {
namespace {

struct Enlisted {
  void* state;
  ResetState reset;
};

// Made on first use: the PerConnections of other files enlist while the
// process loads, in no set order.
std::vector<Enlisted>& Everyone() {
  static std::vector<Enlisted> everyone;
  return everyone;
}

}  // namespace

void EnlistPerConnection(void* state, ResetState reset) { Everyone().push_back({state, reset}); }

void ForgetConnectionState() {
  for (const Enlisted& enlisted : Everyone()) enlisted.reset(enlisted.state);
}

}  // namespace korvel_x11
