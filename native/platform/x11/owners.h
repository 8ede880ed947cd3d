// What the module's processes on one display hold, written down on its root
// window: each process's spare keycodes, the keys and buttons it holds, and
// whether it owes Caps Lock back. Each process keeps a window of its own
// there, which the server destroys when the process goes, however it goes;
// a record whose window is gone is put right by the next process that looks:
// its keys and buttons let go, Caps Lock locked again, its spare keys
// cleared and free. And no two processes ever type on the same spare key.
#ifndef KORVEL_PLATFORM_X11_OWNERS_H_
#define KORVEL_PLATFORM_X11_OWNERS_H_

#include <cstddef>
#include <vector>

#include "platform/x11/library.h"

namespace korvel_x11 {

// Our window and record, and the repair of what gone processes left. False
// when the server did not answer.
bool JoinDisplay();

// We have our window and record on the display.
bool JoinedDisplay();

// Queues our record when what we hold has changed since it was written.
// Called before every flush, so the record goes out in the same write as
// the presses and releases it describes.
void SyncRecord();

// Up to `wanted` more spare keycodes, among those no live process holds,
// handed to `adopt` before anyone else may look. Leaves a quarter of the
// free ones for other processes.
void ClaimSpareKeys(size_t wanted, void (*adopt)(const std::vector<xcb_keycode_t>& claimed));

// Other live processes held spare keys at the last look.
bool OthersHoldSpareKeys();

// Our record is removed (we hold nothing any more).
void LeaveDisplay();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_OWNERS_H_
