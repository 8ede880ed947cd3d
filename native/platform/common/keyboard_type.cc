// The Mac's physical keyboard type, on our systems. The key table's keys
// reach their keymaps by our own codes, never by a Mac's: the ANSI codes
// the table holds are the ones.
#include "platform/platform.h"

extern "C" {

UInt8 LMGetKbdType(void) { return 0; }
PhysicalKeyboardLayoutType KBGetLayoutType(short) { return kKeyboardANSI; }

}  // extern "C"
