// The test module: the production registration plus the stand-in's own
// controls under `platform`.
#include <napi.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "input/face.h"
#include "platform/events.h"
#include "platform/recorder/recorder.h"

namespace {

Napi::Value ToJavaScript(Napi::Env env, const std::vector<korvel_recorder::Record>& records) {
  using korvel_recorder::Field;
  Napi::Array list = Napi::Array::New(env, records.size());
  uint32_t index = 0;
  for (const auto& record : records) {
    Napi::Object entry = Napi::Object::New(env);
    for (const Field& field : record) {
      switch (field.kind) {
        case Field::Kind::Number:
          entry.Set(field.name, Napi::Number::New(env, field.number));
          break;
        case Field::Kind::Boolean:
          entry.Set(field.name, Napi::Boolean::New(env, field.boolean));
          break;
        case Field::Kind::String:
          // As a plain Value: Set would turn a String back into a
          // std::string first, and UTF-8 cannot hold a lone surrogate.
          entry.Set(field.name, Napi::Value(Napi::String::New(env, field.string)));
          break;
        case Field::Kind::Null:
          entry.Set(field.name, env.Null());
          break;
      }
    }
    list.Set(index++, entry);
  }
  return list;
}

Napi::Value Calls(const Napi::CallbackInfo& info) { return ToJavaScript(info.Env(), korvel_recorder::Calls()); }

Napi::Value Posted(const Napi::CallbackInfo& info) { return ToJavaScript(info.Env(), korvel_recorder::Posted()); }

Napi::Value Outstanding(const Napi::CallbackInfo& info) {
  return Napi::Number::New(info.Env(),
                           static_cast<double>(korvel_platform::LiveObjects() + korvel_recorder::LiveModes()));
}

Napi::Value Reset(const Napi::CallbackInfo& info) {
  korvel_recorder::Reset();
  return info.Env().Undefined();
}

bool ArgumentIs(const Napi::CallbackInfo& info, size_t index, napi_valuetype type) {
  return info.Length() > index && info[index].Type() == type;
}

Napi::Value Refuse(const Napi::CallbackInfo& info, const char* message) {
  Napi::TypeError::New(info.Env(), message).ThrowAsJavaScriptException();
  return info.Env().Undefined();
}

Napi::Value SetTrusted(const Napi::CallbackInfo& info) {
  if (!ArgumentIs(info, 0, napi_boolean)) {
    return Refuse(info, "setTrusted(trusted) takes a boolean");
  }
  korvel_recorder::SetTrusted(info[0].As<Napi::Boolean>().Value());
  return info.Env().Undefined();
}

Napi::Value SetRecording(const Napi::CallbackInfo& info) {
  if (!ArgumentIs(info, 0, napi_boolean)) {
    return Refuse(info, "setRecording(on) takes a boolean");
  }
  korvel_recorder::SetRecording(info[0].As<Napi::Boolean>().Value());
  return info.Env().Undefined();
}

Napi::Value SetBounds(const Napi::CallbackInfo& info) {
  double values[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!ArgumentIs(info, i, napi_number)) {
      return Refuse(info, "setBounds(x, y, width, height) takes four numbers");
    }
    values[i] = info[i].As<Napi::Number>().DoubleValue();
  }
  korvel_recorder::SetBounds(values[0], values[1], values[2], values[3]);
  return info.Env().Undefined();
}

Napi::Value SetPointer(const Napi::CallbackInfo& info) {
  if (!ArgumentIs(info, 0, napi_number) || !ArgumentIs(info, 1, napi_number)) {
    return Refuse(info, "setPointer(x, y) takes two numbers");
  }
  korvel_recorder::SetPointer(info[0].As<Napi::Number>().DoubleValue(), info[1].As<Napi::Number>().DoubleValue());
  return info.Env().Undefined();
}

// A number property of a display entry; false when it is not a finite
// number.
bool DisplayNumber(const Napi::Object& entry, const char* name, double& value) {
  const Napi::Value field = entry.Get(name);
  if (field.Type() != napi_number) return false;
  value = field.As<Napi::Number>().DoubleValue();
  return std::isfinite(value);
}

bool ReadDisplay(const Napi::Value& value, korvel_recorder::Display& display) {
  if (value.Type() != napi_object) return false;
  const Napi::Object entry = value.As<Napi::Object>();
  double id = 0;
  const Napi::Value main = entry.Get("main");
  if (!DisplayNumber(entry, "id", id) || id < 0 || id > 4294967295.0 || std::floor(id) != id) return false;
  if (!DisplayNumber(entry, "x", display.x) || !DisplayNumber(entry, "y", display.y) ||
      !DisplayNumber(entry, "width", display.width) || !DisplayNumber(entry, "height", display.height) ||
      !DisplayNumber(entry, "scale", display.scale) || main.Type() != napi_boolean) {
    return false;
  }
  display.id = static_cast<uint32_t>(id);
  display.main = main.As<Napi::Boolean>().Value();
  double mirrors = 0;
  if (!entry.Get("mirrors").IsUndefined() &&
      (!DisplayNumber(entry, "mirrors", mirrors) || mirrors < 1 || mirrors > 4294967295.0 ||
       std::floor(mirrors) != mirrors || mirrors == id)) {
    return false;
  }
  display.mirrors = static_cast<uint32_t>(mirrors);
  return display.width > 0 && display.height > 0 && display.scale > 0;
}

