// What every command handler is: given the command object, it answers true
// (carried out) or false (refused), making every check that can refuse before
// it posts anything.
#ifndef KORVEL_HANDLER_H_
#define KORVEL_HANDLER_H_

#include <napi.h>

#include "input/refusal.h"
#include "platform/platform.h"

namespace korvel {

using Handler = bool (*)(const Napi::Object& command);

// A getter on the command threw while it was read: its exception is pending,
// the values read are fallbacks, and nothing may be posted from them.
inline bool ReadsFailed(const Napi::Object& command) {
  return command.Env().IsExceptionPending() && !Refuse(kMalformed);
}

// Input posted now would reach its window (KorvelReaches); refused as
// blocked by the system where it would not.
inline bool Reaches(const CGPoint* at) { return KorvelReaches(at) || Refuse(kBlocked); }

}  // namespace korvel

#endif  // KORVEL_HANDLER_H_
