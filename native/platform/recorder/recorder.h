// The recording stand-in: the platform operations without any input system
// behind them. Every operation is written down and every posted event kept as
// it stood, so tests can see exactly what the handlers asked of the platform.
#ifndef KORVEL_PLATFORM_RECORDER_RECORDER_H_
#define KORVEL_PLATFORM_RECORDER_RECORDER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel_recorder {

struct Field {
  enum class Kind { Number, Boolean, String, Null };
  Field(const char* label, Kind of, double number_value = 0, bool boolean_value = false,
        std::u16string string_value = {})
      : name(label), kind(of), number(number_value), boolean(boolean_value), string(std::move(string_value)) {}

  const char* name;
  Kind kind;
  double number;
  bool boolean;
  std::u16string string;
};

using Record = std::vector<Field>;

// One display of the stand-in, as a Mac has it: a display ID, its bounds in
// points and its backing scale; the display it mirrors, or 0.
struct Display {
  uint32_t id;
  double x, y, width, height;
  double scale;
  bool main;
  uint32_t mirrors;
};

std::vector<Record> Calls();
std::vector<Record> Posted();
void Reset();
void SetTrusted(bool trusted);
// Where the pointer is before any mouse event moves it.
void SetPointer(double x, double y);
// The main display's bounds (the main one of the list keeps its ID).
void SetBounds(double x, double y, double width, double height);
// The displays, exactly one of them main.
void SetDisplays(std::vector<Display> displays);
// Display modes copied and not yet released.
long LiveModes();
// The physical layout of the keyboard typed on last (kKeyboardANSI, ...).
void SetKeyboardType(uint32_t layout_type);
void SetFixedClock(double seconds);
void SetRealClock();
void FailCreates(const std::vector<bool>& failures);
// Off: calls and posted events are no longer written down (for benchmarks,
// where the platform should cost nothing); everything else still holds.
void SetRecording(bool recording);

}  // namespace korvel_recorder

#endif  // KORVEL_PLATFORM_RECORDER_RECORDER_H_
