#include "input/face.h"

#include <atomic>
#include <cstring>
#include <string>

#include "handler.h"
#include "input/refusal.h"
#include "input/release.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "pointer/displays.h"
#include "pointer/pointer.h"
#include "watchdog/watchdog.h"

namespace korvel {
namespace {

constexpr char kFailureMessage[] = "Controle inativo ou recusado pelo sistema operacional.";

// One switch for the whole process: every worker thread that loads the
// module shares this one copy of it.
std::atomic<bool> enabled{false};

struct Command {
  const char* type;
  Handler handler;
};

// The six first commands in their order, then held input, the two-axis
// wheel and relative motion.
constexpr Command kCommands[] = {
    {"move", Move},   {"click", Click},     {"drag", Drag},     {"scroll", Scroll},       {"text", Text},
    {"key", Key},     {"keydown", KeyDown}, {"keyup", KeyUp},   {"mousedown", MouseDown}, {"mouseup", MouseUp},
    {"wheel", Wheel}, {"release", Release}, {"moveby", MoveBy},
};

Napi::Value Prepare(const Napi::CallbackInfo& info) {
  const void* keys[] = {kAXTrustedCheckOptionPrompt};
  const void* values[] = {kCFBooleanTrue};
  CFDictionaryRef options = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks);
  // Without the dictionary there is no prompt, but the answer is still true.
  const Boolean trusted = AXIsProcessTrustedWithOptions(options);
  if (options != nullptr) CFRelease(options);
  return Napi::Boolean::New(info.Env(), trusted != 0);
}

Napi::Value Enable(const Napi::CallbackInfo& info) {
  const bool on = info.Length() == 1 && info[0].Type() == napi_boolean && info[0].As<Napi::Boolean>().Value();
  // Nothing stays held once input is switched off.
  if (!on) ReleaseEverythingHeld();
  enabled.store(on);
  return info.Env().Undefined();
}

bool PassesGate(const Napi::CallbackInfo& info) {
  if (!enabled.load()) return Refuse(kDisabled);
  if (info.Length() != 1) return Refuse(kMalformed);
  const napi_valuetype type = info[0].Type();
  if (type != napi_object && type != napi_function) return Refuse(kMalformed);
  return AXIsProcessTrusted() != 0 || Refuse(kNotTrusted);
}

Handler Select(const Napi::Object& command) {
  const Napi::Value type = command.Get("type");
  if (type.Type() != napi_string) return nullptr;
  const std::string name = type.As<Napi::String>().Utf8Value();
  for (const Command& known : kCommands) {
    if (name.size() == std::strlen(known.type) && std::memcmp(name.data(), known.type, name.size()) == 0) {
      return known.handler;
    }
  }
  return nullptr;
}

bool Carry(const Napi::CallbackInfo& info) {
  ClearRefusal();
  if (!PassesGate(info)) return false;
  const Napi::Object command = info[0].As<Napi::Object>();
  const Handler handler = Select(command);
  if (handler == nullptr) return Refuse(info.Env().IsExceptionPending() ? kMalformed : kUnknownCommand, "type");
  const bool carried = handler(command);
  // All the command posted is the system's before `event()` returns: a
  // press held for seconds arrives when it is made, not with its release.
  KorvelCommandEnded();
  return carried;
}

Napi::Value Event(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  // A getter's exception already pending is the one the caller receives:
  // the runtime takes no second throw.
  if (!Carry(info) && !env.IsExceptionPending()) {
    Napi::Error::New(env, kFailureMessage).ThrowAsJavaScriptException();
  }
  return env.Undefined();
}

// null after a command carried out; else { reason, property }, the property
// null where no one property is at fault.
Napi::Value LastRefusalOf(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const Refusal refusal = LastRefusal();
  if (refusal.reason == nullptr) return env.Null();
  Napi::Object answer = Napi::Object::New(env);
  answer.Set("reason", Napi::String::New(env, refusal.reason));
  answer.Set("property",
             refusal.property != nullptr ? Napi::Value(Napi::String::New(env, refusal.property)) : env.Null());
  return answer;
}

// What the app has now, posting nothing: the route, whether input is
// switched on and permitted, and the watchdog.
Napi::Value StatusNow(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  Napi::Object status = Napi::Object::New(env);
  const char* backend = KorvelBackendName();
  status.Set("backend", backend != nullptr ? Napi::Value(Napi::String::New(env, backend)) : env.Null());
  status.Set("enabled", Napi::Boolean::New(env, enabled.load()));
  status.Set("permitted", Napi::Boolean::New(env, AXIsProcessTrusted() != 0));
  const korvel_watchdog::WatchdogState watchdog = korvel_watchdog::WatchdogNow();
  Napi::Object about = Napi::Object::New(env);
  about.Set("state", Napi::String::New(env, watchdog.state));
  about.Set("detail", watchdog.detail.empty() ? env.Null() : Napi::Value(Napi::String::New(env, watchdog.detail)));
  status.Set("watchdog", about);
  return status;
}

// The environments (main thread, workers) that registered the module; when
// the last goes, nothing commands hold stays held.
std::atomic<int> environments{0};
std::atomic<void (*)()> backend_teardown{nullptr};

void LeaveEnvironment() {
  if (--environments > 0) return;
  ReleaseEverythingHeld();
  if (void (*teardown)() = backend_teardown.load()) teardown();
}

}  // namespace

Napi::Object RegisterInput(Napi::Env env, Napi::Object exports, void (*last_gone)()) {
  if (last_gone != nullptr) backend_teardown.store(last_gone);
  if (!env.AddCleanupHook(LeaveEnvironment).IsEmpty()) ++environments;
  exports.Set("prepare", Napi::Function::New(env, Prepare));
  exports.Set("enable", Napi::Function::New(env, Enable));
  exports.Set("event", Napi::Function::New(env, Event));
  exports.Set("displays", Napi::Function::New(env, Displays));
  exports.Set("lastRefusal", Napi::Function::New(env, LastRefusalOf));
  exports.Set("status", Napi::Function::New(env, StatusNow));
  return exports;
}

}  // namespace korvel
