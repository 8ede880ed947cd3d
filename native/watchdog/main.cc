// korvel_input_watchdog: started by a process of ours (host_*.cc say how
// it learns of the host's end and reads what the host held). When the host
// is gone it posts the releases of what the host held, as the host's own
// release would, through the same platform route, lets the route go and
// ends.
#include <string>
#include <vector>

#include "held_record.h"
#include "input/release.h"
#include "watchdog/helper.h"
#include "watchdog/host.h"
#include "watchdog/record.h"
#include "watchdog/watchdog.h"

namespace korvel_watchdog {

// The watchdog watches nobody itself.
void Watch(const std::string&) {}

}  // namespace korvel_watchdog

int main(int argc, char** argv) {
  std::vector<korvel::HeldPress> held;
  if (!korvel_watchdog::PressesOf(korvel_watchdog::AwaitHostEnd(argc, argv), held) || held.empty()) return 0;
  // Where the system lets go of a gone client's input itself, a second
  // client has nothing to do (and the desktop portal would ask the person).
  if (korvel_watchdog::SystemLetGo()) return 0;
  for (const korvel::HeldPress& press : held) {
    if (press.key != nullptr) {
      korvel::NoteKeyDown(*press.key);
    } else {
      korvel::NoteButtonDown(press.button, press.at, press.click_state);
    }
  }
  korvel::ReleaseEverythingHeld();
  korvel_watchdog::LeaveRoute();
  return 0;
}
