// The one way a posted event becomes input on every backend of ours (X11,
// wlroots, the portal, Windows): a backend says what it does for each
// intent (a move, a button, the wheel, a key, text), and the route turns
// each Quartz-shaped event into those intents. The rule that a carriage
// return ending one text and a line feed starting the next are one line
// end lives here too, once.
#ifndef KORVEL_PLATFORM_ROUTE_H_
#define KORVEL_PLATFORM_ROUTE_H_

#include <cstdint>
#include <vector>

#include "platform/events.h"

namespace korvel_platform {

enum class Button { kLeft, kRight, kMiddle, kBack, kForward };

// One turn of the wheels, as the Mac's wheels count: positive vertical
// scrolls up, positive horizontal scrolls left; in lines (notches), or in
// a browser's pixels (kPixelsPerNotch to a notch).
struct WheelTurn {
  int32_t vertical;
  int32_t horizontal;
  bool pixels;
};

// A browser's wheel pixels (WheelEvent.deltaMode 0) in one notch of a
// mouse wheel, where the system's wheel turns in notches: Chromium and
// Firefox report 120 for a notch, as Windows' WHEEL_DELTA counts it.
constexpr int32_t kPixelsPerNotch = 120;

// A turn in whole notches, for a system whose wheel turns only in them: a
// browser's pixels make a notch per kPixelsPerNotch, what is short of one
// kept in `left` (vertical, horizontal) for the next turn; lines are
// notches already.
inline WheelTurn InNotches(const WheelTurn& turn, int32_t (&left)[2]) {
  if (!turn.pixels) return turn;
  int32_t notches[2] = {turn.vertical, turn.horizontal};
  for (int i = 0; i < 2; ++i) {
    left[i] += notches[i];
    notches[i] = left[i] / kPixelsPerNotch;
    left[i] -= notches[i] * kPixelsPerNotch;
  }
  return WheelTurn{notches[0], notches[1], false};
}

// Every intent is a constructor argument: a backend that leaves one out
// does not compile, on any compiler (an aggregate would take a missing
// entry as null and call it at run time). No two intents share a type, so
// two given in the wrong order do not compile either.
struct Intents {
  using Move = void (*)(CGPoint point);
  // The pointer moved by a step of whole units, as the system's own
  // relative motion (what readers of raw motion receive); `landing` is
  // where the step takes it as far as the module knows (from its last
  // point, held within the displays).
  using MoveBy = void (*)(int32_t dx, int32_t dy, CGPoint landing);
  // After the move to where it is pressed or released.
  using Press = void (*)(Button button, bool down);
  using Turn = void (*)(const WheelTurn& turn);
  // A physical key by its Mac key code, with the modifiers of `flags` held
  // around it.
  using Key = void (*)(uint16_t mac_code, bool down, CGEventFlags flags);
  // A modifier key held by keydown goes up for a text, to go down again
  // (through `key`) before the next event that is not text.
  using Lift = void (*)(uint16_t mac_code);
  // The characters of a text (CodePoints of common/text.h), once per text.
  using Type = void (*)(const std::vector<uint32_t>& code_points);

  Intents(Move move_to, MoveBy move_by_step, Press press, Turn turn, Key key_of, Lift lift_for_text, Type type_text)
      : move(move_to),
        move_by(move_by_step),
        button(press),
        scroll(turn),
        key(key_of),
        lift(lift_for_text),
        text(type_text) {}

  const Move move;
  const MoveBy move_by;
  const Press button;
  const Turn scroll;
  const Key key;
  const Lift lift;
  const Type text;
};

// A lift that is a plain release: for backends where a key's release is
// the same whatever follows it.
template <void (*key)(uint16_t mac_code, bool down, CGEventFlags flags)>
void LiftByReleasing(uint16_t mac_code) {
  key(mac_code, false, 0);
}

// Whose rhythm a held key repeats in. Where the host repeats held keys by
// itself (the X server repeats a held XTest key; Wayland clients repeat
// from the compositor's settings), the viewer's repeated presses would
// double the stream and are dropped; where nothing repeats injected keys
// (Windows), they are the stream.
enum class Repeats { kHosts, kViewers };

// Plays events through one backend's intents. Not thread-safe: each backend
// plays under its own lock.
class Route {
 public:
  Route(const Intents& intents, Repeats repeats) : intents_(intents), repeats_(repeats) {}

  void Play(const __CGEvent& event);
  // The backend starts afresh (a new connection): no text ran before, and
  // it holds nothing.
  void Restart() {
    after_carriage_return_ = false;
    modifier_keys_.clear();
    modifiers_lifted_ = false;
  }

 private:
  void PlayMouse(const __CGEvent& event);
  void PlayKey(const __CGEvent& event);
  void PlayText(const __CGEvent& event);
  CGEventFlags ModifiersHeldByKeys() const;
  void LiftModifierKeys();
  void RestoreModifierKeys();

  const Intents intents_;
  const Repeats repeats_;
  bool after_carriage_return_ = false;
  // The modifier keys held by key events of their own (keydown), by key
  // code: their flags on later events are already held, and text types
  // around them.
  std::vector<uint16_t> modifier_keys_;
  // Those keys are up for texts: once for a run of texts (and the pieces
  // of one), down again before the next event that is not text.
  bool modifiers_lifted_ = false;
};

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_ROUTE_H_
