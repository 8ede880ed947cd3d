#include "watchdog/record.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvel_watchdog {

// "k56" for a key, "b1@399.5,299.5#2" for a button; space between them.
std::string RecordOf(const std::vector<korvel::HeldPress>& held) {
  std::string record;
  char piece[96];
  for (const korvel::HeldPress& press : held) {
    if (press.key != nullptr) {
      std::snprintf(piece, sizeof piece, "k%u", static_cast<unsigned>(press.key->mac));
    } else {
      std::snprintf(piece, sizeof piece, "b%u@%.17g,%.17g#%d", static_cast<unsigned>(press.button), press.at.x,
                    press.at.y, press.click_state);
    }
    if (!record.empty()) record += ' ';
    record += piece;
  }
  return record;
}

bool PressesOf(const std::string& record, std::vector<korvel::HeldPress>& held) {
  held.clear();
  const char* at = record.c_str();
  while (*at != '\0') {
    char* end = nullptr;
    if (*at == 'k') {
      const unsigned long code = std::strtoul(at + 1, &end, 10);
      const korvel_keys::Key* key = code <= 0xffff ? korvel_keys::KeyByMacCode(static_cast<uint16_t>(code)) : nullptr;
      if (end == at + 1 || key == nullptr) return false;
      held.push_back(korvel::HeldPress{key, kCGMouseButtonLeft, CGPoint{}, 0});
    } else if (*at == 'b') {
      const unsigned long button = std::strtoul(at + 1, &end, 10);
      if (end == at + 1 || *end != '@' || button > 31) return false;
      const double x = std::strtod(end + 1, &end);
      if (*end != ',') return false;
      const double y = std::strtod(end + 1, &end);
      if (*end != '#' || !std::isfinite(x) || !std::isfinite(y)) return false;
      const long click_state = std::strtol(end + 1, &end, 10);
      held.push_back(
          korvel::HeldPress{nullptr, static_cast<CGMouseButton>(button), CGPoint{x, y}, static_cast<int>(click_state)});
    } else {
      return false;
    }
    at = end;
    if (*at == ' ') ++at;
  }
  return true;
}

}  // namespace korvel_watchdog
