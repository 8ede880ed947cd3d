#include "platform/linux/choice.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/linux/say_once.h"

namespace korvel_linux {
namespace {

const Backend* const kBackends[] = {&X11Backend(), &WlrootsBackend(), &PortalBackend()};

std::mutex mutex;
bool used[sizeof kBackends / sizeof kBackends[0]] = {};
// Once the session has answered, the guess is kept for the life of the
// process.
const Backend* settled = nullptr;

bool WaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display != nullptr && display[0] != '\0') || (type != nullptr && std::strcmp(type, "wayland") == 0);
}

void SayUnknown(const char* value) {
  static std::once_flag said;
  std::string known;
  for (const Backend* backend : kBackends) known += std::string(known.empty() ? "" : ", ") + backend->name;
  SayOnce(said, std::string("KORVEL_INPUT_BACKEND=\"") + value + "\" names no input backend (known: " + known +
                    "); input is refused.");
}

size_t IndexOf(const Backend* backend) {
  size_t i = 0;
  while (kBackends[i] != backend) ++i;
  return i;
}

const Backend* Use(const Backend* backend) {
  std::lock_guard<std::mutex> lock(mutex);
  used[IndexOf(backend)] = true;
  return backend;
}

const Backend* Named(const char* name) {
  for (const Backend* backend : kBackends) {
    if (std::strcmp(backend->name, name) == 0) return backend;
  }
  return nullptr;
}

}  // namespace

const Backend* ChosenBackend() {
  const char* forced = std::getenv("KORVEL_INPUT_BACKEND");
  if (forced != nullptr && forced[0] != '\0') {
    const Backend* backend = Named(forced);
    if (backend == nullptr) SayUnknown(forced);
    return backend != nullptr ? Use(backend) : nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (settled != nullptr) return settled;
  }
  const Backend* guess = &X11Backend();
  // Asked again while no compositor (or bus) answers: it may not have
  // started yet. The compositor's own protocols first: they need no consent.
  bool answered = true;
  if (WaylandSession()) {
    for (const Backend* wayland : {&WlrootsBackend(), &PortalBackend()}) {
      const Offer offer = Use(wayland)->offer();
      if (offer == Offer::kUnreachable) answered = false;
      if (offer != Offer::kOffered) continue;
      guess = wayland;
      answered = true;
      break;
    }
  }
  Use(guess);
  if (answered) {
    std::lock_guard<std::mutex> lock(mutex);
    settled = guess;
  }
  return guess;
}

void TeardownAll() {
  for (size_t i = 0; i < sizeof kBackends / sizeof kBackends[0]; ++i) {
    bool was_used;
    {
      std::lock_guard<std::mutex> lock(mutex);
      was_used = used[i];
    }
    if (was_used) kBackends[i]->teardown();
  }
}

}  // namespace korvel_linux
