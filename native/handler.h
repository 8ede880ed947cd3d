// What every command handler is: given the command object, it answers true
// (carried out) or false (refused), making every check that can refuse before
// it posts anything.
#ifndef KORVEL_HANDLER_H_
#define KORVEL_HANDLER_H_

#include <napi.h>

namespace korvel {

using Handler = bool (*)(const Napi::Object& command);

// A getter on the command threw while it was read: its exception is pending,
// the values read are fallbacks, and nothing may be posted from them.
inline bool ReadsFailed(const Napi::Object& command) { return command.Env().IsExceptionPending(); }

}  // namespace korvel

#endif  // KORVEL_HANDLER_H_
