#include "input/refusal.h"

namespace korvel {
namespace {

// Each thread (the main one, each worker) has its own last command.
thread_local Refusal last{nullptr, nullptr};

}  // namespace

bool Refuse(const char* reason, const char* property) {
  if (last.reason == nullptr) last = Refusal{reason, property};
  return false;
}

void ClearRefusal() { last = Refusal{nullptr, nullptr}; }

Refusal LastRefusal() { return last; }

}  // namespace korvel
