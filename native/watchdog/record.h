// What a process holds, as one line of text that the watchdog reads: each
// held key by its Mac key code, each button with where it went down and
// the click state its press carried, in the order they were pressed.
#ifndef KORVEL_WATCHDOG_RECORD_H_
#define KORVEL_WATCHDOG_RECORD_H_

#include <string>
#include <vector>

#include "held_record.h"

namespace korvel_watchdog {

std::string RecordOf(const std::vector<korvel::HeldPress>& held);

// The presses of a record; false (and nothing) where it is not one.
bool PressesOf(const std::string& record, std::vector<korvel::HeldPress>& held);

}  // namespace korvel_watchdog

#endif  // KORVEL_WATCHDOG_RECORD_H_
