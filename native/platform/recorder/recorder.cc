#include "platform/recorder/recorder.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <new>

#include "platform/events.h"
#include "watchdog/watchdog.h"

struct CGDisplayMode {
  size_t pixel_width;
};

namespace korvel_recorder {
namespace {

struct State {
  std::vector<Record> calls;
  std::vector<Record> posted;
  // The main display first.
  std::vector<Display> displays{{1, 0, 0, 800, 600, 1, true, 0}};
  PhysicalKeyboardLayoutType keyboard_type = kKeyboardANSI;
  bool fixed_clock = false;
  double clock = 0;
  std::deque<bool> failures;
};

// Worker threads share the stand-in as they share the module.
std::mutex mutex;
State state;
// Where the pointer is, as on a Mac: where the last mouse event went (or
// setPointer put it), kept across resets.
CGPoint pointer{};
std::atomic<bool> recording{true};
bool Recording() { return recording.load(std::memory_order_relaxed); }
// Read on every command and every create: kept out of the lock.
std::atomic<bool> trusted{true};
std::atomic<bool> failures_queued{false};
std::atomic<long> live_modes{0};

CGRect BoundsOf(const Display& display) { return CGRect{{display.x, display.y}, {display.width, display.height}}; }

const Display* Find(CGDirectDisplayID id) {
  for (const Display& display : state.displays) {
    if (display.id == id) return &display;
  }
  return nullptr;
}

Field Number(const char* name, double value) { return Field(name, Field::Kind::Number, value); }

Field Flag(const char* name, bool value) { return Field(name, Field::Kind::Boolean, 0, value); }

Field String(const char* name, std::u16string value) {
  return Field(name, Field::Kind::String, 0, false, std::move(value));
}

Field Null(const char* name) { return Field(name, Field::Kind::Null); }

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

void AddCall(Record record) {
  std::lock_guard<std::mutex> lock(mutex);
  state.calls.push_back(std::move(record));
}

void AddOp(const char* op) {
  if (Recording()) AddCall({String("op", Ascii(op))});
}

void Describe(const korvel_platform::Operation& operation, Record& record) {
  const std::string op = operation.op;
  const __CGEvent* event = operation.event;
  if (op == "CGEventCreateMouseEvent" && event != nullptr) {
    record.push_back(Number("type", event->type));
    record.push_back(Number("x", event->position.x));
    record.push_back(Number("y", event->position.y));
    record.push_back(Number("button", event->button));
  } else if (op == "CGEventCreateScrollWheelEvent" && event != nullptr) {
    record.push_back(Number("units", event->units));
    record.push_back(Number("wheelCount", event->wheelCount));
    record.push_back(Number("lines", event->lines));
    if (event->wheelCount >= 2) record.push_back(Number("lines2", event->lines2));
  } else if (op == "CGEventCreateKeyboardEvent" && event != nullptr) {
    record.push_back(Number("code", event->code));
    record.push_back(Flag("down", event->down));
  } else if (op == "CGEventKeyboardSetUnicodeString" && event != nullptr) {
    record.push_back(String("text", std::u16string(event->Text())));
    if (event->textCut > 0) record.push_back(Number("cut", static_cast<double>(event->textCut)));
  } else if (op == "CGEventSetFlags" && event != nullptr) {
    record.push_back(Number("flags", static_cast<double>(event->flags)));
  } else if (op == "CGEventSetIntegerValueField") {
    record.push_back(Number("field", static_cast<double>(operation.field)));
    record.push_back(Number("value", static_cast<double>(operation.value)));
  } else if (op == "CGEventSetType") {
    record.push_back(Number("type", static_cast<double>(operation.value)));
  } else if ((op == "CGEventSetLocation" || op == "CGEventGetLocation") && event != nullptr) {
    record.push_back(Number("x", event->position.x));
    record.push_back(Number("y", event->position.y));
  } else if (op == "CGEventPost") {
    record.push_back(Number("tap", operation.tap));
  } else if (op == "CFRelease" && operation.object == nullptr) {
    record.push_back(Flag("null", true));
  }
  if (operation.failed) record.push_back(Flag("failed", true));
}

// Fields only some events have are there only then, so an event of the six
// first commands reads exactly as it always has.
Record Snapshot(const __CGEvent& event) {
  Record record;
  switch (event.kind) {
    case __CGEvent::Kind::Mouse:
      record = {String("kind", u"mouse"),
                Number("type", event.type),
                Number("x", event.position.x),
                Number("y", event.position.y),
                Number("button", event.button),
                Number("clickState", static_cast<double>(event.clickState)),
                Number("deltaX", static_cast<double>(event.deltaX)),
                Number("deltaY", static_cast<double>(event.deltaY))};
      if (event.hasFlags) record.push_back(Number("flags", static_cast<double>(event.flags)));
      if (event.userData != 0) record.push_back(Number("userData", static_cast<double>(event.userData)));
      return record;
    case __CGEvent::Kind::Wheel:
      record = {String("kind", u"wheel"),
                Number("units", event.units),
                Number("wheelCount", event.wheelCount),
                Number("lines", event.lines),
                event.hasLocation ? Number("x", event.position.x) : Null("x"),
                event.hasLocation ? Number("y", event.position.y) : Null("y")};
      if (event.wheelCount >= 2) record.push_back(Number("lines2", event.lines2));
      if (event.hasFlags) record.push_back(Number("flags", static_cast<double>(event.flags)));
      return record;
    case __CGEvent::Kind::Key:
      break;
  }
  record = {String("kind", u"key"), Number("code", event.code), Flag("down", event.down),
            event.hasFlags ? Number("flags", static_cast<double>(event.flags)) : Null("flags"),
            event.hasText ? String("text", std::u16string(event.Text())) : Null("text")};
  if (event.type == kCGEventFlagsChanged) record.push_back(Number("type", event.type));
  if (event.autorepeat) record.push_back(Flag("autorepeat", true));
  // What a Mac would have dropped of a longer string.
  if (event.textCut > 0) record.push_back(Number("cut", static_cast<double>(event.textCut)));
  if (event.userData != 0) record.push_back(Number("userData", static_cast<double>(event.userData)));
  return record;
}

}  // namespace

std::vector<Record> Calls() {
  std::lock_guard<std::mutex> lock(mutex);
  return state.calls;
}

std::vector<Record> Posted() {
  std::lock_guard<std::mutex> lock(mutex);
  return state.posted;
}

void Reset() {
  std::lock_guard<std::mutex> lock(mutex);
  state = State();
  recording.store(true);
  trusted.store(true);
  failures_queued.store(false);
}

void SetTrusted(bool on) { trusted.store(on); }

void SetPointer(double x, double y) {
  std::lock_guard<std::mutex> lock(mutex);
  pointer = CGPoint{x, y};
}

void SetBounds(double x, double y, double width, double height) {
  std::lock_guard<std::mutex> lock(mutex);
  Display& main = state.displays.front();
  main.x = x;
  main.y = y;
  main.width = width;
  main.height = height;
}

void SetDisplays(std::vector<Display> displays) {
  std::stable_partition(displays.begin(), displays.end(), [](const Display& display) { return display.main; });
  std::lock_guard<std::mutex> lock(mutex);
  state.displays = std::move(displays);
}

long LiveModes() { return live_modes.load(); }

void SetKeyboardType(uint32_t layout_type) {
  std::lock_guard<std::mutex> lock(mutex);
  state.keyboard_type = layout_type;
}

void SetFixedClock(double seconds) {
  std::lock_guard<std::mutex> lock(mutex);
  state.fixed_clock = true;
  state.clock = seconds;
}

void SetRealClock() {
  std::lock_guard<std::mutex> lock(mutex);
  state.fixed_clock = false;
}

void SetRecording(bool on) { recording.store(on); }

void FailCreates(const std::vector<bool>& failures) {
  std::lock_guard<std::mutex> lock(mutex);
  state.failures.assign(failures.begin(), failures.end());
  failures_queued.store(!state.failures.empty());
}

}  // namespace korvel_recorder

