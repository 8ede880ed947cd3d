// The platform contract: every operation the handlers use, by the names of
// Quartz Event Services, CoreGraphics display services, Accessibility and
// CoreFoundation. On macOS these are the system frameworks themselves.
// Elsewhere the same names are declared here with the SDK's prototypes and
// values, and events.cc implements them: posted events go through route.h
// to the backend of the system (X11, wlroots or the desktop portal on Linux,
// SendInput on Windows) or to the recording stand-in, so the handlers
// compile unchanged on every system. The recorder defines
// KORVEL_OWN_PLATFORM to use our declarations on macOS as well.
#ifndef KORVEL_PLATFORM_PLATFORM_H_
#define KORVEL_PLATFORM_PLATFORM_H_

#if defined(__APPLE__) && !defined(KORVEL_OWN_PLATFORM)

#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>

#else

#include <cstddef>
#include <cstdint>

extern "C" {

typedef double CGFloat;
typedef double CFAbsoluteTime;
typedef unsigned char Boolean;
typedef signed long CFIndex;
typedef uint16_t CGKeyCode;
typedef uint16_t UniChar;
typedef unsigned long UniCharCount;
typedef uint32_t CGDirectDisplayID;
typedef int32_t CGError;
typedef uint8_t UInt8;
typedef uint32_t OSType;
typedef OSType PhysicalKeyboardLayoutType;

struct CGPoint {
  CGFloat x;
  CGFloat y;
};
struct CGSize {
  CGFloat width;
  CGFloat height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};

typedef struct __CGEvent* CGEventRef;
typedef struct CGDisplayMode* CGDisplayModeRef;
typedef struct __CGEventSource* CGEventSourceRef;

typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFBoolean* CFBooleanRef;

enum CGEventType : uint32_t {
  kCGEventLeftMouseDown = 1,
  kCGEventLeftMouseUp = 2,
  kCGEventRightMouseDown = 3,
  kCGEventRightMouseUp = 4,
  kCGEventMouseMoved = 5,
  kCGEventLeftMouseDragged = 6,
  kCGEventRightMouseDragged = 7,
  kCGEventKeyDown = 10,
  kCGEventKeyUp = 11,
  kCGEventFlagsChanged = 12,
  kCGEventOtherMouseDown = 25,
  kCGEventOtherMouseUp = 26,
  kCGEventOtherMouseDragged = 27,
};

enum CGMouseButton : uint32_t {
  kCGMouseButtonLeft = 0,
  kCGMouseButtonRight = 1,
  kCGMouseButtonCenter = 2,
};

enum CGEventField : uint32_t {
  kCGMouseEventClickState = 1,
  kCGMouseEventDeltaX = 4,
  kCGMouseEventDeltaY = 5,
  kCGKeyboardEventAutorepeat = 8,
  kCGEventSourceUserData = 42,
};

enum CGEventTapLocation : uint32_t {
  kCGHIDEventTap = 0,
};

enum CGScrollEventUnit : uint32_t {
  kCGScrollEventUnitPixel = 0,
  kCGScrollEventUnitLine = 1,
};

typedef uint64_t CGEventFlags;
enum : uint64_t {
  kCGEventFlagMaskAlphaShift = 0x10000,
  kCGEventFlagMaskShift = 0x20000,
  kCGEventFlagMaskControl = 0x40000,
  kCGEventFlagMaskAlternate = 0x80000,
  kCGEventFlagMaskCommand = 0x100000,
  kCGEventFlagMaskNumericPad = 0x200000,
  kCGEventFlagMaskSecondaryFn = 0x800000,
};

// Passed by address only; their layout belongs to the implementation.
typedef struct CFDictionaryKeyCallBacks CFDictionaryKeyCallBacks;
typedef struct CFDictionaryValueCallBacks CFDictionaryValueCallBacks;

extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
extern const CFBooleanRef kCFBooleanTrue;
extern CFStringRef kAXTrustedCheckOptionPrompt;

constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

CGEventRef CGEventCreate(CGEventSourceRef source);
CGPoint CGEventGetLocation(CGEventRef event);
CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType, CGPoint mouseCursorPosition,
                                   CGMouseButton mouseButton);
CGEventRef CGEventCreateScrollWheelEvent(CGEventSourceRef source, CGScrollEventUnit units, uint32_t wheelCount,
                                         int32_t wheel1, ...);
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown);
void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength, const UniChar* unicodeString);
void CGEventSetFlags(CGEventRef event, CGEventFlags flags);
void CGEventSetType(CGEventRef event, CGEventType type);
void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value);
void CGEventSetLocation(CGEventRef event, CGPoint location);
void CGEventPost(CGEventTapLocation tap, CGEventRef event);

constexpr CGError kCGErrorSuccess = 0;
constexpr CGError kCGErrorFailure = 1000;

constexpr CGDirectDisplayID kCGNullDirectDisplay = 0;

