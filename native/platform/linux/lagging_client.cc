#include "platform/linux/lagging_client.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/common/clock.h"

namespace korvel_linux {
namespace {

constexpr double kClientKeySeconds = 0.02;
constexpr double kMostClientLagSeconds = 3;

}  // namespace

void LaggingClient::NotePress() {
  const double now = korvel_platform::Now();
  done_at_ = std::min(std::max(done_at_, now) + kClientKeySeconds, now + kMostClientLagSeconds);
}

void SleepUntil(double moment) {
  const double wait = moment - korvel_platform::Now();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace korvel_linux