namespace korvel_platform {

bool MayCreate() {
  if (!korvel_recorder::failures_queued.load()) return true;
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  auto& failures = korvel_recorder::state.failures;
  if (failures.empty()) return true;
  const bool fail = failures.front();
  failures.pop_front();
  korvel_recorder::failures_queued.store(!failures.empty());
  return !fail;
}

// What a Mac receives: any string.
bool CanType(std::u16string_view) { return true; }

void Observe(const Operation& operation) {
  using namespace korvel_recorder;
  if (!Recording()) return;
  Record record{String("op", Ascii(operation.op))};
  Describe(operation, record);
  AddCall(std::move(record));
}

// Each posted event is written down as it is posted, as a Mac has it.
void Deliver() {}
// A Mac keeps a dead process's keys down.
bool ReleasedWithConnection() { return false; }

bool PointerLocation(CGPoint& at) {
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  at = korvel_recorder::pointer;
  return true;
}

void Play(const __CGEvent& event) {
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  if (event.kind == __CGEvent::Kind::Mouse) korvel_recorder::pointer = event.position;
  if (korvel_recorder::Recording()) korvel_recorder::state.posted.push_back(korvel_recorder::Snapshot(event));
}

}  // namespace korvel_platform

extern "C" {

Boolean AXIsProcessTrusted(void) {
  korvel_recorder::AddOp("AXIsProcessTrusted");
  return korvel_recorder::trusted.load();
}

Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options) {
  using namespace korvel_recorder;
  const bool prompt = options != nullptr && options->prompt;
  if (Recording()) {
    AddCall({String("op", u"AXIsProcessTrustedWithOptions"), Flag("prompt", prompt)});
  }
  return trusted.load();
}

