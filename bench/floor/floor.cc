// The least any implementation of `event` must do: the same Node-API reads
// of the command as the module makes (same properties, same type tests, same
// string copies), and nothing else. The overhead benchmark divides by it.
#include <napi.h>

#include <cstring>
#include <string>

namespace floor_module {
namespace {

volatile double sink_number;
volatile size_t sink_size;

void ReadNumber(const Napi::Object& command, const char* name) {
  const Napi::Value value = command.Get(name);
  if (value.Type() == napi_number) {
    sink_number = value.As<Napi::Number>().DoubleValue();
  }
}

// Each position is read twice: validated, then mapped.
void ReadPair(const Napi::Object& command, const char* x, const char* y) {
  ReadNumber(command, x);
  ReadNumber(command, y);
  ReadNumber(command, x);
  ReadNumber(command, y);
}

// Every positional command may name its display: the property is read
// (and is missing in the benchmark's commands).
void ReadDisplay(const Napi::Object& command) { sink_size = command.Get("display").Type() == napi_undefined; }

void ReadUtf8(const Napi::Value& value) {
  if (value.Type() == napi_string) {
    sink_size = value.As<Napi::String>().Utf8Value().size();
  }
}

Napi::Value Event(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (info.Length() != 1) return env.Undefined();
  const napi_valuetype kind = info[0].Type();
  if (kind != napi_object && kind != napi_function) return env.Undefined();
  const Napi::Object command = info[0].As<Napi::Object>();
  const Napi::Value type_value = command.Get("type");
  if (type_value.Type() != napi_string) return env.Undefined();
  const std::string type = type_value.As<Napi::String>().Utf8Value();
  if (type == "move") {
    ReadDisplay(command);
    ReadPair(command, "x", "y");
  } else if (type == "click") {
    ReadDisplay(command);
    ReadNumber(command, "x");
    ReadNumber(command, "y");
    ReadUtf8(command.Get("button"));
    ReadNumber(command, "x");
    ReadNumber(command, "y");
  } else if (type == "drag") {
    ReadDisplay(command);
    ReadNumber(command, "x");
    ReadNumber(command, "y");
    ReadNumber(command, "x2");
    ReadNumber(command, "y2");
    ReadPair(command, "x", "y");
  } else if (type == "scroll") {
    ReadDisplay(command);
    ReadNumber(command, "x");
    ReadNumber(command, "y");
    ReadNumber(command, "dy");
    ReadNumber(command, "x");
    ReadNumber(command, "y");
  } else if (type == "text") {
    const Napi::Value text = command.Get("text");
    if (text.Type() == napi_string) {
      sink_size = text.As<Napi::String>().Utf16Value().size();
    }
  } else if (type == "key") {
    ReadUtf8(command.Get("key"));
    const Napi::Value modifiers = command.Get("modifiers");
    if (modifiers.IsArray()) {
      const Napi::Array list = modifiers.As<Napi::Array>();
      if (list.Length() > 0) {
        for (uint32_t i = 0; i < 4; ++i) {
          ReadUtf8(list.Get(i));
          if (i + 1 >= list.Length()) break;
        }
      }
    }
  }
  return env.Undefined();
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  exports.Set("event", Napi::Function::New(env, Event));
  return exports;
}

}  // namespace
}  // namespace floor_module

using floor_module::Init;

NODE_API_MODULE(floor, Init)
