// The keyboard commands: "text" and "key".
#ifndef KORVEL_KEYBOARD_KEYBOARD_H_
#define KORVEL_KEYBOARD_KEYBOARD_H_

#include <napi.h>

namespace korvel {

bool Text(const Napi::Object& command);
bool Key(const Napi::Object& command);

}  // namespace korvel

#endif  // KORVEL_KEYBOARD_KEYBOARD_H_