CGDirectDisplayID CGMainDisplayID(void) {
  korvel_recorder::AddOp("CGMainDisplayID");
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  return korvel_recorder::state.displays.front().id;
}

// A display the stand-in does not have, as on the Mac: zero.
CGRect CGDisplayBounds(CGDirectDisplayID display) {
  korvel_recorder::AddOp("CGDisplayBounds");
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  const korvel_recorder::Display* found = korvel_recorder::Find(display);
  return found != nullptr ? korvel_recorder::BoundsOf(*found) : CGRect{};
}

CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays, uint32_t* displayCount) {
  korvel_recorder::AddOp("CGGetActiveDisplayList");
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  const auto& displays = korvel_recorder::state.displays;
  uint32_t count = 0;
  for (const korvel_recorder::Display& display : displays) {
    if (activeDisplays != nullptr && count >= maxDisplays) break;
    if (activeDisplays != nullptr) activeDisplays[count] = display.id;
    ++count;
  }
  if (displayCount != nullptr) *displayCount = count;
  return kCGErrorSuccess;
}

CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display) {
  korvel_recorder::AddOp("CGDisplayCopyDisplayMode");
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  const korvel_recorder::Display* found = korvel_recorder::Find(display);
  if (found == nullptr) return nullptr;
  CGDisplayModeRef mode = new (std::nothrow) CGDisplayMode{static_cast<size_t>(found->width * found->scale + 0.5)};
  if (mode != nullptr) ++korvel_recorder::live_modes;
  return mode;
}

size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode) {
  korvel_recorder::AddOp("CGDisplayModeGetPixelWidth");
  return mode != nullptr ? mode->pixel_width : 0;
}

void CGDisplayModeRelease(CGDisplayModeRef mode) {
  korvel_recorder::AddOp("CGDisplayModeRelease");
  if (mode == nullptr) return;
  --korvel_recorder::live_modes;
  delete mode;
}

CGDirectDisplayID CGDisplayMirrorsDisplay(CGDirectDisplayID display) {
  korvel_recorder::AddOp("CGDisplayMirrorsDisplay");
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  const korvel_recorder::Display* found = korvel_recorder::Find(display);
  return found != nullptr ? found->mirrors : kCGNullDirectDisplay;
}

// The keyboard's type is what its layout type is told by: the stand-in
// keeps the layout type and hands out its own number for it.
UInt8 LMGetKbdType(void) {
  korvel_recorder::AddOp("LMGetKbdType");
  return 1;
}

PhysicalKeyboardLayoutType KBGetLayoutType(short iKeyboardType) {
  korvel_recorder::AddOp("KBGetLayoutType");
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  return iKeyboardType == 1 ? korvel_recorder::state.keyboard_type : kKeyboardUnknown;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  korvel_recorder::AddOp("CFAbsoluteTimeGetCurrent");
  std::lock_guard<std::mutex> lock(korvel_recorder::mutex);
  if (korvel_recorder::state.fixed_clock) return korvel_recorder::state.clock;
  return korvel_platform::AbsoluteTimeNow();
}

}  // extern "C"

// Display IDs are the displays' names, as on the Mac.
size_t KorvelDisplayName(CGDirectDisplayID, char*, size_t) { return 0; }

const char* KorvelBackendName() { return "recorder"; }

namespace korvel_watchdog {

// The recorder posts nothing: a dead process of it leaves nothing held.
void Watch(const std::string&) {}
WatchdogState WatchdogNow() { return WatchdogState{"none", "the recorder posts nothing"}; }

}  // namespace korvel_watchdog
