// Event and dictionary objects for the systems whose platform layer is ours
// (Linux, Windows, the recorder). The handlers fill an event through the
// Quartz-named operations; posting hands the finished record to the one
// backend linked in (contract.cc of each system), which plays it through
// route.h or, in the recorder, writes it down. Windows compiles this file
// too: no POSIX calls here.
#ifndef KORVEL_PLATFORM_EVENTS_H_
#define KORVEL_PLATFORM_EVENTS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

struct PlatformObject {
  enum class Type { Event, Dictionary };
  explicit PlatformObject(Type of) : type(of) {}
  Type type;
};

struct __CGEvent : PlatformObject {
  enum class Kind { Mouse, Wheel, Key };
  explicit __CGEvent(Kind of) : PlatformObject(Type::Event), kind(of) {}

  Kind kind;
  // Mouse events; `position` is also a wheel event's location once set.
  CGEventType type{};
  CGPoint position{};
  CGMouseButton button{};
  int64_t clickState = 0;
  // The movement since the previous mouse event, in whole points.
  int64_t deltaX = 0;
  int64_t deltaY = 0;
  // Wheel events: the vertical wheel (lines, or pixels with that unit) and,
  // with a wheel count of 2, the horizontal one. Without a location one
  // goes where the pointer is.
  CGScrollEventUnit units{};
  uint32_t wheelCount = 0;
  int32_t lines = 0;
  int32_t lines2 = 0;
  bool hasLocation = false;
  // Keyboard events; `type` is kCGEventKeyDown, kCGEventKeyUp or, for a
  // modifier key, kCGEventFlagsChanged.
  CGKeyCode code = 0;
  bool down = false;
  bool autorepeat = false;
  bool hasFlags = false;
  CGEventFlags flags = 0;
  bool hasText = false;
  // Kept in the event itself: attaching a string costs no allocation. A
  // Mac keeps about the first 20 units of an event's string; so do we, and
  // what a longer string lost is counted, for the recorder to show.
  static constexpr UniCharCount kTextCapacity = 20;
  UniCharCount textLength = 0;
  UniCharCount textCut = 0;
  char16_t textUnits[kTextCapacity];
  // kCGEventSourceUserData: ours marks the flags changes around a text,
  // relative motion, a button event where the pointer is and a held key
  // let go (platform.h's kKorvel... values).
  int64_t userData = 0;

  std::u16string_view Text() const { return {textUnits, textLength}; }
};

struct __CFDictionary : PlatformObject {
  __CFDictionary() : PlatformObject(Type::Dictionary) {}
  bool prompt = false;  // kAXTrustedCheckOptionPrompt mapped to kCFBooleanTrue
};

namespace korvel_platform {

// One operation on an object, as the backend is told of it.
struct Operation {
  const char* op;
  const PlatformObject* object;  // what was created or used; null if none
  const __CGEvent* event;        // the same object when it is an event
  bool failed = false;           // a create that yields nothing: object is
                                 // what it would have made
  int64_t field = 0;             // CGEventSetIntegerValueField
  int64_t value = 0;
  uint32_t tap = 0;  // CGEventPost
};

// Seconds since 1 January 2001, as the platform's absolute clock counts.
double AbsoluteTimeNow();

// Events and dictionaries created and not yet released.
long LiveObjects();

// Provided by each backend.
bool MayCreate();  // false: this create yields nothing
// Where the pointer is now, in the space events are posted in: the
// location of an event made by CGEventCreate. False where it matters to
// no event of the route (only the Mac's apps read a move's deltas), and
// CGEventCreate then yields nothing.
bool PointerLocation(CGPoint& at);
void Observe(const Operation& operation);
void Play(const __CGEvent& event);
// Everything played so far goes out to the system now (KorvelCommandEnded).
void Deliver();
// Whether every character of a text can be typed now (KorvelCanTypeText).
bool CanType(std::u16string_view text);
// Lets go of every key and button the backend holds, before the module goes.
void Teardown();
// Whether the system lets go of everything a client held when its
// connection closes, however the client ended.
bool ReleasedWithConnection();

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_EVENTS_H_
