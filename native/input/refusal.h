// Why the last command of this thread was refused, beside the one error
// message every refusal throws: a short fixed reason and the property it
// concerns. Nothing is logged for it.
#ifndef KORVEL_INPUT_REFUSAL_H_
#define KORVEL_INPUT_REFUSAL_H_

namespace korvel {

struct Refusal {
  const char* reason;    // null after a command carried out
  const char* property;  // null where no one property is at fault
};

// The reasons, as lastRefusal() gives them.
constexpr char kDisabled[] = "disabled";
constexpr char kNotTrusted[] = "not trusted";
constexpr char kMalformed[] = "malformed";
constexpr char kUnknownCommand[] = "unknown command";
constexpr char kUnknownKey[] = "unknown key";
constexpr char kNotHeld[] = "not held";
constexpr char kHeldAlready[] = "held already";
constexpr char kOutOfBounds[] = "out of bounds";
constexpr char kDisplayGone[] = "display gone";
constexpr char kCannotType[] = "cannot type";
constexpr char kBlocked[] = "blocked by the system";

// Records why the command is refused (the first reason given holds) and
// answers false, for a handler to return.
bool Refuse(const char* reason, const char* property = nullptr);
// A command starts: nothing refused yet.
void ClearRefusal();
Refusal LastRefusal();

}  // namespace korvel

#endif  // KORVEL_INPUT_REFUSAL_H_
