// What a backend of ours holds down (keys, buttons, modifier keys), so that
// it releases exactly what it pressed and leaves nothing held when it goes.
#ifndef KORVEL_PLATFORM_COMMON_HELD_H_
#define KORVEL_PLATFORM_COMMON_HELD_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/common/modifiers.h"

namespace korvel_platform {

class HeldInput {
 public:
  void Note(uint32_t code, bool down) {
    const auto at = std::find(codes_.begin(), codes_.end(), code);
    if (down && at == codes_.end()) codes_.push_back(code);
    if (!down && at != codes_.end()) codes_.erase(at);
  }

  bool Holds(uint32_t code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }
  const std::vector<uint32_t>& codes() const { return codes_; }
  void Clear() { codes_.clear(); }

  // Hands each held code to `release`, the latest first, and forgets it.
  template <typename Release>
  void ReleaseAll(const Release& release) {
    while (!codes_.empty()) {
      const uint32_t code = codes_.back();
      codes_.pop_back();
      release(code);
    }
  }

 private:
  std::vector<uint32_t> codes_;
};

using HeldModifiers = std::array<bool, kModifierCount>;

// Presses (true) or releases (false) through `press(modifier, down)` what
// it takes for exactly the modifiers that `flags` ask for to be held by us;
// `press` answers whether it did (a key the person holds is theirs).
template <typename Press>
void MatchModifiers(CGEventFlags flags, HeldModifiers& held, const Press& press) {
  for (int i = 0; i < kModifierCount; ++i) {
    const bool wanted = (flags & kModifierFlags[i]) != 0;
    if (wanted != held[i] && press(static_cast<Modifier>(i), wanted)) held[i] = wanted;
  }
}

// A key's press or release through `press(down)`, with the modifiers of
// `flags` held around it through `hold(flags)`: down before the key goes
// down, up after it comes up.
template <typename Hold, typename Press>
void PressAmidModifiers(bool down, CGEventFlags flags, const Hold& hold, const Press& press) {
  if (down) hold(flags);
  press(down);
  if (!down) hold(0);
}

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_COMMON_HELD_H_
