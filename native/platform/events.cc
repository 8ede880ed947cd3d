#include "platform/events.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <new>
#include <utility>

#include "platform/common/text.h"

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

// Released objects wait here for the next create on the same thread, so a
// command costs no allocation once one has run.
template <typename Object>
class Shelf {
 public:
  Shelf() = default;
  Shelf(const Shelf&) = delete;
  Shelf& operator=(const Shelf&) = delete;
  ~Shelf() {
    for (size_t i = 0; i < count_; ++i) ::operator delete(slots_[i]);
  }

  void* Take() {
    if (count_ > 0) return slots_[--count_];
    return ::operator new(sizeof(Object), std::nothrow);
  }

  void Put(void* memory) {
    if (count_ < slots_.size()) {
      slots_[count_++] = memory;
    } else {
      ::operator delete(memory);
    }
  }

 private:
  std::array<void*, 16> slots_{};
  size_t count_ = 0;
};

template <typename Object>
Shelf<Object>& ShelfOf() {
  thread_local Shelf<Object> shelf;
  return shelf;
}

template <typename Object, typename... Arguments>
Object* Make(Arguments... arguments) {
  void* memory = ShelfOf<Object>().Take();
  return memory != nullptr ? new (memory) Object(arguments...) : nullptr;
}

template <typename Object>
void Discard(Object* object) {
  object->~Object();
  ShelfOf<Object>().Put(object);
}

// Hands out the object a create has filled in, or nothing when the backend
// (or memory) says this create fails; the backend sees it either way.
template <typename Object>
Object* HandOut(const char* op, Object* object) {
  const bool created = object != nullptr && korvel_platform::MayCreate();
  korvel_platform::Operation operation{op, object, EventOf(object)};
  operation.failed = !created;
  korvel_platform::Observe(operation);
  if (!created) {
    if (object != nullptr) Discard(object);
    return nullptr;
  }
  ++live_objects;
  return object;
}

// An event of that kind, filled in by `fill`, as a create hands it out.
template <typename Fill>
CGEventRef CreateEvent(const char* op, __CGEvent::Kind kind, Fill fill) {
  __CGEvent* event = Make<__CGEvent>(kind);
  if (event != nullptr) fill(*event);
  return HandOut(op, event);
}

}  // namespace

namespace korvel_platform {

double AbsoluteTimeNow() {
  // The system clock counts from the Unix epoch in C++20 and in practice
  // on every C++17 library we build with.
  const auto since_unix = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since_unix).count() - kUnixToAbsolute;
}

long LiveObjects() { return live_objects.load(); }

}  // namespace korvel_platform

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{};
const CFBooleanRef kCFBooleanTrue = &kTrue;
CFStringRef kAXTrustedCheckOptionPrompt = &kPromptKey;

// A Mac's new event without a source is where the pointer is; where the
// route does not say, there is no such event.
CGEventRef CGEventCreate(CGEventSourceRef) {
  CGPoint at{};
  if (!korvel_platform::PointerLocation(at)) return HandOut<__CGEvent>("CGEventCreate", nullptr);
  return CreateEvent("CGEventCreate", __CGEvent::Kind::Mouse, [&](__CGEvent& event) { event.position = at; });
}

CGPoint CGEventGetLocation(CGEventRef event) {
  if (event == nullptr) return CGPoint{};
  Notify("CGEventGetLocation", event);
  return event->position;
}

CGEventRef CGEventCreateMouseEvent(CGEventSourceRef, CGEventType mouseType, CGPoint mouseCursorPosition,
                                   CGMouseButton mouseButton) {
  return CreateEvent("CGEventCreateMouseEvent", __CGEvent::Kind::Mouse, [&](__CGEvent& event) {
    event.type = mouseType;
    event.position = mouseCursorPosition;
    event.button = mouseButton;
  });
}

