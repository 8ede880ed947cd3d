// Letting go of everything this process holds: the "release" command, and
// what enable(false) and the module's end do first.
#ifndef KORVEL_INPUT_RELEASE_H_
#define KORVEL_INPUT_RELEASE_H_

// The command is read by nothing: no Node-API here, so the watchdog links
// this file too.
namespace Napi {
class Object;
}

namespace korvel {

// Every key and button held by keydown and mousedown comes up, the last
// pressed first; nothing is posted when nothing is held.
void ReleaseEverythingHeld();

bool Release(const Napi::Object& command);

}  // namespace korvel

#endif  // KORVEL_INPUT_RELEASE_H_
