// The keyboard commands: "text" and "key", and the held keys: "keydown" and
// "keyup".
#ifndef KORVEL_KEYBOARD_KEYBOARD_H_
#define KORVEL_KEYBOARD_KEYBOARD_H_

#include <napi.h>

#include "held_record.h"

namespace korvel {

bool Text(const Napi::Object& command);
bool Key(const Napi::Object& command);
bool KeyDown(const Napi::Object& command);
bool KeyUp(const Napi::Object& command);

}  // namespace korvel

#endif  // KORVEL_KEYBOARD_KEYBOARD_H_