// Wheels past the second are not used: the module scrolls on two axes.
CGEventRef CGEventCreateScrollWheelEvent(CGEventSourceRef, CGScrollEventUnit units, uint32_t wheelCount, int32_t wheel1,
                                         ...) {
  int32_t wheel2 = 0;
  if (wheelCount >= 2) {
    va_list more;
    va_start(more, wheel1);
    wheel2 = va_arg(more, int32_t);
    va_end(more);
  }
  return CreateEvent("CGEventCreateScrollWheelEvent", __CGEvent::Kind::Wheel, [&](__CGEvent& event) {
    event.units = units;
    event.wheelCount = wheelCount;
    event.lines = wheel1;
    event.lines2 = wheel2;
  });
}

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef, CGKeyCode virtualKey, bool keyDown) {
  return CreateEvent("CGEventCreateKeyboardEvent", __CGEvent::Kind::Key, [&](__CGEvent& event) {
    event.code = virtualKey;
    event.down = keyDown;
    event.type = keyDown ? kCGEventKeyDown : kCGEventKeyUp;
  });
}

void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength, const UniChar* unicodeString) {
  if (event == nullptr) return;
  event->hasText = true;
  // Like the platform, an event keeps only as much text as it has room for.
  event->textLength = std::min(stringLength, __CGEvent::kTextCapacity);
  event->textCut = stringLength - event->textLength;
  std::copy_n(unicodeString, event->textLength, event->textUnits);
  Notify("CGEventKeyboardSetUnicodeString", event);
}

void CGEventSetFlags(CGEventRef event, CGEventFlags flags) {
  if (event == nullptr) return;
  event->hasFlags = true;
  event->flags = flags;
  Notify("CGEventSetFlags", event);
}

void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value) {
  if (event == nullptr) return;
  switch (field) {
    case kCGMouseEventClickState:
      event->clickState = value;
      break;
    case kCGMouseEventDeltaX:
      event->deltaX = value;
      break;
    case kCGMouseEventDeltaY:
      event->deltaY = value;
      break;
    case kCGKeyboardEventAutorepeat:
      event->autorepeat = value != 0;
      break;
    case kCGEventSourceUserData:
      event->userData = value;
      break;
  }
  korvel_platform::Operation operation{"CGEventSetIntegerValueField", event, event};
  operation.field = field;
  operation.value = value;
  korvel_platform::Observe(operation);
}

void CGEventSetType(CGEventRef event, CGEventType type) {
  if (event == nullptr) return;
  event->type = type;
  korvel_platform::Operation operation{"CGEventSetType", event, event};
  operation.value = type;
  korvel_platform::Observe(operation);
}

void CGEventSetLocation(CGEventRef event, CGPoint location) {
  if (event == nullptr) return;
  event->position = location;
  event->hasLocation = true;
  Notify("CGEventSetLocation", event);
}

void CGEventPost(CGEventTapLocation tap, CGEventRef event) {
  korvel_platform::Operation operation{"CGEventPost", event, event};
  operation.tap = tap;
  korvel_platform::Observe(operation);
  if (event != nullptr) korvel_platform::Play(*event);
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks*, const CFDictionaryValueCallBacks*) {
  __CFDictionary* dictionary = Make<__CFDictionary>();
  for (CFIndex i = 0; dictionary != nullptr && i < numValues; ++i) {
    if (keys[i] == kAXTrustedCheckOptionPrompt) {
      dictionary->prompt = values[i] == kCFBooleanTrue;
    }
  }
  return HandOut("CFDictionaryCreate", dictionary);
}

void CFRelease(CFTypeRef cf) {
  auto* object = static_cast<PlatformObject*>(const_cast<void*>(cf));
  korvel_platform::Operation operation{"CFRelease", object, nullptr};
  korvel_platform::Observe(operation);
  if (object == nullptr) return;
  if (object->type == PlatformObject::Type::Event) {
    Discard(static_cast<__CGEvent*>(object));
  } else {
    Discard(static_cast<__CFDictionary*>(object));
  }
  --live_objects;
}

}  // extern "C"

void KorvelCommandEnded() { korvel_platform::Deliver(); }

bool KorvelCanTypeText(const UniChar* units, UniCharCount length) {
  static_assert(sizeof(UniChar) == sizeof(char16_t), "UTF-16 units");
  const std::u16string_view text(reinterpret_cast<const char16_t*>(units), length);
  return korvel_platform::CanType(text);
}
