#include "events.h"

#include <atomic>
#include <ctime>
#include <new>
#include <utility>

struct __CFString {};
struct __CFBoolean {};
struct CFDictionaryKeyCallBacks {};
struct CFDictionaryValueCallBacks {};

namespace {

const __CFString kPromptKey{};
const __CFBoolean kTrue{};

// Seconds between the Unix epoch and 1 January 2001.
constexpr double kUnixToAbsolute = 978307200.0;

std::atomic<long> live_objects{0};

const __CGEvent* EventOf(const __CGEvent* event) { return event; }
const __CGEvent* EventOf(const __CFDictionary*) { return nullptr; }

void Notify(const char* op, const __CGEvent* event) {
  korvel_platform::Operation operation{op, event, event};
  korvel_platform::Observe(operation);
}

// Hands out the object a create has filled in, or nothing when the backend
// (or memory) says this create fails; the backend sees it either way.
template <typename Object>
Object* Yield(const char* op, Object&& candidate) {
  Object* object = nullptr;
  if (korvel_platform::MayCreate()) {
    object = new (std::nothrow) Object(std::move(candidate));
  }
  const Object* made = object != nullptr ? object : &candidate;
  korvel_platform::Operation operation{op, made, EventOf(made)};
  operation.failed = object == nullptr;
  korvel_platform::Observe(operation);
  if (object != nullptr) ++live_objects;
  return object;
}

}  // namespace

namespace korvel_platform {

double AbsoluteTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) - kUnixToAbsolute +
         static_cast<double>(now.tv_nsec) / 1e9;
}

long LiveObjects() { return live_objects.load(); }

}  // namespace korvel_platform

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{};
const CFBooleanRef kCFBooleanTrue = &kTrue;
CFStringRef kAXTrustedCheckOptionPrompt = &kPromptKey;

CGEventRef CGEventCreateMouseEvent(CGEventSourceRef,
                                   CGEventType mouseType,
                                   CGPoint mouseCursorPosition,
                                   CGMouseButton mouseButton) {
  __CGEvent event(__CGEvent::Kind::Mouse);
  event.type = mouseType;
  event.position = mouseCursorPosition;
  event.button = mouseButton;
  return Yield("CGEventCreateMouseEvent", std::move(event));
}

// Further wheels are not used: one vertical wheel is all the module scrolls.
CGEventRef CGEventCreateScrollWheelEvent(CGEventSourceRef,
                                         CGScrollEventUnit units,
                                         uint32_t wheelCount,
                                         int32_t wheel1,
                                         ...) {
  __CGEvent event(__CGEvent::Kind::Wheel);
  event.units = units;
  event.wheelCount = wheelCount;
  event.lines = wheel1;
  return Yield("CGEventCreateScrollWheelEvent", std::move(event));
}

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef,
                                      CGKeyCode virtualKey,
                                      bool keyDown) {
  __CGEvent event(__CGEvent::Kind::Key);
  event.code = virtualKey;
  event.down = keyDown;
  return Yield("CGEventCreateKeyboardEvent", std::move(event));
}

void CGEventKeyboardSetUnicodeString(CGEventRef event,
                                     UniCharCount stringLength,
                                     const UniChar* unicodeString) {
  if (event == nullptr) return;
  event->hasText = true;
  event->text.assign(reinterpret_cast<const char16_t*>(unicodeString),
                     stringLength);
  Notify("CGEventKeyboardSetUnicodeString", event);
}

void CGEventSetFlags(CGEventRef event, CGEventFlags flags) {
  if (event == nullptr) return;
  event->hasFlags = true;
  event->flags = flags;
  Notify("CGEventSetFlags", event);
}

void CGEventSetIntegerValueField(CGEventRef event,
                                 CGEventField field,
                                 int64_t value) {
  if (event == nullptr) return;
  if (field == kCGMouseEventClickState) event->clickState = value;
  korvel_platform::Operation operation{"CGEventSetIntegerValueField", event,
                                       event};
  operation.field = field;
  operation.value = value;
  korvel_platform::Observe(operation);
}

void CGEventPost(CGEventTapLocation tap, CGEventRef event) {
  korvel_platform::Operation operation{"CGEventPost", event, event};
  operation.tap = tap;
  korvel_platform::Observe(operation);
  if (event != nullptr) korvel_platform::Play(*event);
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef,
                                   const void** keys,
                                   const void** values,
                                   CFIndex numValues,
                                   const CFDictionaryKeyCallBacks*,
                                   const CFDictionaryValueCallBacks*) {
  __CFDictionary dictionary;
  for (CFIndex i = 0; i < numValues; ++i) {
    if (keys[i] == kAXTrustedCheckOptionPrompt) {
      dictionary.prompt = values[i] == kCFBooleanTrue;
    }
  }
  return Yield("CFDictionaryCreate", std::move(dictionary));
}

void CFRelease(CFTypeRef cf) {
  const auto* object = static_cast<const PlatformObject*>(cf);
  korvel_platform::Operation operation{"CFRelease", object, nullptr};
  korvel_platform::Observe(operation);
  if (object == nullptr) return;
  delete object;
  --live_objects;
}

}  // extern "C"