CGDirectDisplayID CGMainDisplayID(void);
CGRect CGDisplayBounds(CGDirectDisplayID display);
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays, uint32_t* displayCount);
CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display);
size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode);
void CGDisplayModeRelease(CGDisplayModeRef mode);
CGDirectDisplayID CGDisplayMirrorsDisplay(CGDirectDisplayID display);

// The physical layout of the keyboard typed on last (HIToolbox): the four
// characters 'ANSI', 'ISO ', 'JIS ' or '????'.
enum : PhysicalKeyboardLayoutType {
  kKeyboardJIS = 0x4A495320,
  kKeyboardANSI = 0x414E5349,
  kKeyboardISO = 0x49534F20,
  kKeyboardUnknown = 0x3F3F3F3F,
};
UInt8 LMGetKbdType(void);
PhysicalKeyboardLayoutType KBGetLayoutType(short iKeyboardType);

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
void CFRelease(CFTypeRef cf);

Boolean AXIsProcessTrusted(void);
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options);

}  // extern "C"

#endif

// Keys a Mac keyboard lacks (F21 to F24, ContextMenu, PrintScreen, ...)
// travel on key codes past the Mac's own, which only our own platform layers
// know: the Mac, and the recorder that shows what a Mac receives, refuse
// them.
#if defined(__APPLE__) || defined(KORVEL_OWN_PLATFORM)
constexpr bool kKeysBeyondTheMac = false;
#else
constexpr bool kKeysBeyondTheMac = true;
#endif

// Not a Mac name: the user data our own flags changes carry when they let
// held modifier keys up for a text and press them again after it. A Mac
// app sees a release and a press, as a person would make them; our route
// knows them apart from a person's keyup, so that a run of texts lifts the
// modifiers once.
constexpr int64_t kKorvelAroundText = 0x6B6F7276;
// Not a Mac name: the user data of our relative motion ("moveby"). A Mac
// app reads the deltas of a moved event; our route sends the step as the
// system's own relative motion.
constexpr int64_t kKorvelRelativeMotion = 0x6B6F7277;

// Not a Mac name: the user data of a button event at wherever the pointer
// is (a press, a release or a wheel with no position, and the releases of
// what is held). A Mac app reads its location, which is the pointer's;
// our routes press without moving the pointer, whose place there only the
// server knows.
constexpr int64_t kKorvelAtPointer = 0x6B6F7278;

// Not a Mac name: the user data of a held key let go without the person
// letting it go (release, enable(false), the process's end, the
// watchdog). A Mac app sees the key come up; our route lets Alt and Win go
// as it lifts them for a text, so that Windows opens no menu for them.
constexpr int64_t kKorvelLetGo = 0x6B6F7279;

// Not a Mac name: a Mac types any string. Where text goes through a keymap
// (the Linux routes) a character may have no key. Asked once for a whole
// text before any of it is posted: whether every character of it can be
// typed, the system getting ready to type them all (X11 maps keys for the
// whole text at once).
#if defined(__APPLE__) && !defined(KORVEL_OWN_PLATFORM)
inline bool KorvelCanTypeText(const UniChar*, UniCharCount) { return true; }
#else
bool KorvelCanTypeText(const UniChar* units, UniCharCount length);
#endif

// Not a Mac name: what a display is called where the system names it (the
// Windows monitor's device name, the RandR monitor's or Wayland output's
// name), as UTF-8 in `name` (`capacity` bytes with the terminating NUL);
// its length, or 0 where the display's ID is its name, as on the Mac.
#if defined(__APPLE__) && !defined(KORVEL_OWN_PLATFORM)
inline size_t KorvelDisplayName(CGDirectDisplayID, char*, size_t) { return 0; }
#else
size_t KorvelDisplayName(CGDirectDisplayID display, char* name, size_t capacity);
#endif

// Not a Mac name: which of our routes posts the events ("mac", "windows",
// "x11", "wlroots", "portal", "recorder"); null where none can be had now.
#if defined(__APPLE__) && !defined(KORVEL_OWN_PLATFORM)
inline const char* KorvelBackendName() { return "mac"; }
#else
const char* KorvelBackendName();
#endif

// Not a Mac name: a Mac hands posted input to whatever window is there.
// Where the system drops, without a word, input bound for a window of a
// more privileged process (Windows), whether input posted now reaches its
// window: pointer input at `at`, or, with null, the keyboard focus. Asked
// once every check of a command has passed, before anything is posted.
#if defined(_WIN32) && !defined(KORVEL_OWN_PLATFORM)
bool KorvelReaches(const CGPoint* at);
#else
inline bool KorvelReaches(const CGPoint*) { return true; }
#endif

// Not a Mac name: a posted event is the system's at once on a Mac. Where
// our own layer writes input to a server (X11, Wayland), what a command
// posted may wait in a buffer: called when each command ends, so that all
// of it reaches the system before `event()` returns, and none of a burst
// waits for the next command.
#if defined(__APPLE__) && !defined(KORVEL_OWN_PLATFORM)
inline void KorvelCommandEnded() {}
#else
void KorvelCommandEnded();
#endif

#endif  // KORVEL_PLATFORM_PLATFORM_H_
