// "keydown" and "keyup": any physical key by its KeyboardEvent.code, held
// until its release, which may come several commands later.
#include <string>

#include "handler.h"
#include "held_record.h"
#include "key_table.h"
#include "keyboard/keyboard.h"
#include "keyboard/keystroke.h"

namespace korvel {
namespace {

// The key the command's code names, where this platform has it.
const korvel_keys::Key* KeyOf(const Napi::Object& command) {
  const Napi::Value value = command.Get("code");
  if (value.Type() != napi_string) return nullptr;
  const korvel_keys::Key* key = korvel_keys::KeyByCode(value.As<Napi::String>().Utf8Value());
  if (key == nullptr || (!key->on_mac && !kKeysBeyondTheMac)) return nullptr;
  return key;
}

}  // namespace

bool KeyDown(const Napi::Object& command) {
  const korvel_keys::Key* key = KeyOf(command);
  if (ReadsFailed(command)) return false;
  if (key == nullptr) return Refuse(kUnknownKey, "code");
  if (!Reaches(nullptr)) return false;
  const bool repeat = !NoteKeyDown(*key);
  // A viewer forwards a browser's repeats of a held Shift too; a Mac would
  // send nothing, and an app that acts on each flags change would flicker.
  if (repeat && korvel_keys::NeverRepeats(*key)) return true;
  PostHeldKey(*key, true, repeat);
  return true;
}

bool KeyUp(const Napi::Object& command) {
  const korvel_keys::Key* key = KeyOf(command);
  if (ReadsFailed(command)) return false;
  if (key == nullptr) return Refuse(kUnknownKey, "code");
  if (!NoteKeyUp(*key)) return Refuse(kNotHeld, "code");
  PostHeldKey(*key, false, false);
  return true;
}

}  // namespace korvel