Napi::Value SetDisplays(const Napi::CallbackInfo& info) {
  constexpr char kUsage[] =
      "setDisplays(list) takes an array of { id, x, y, width, height, scale, main, mirrors? } with distinct "
      "whole-number ids, positive sizes and scales, exactly one main display, and mirrors the id of another";
  if (info.Length() < 1 || !info[0].IsArray()) return Refuse(info, kUsage);
  Napi::Array list = info[0].As<Napi::Array>();
  std::vector<korvel_recorder::Display> displays;
  int mains = 0;
  for (uint32_t i = 0; i < list.Length(); ++i) {
    korvel_recorder::Display display{};
    const bool read = ReadDisplay(list.Get(i), display);
    if (info.Env().IsExceptionPending()) return info.Env().Undefined();
    if (!read) return Refuse(info, kUsage);
    for (const auto& other : displays) {
      if (other.id == display.id) return Refuse(info, kUsage);
    }
    mains += display.main ? 1 : 0;
    displays.push_back(display);
  }
  if (mains != 1) return Refuse(info, kUsage);
  for (const auto& display : displays) {
    const auto mirrored = [&display](const korvel_recorder::Display& other) { return other.id == display.mirrors; };
    if (display.mirrors != 0 && std::none_of(displays.begin(), displays.end(), mirrored)) return Refuse(info, kUsage);
  }
  korvel_recorder::SetDisplays(std::move(displays));
  return info.Env().Undefined();
}

Napi::Value SetClock(const Napi::CallbackInfo& info) {
  if (info.Length() == 0 || info[0].IsUndefined()) {
    korvel_recorder::SetRealClock();
  } else if (ArgumentIs(info, 0, napi_number)) {
    korvel_recorder::SetFixedClock(info[0].As<Napi::Number>().DoubleValue());
  } else {
    return Refuse(info, "setClock([seconds]) takes a number or nothing");
  }
  return info.Env().Undefined();
}

Napi::Value SetKeyboardType(const Napi::CallbackInfo& info) {
  constexpr struct {
    const char* name;
    PhysicalKeyboardLayoutType type;
  } kTypes[] = {{"ANSI", kKeyboardANSI}, {"ISO", kKeyboardISO}, {"JIS", kKeyboardJIS}, {"unknown", kKeyboardUnknown}};
  if (ArgumentIs(info, 0, napi_string)) {
    const std::string name = info[0].As<Napi::String>().Utf8Value();
    for (const auto& row : kTypes) {
      if (name == row.name) {
        korvel_recorder::SetKeyboardType(row.type);
        return info.Env().Undefined();
      }
    }
  }
  return Refuse(info, "setKeyboardType(type) takes \"ANSI\", \"ISO\", \"JIS\" or \"unknown\"");
}

// One key event carrying `text` whole, posted as the module posts text:
// what the stand-in keeps of a string, seen without the module's pieces.
Napi::Value PostText(const Napi::CallbackInfo& info) {
  if (!ArgumentIs(info, 0, napi_string)) return Refuse(info, "postText(text) takes a string");
  const std::u16string text = info[0].As<Napi::String>().Utf16Value();
  CGEventRef event = CGEventCreateKeyboardEvent(nullptr, 0, true);
  if (event == nullptr) return info.Env().Undefined();
  CGEventKeyboardSetUnicodeString(event, static_cast<UniCharCount>(text.size()),
                                  reinterpret_cast<const UniChar*>(text.data()));
  CGEventPost(kCGHIDEventTap, event);
  CFRelease(event);
  return info.Env().Undefined();
}

Napi::Value FailCreates(const Napi::CallbackInfo& info) {
  if (info.Length() < 1 || !info[0].IsArray()) {
    return Refuse(info, "failCreates(list) takes an array of booleans");
  }
  Napi::Array list = info[0].As<Napi::Array>();
  std::vector<bool> failures;
  for (uint32_t i = 0; i < list.Length(); ++i) {
    Napi::Value entry = list.Get(i);
    if (info.Env().IsExceptionPending()) return info.Env().Undefined();
    failures.push_back(entry.ToBoolean().Value());
  }
  korvel_recorder::FailCreates(failures);
  return info.Env().Undefined();
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  korvel::RegisterInput(env, exports);
  Napi::Object platform = Napi::Object::New(env);
  platform.Set("calls", Napi::Function::New(env, Calls));
  platform.Set("posted", Napi::Function::New(env, Posted));
  platform.Set("outstanding", Napi::Function::New(env, Outstanding));
  platform.Set("reset", Napi::Function::New(env, Reset));
  platform.Set("setTrusted", Napi::Function::New(env, SetTrusted));
  platform.Set("setBounds", Napi::Function::New(env, SetBounds));
  platform.Set("setPointer", Napi::Function::New(env, SetPointer));
  platform.Set("setDisplays", Napi::Function::New(env, SetDisplays));
  platform.Set("setClock", Napi::Function::New(env, SetClock));
  platform.Set("setKeyboardType", Napi::Function::New(env, SetKeyboardType));
  platform.Set("postText", Napi::Function::New(env, PostText));
  platform.Set("failCreates", Napi::Function::New(env, FailCreates));
  platform.Set("setRecording", Napi::Function::New(env, SetRecording));
  exports.Set("platform", platform);
  return exports;
}

}  // namespace

NODE_API_MODULE(korvel_input_recorder, Init)
