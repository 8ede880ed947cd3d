// The portal's restore token, kept for the next process so that an
// unattended host asks the person only once. It reopens remote control
// without a dialog, so only the user may read it, and it is never logged.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_RESTORE_TOKEN_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_RESTORE_TOKEN_H_

#include <string>

namespace korvel_portal {

// ${XDG_STATE_HOME:-$HOME/.local/state}/korvel-input/restore-token; empty
// when neither names an absolute directory.
std::string RestoreTokenPath();

// The saved token; empty when there is none or it is not a token.
std::string LoadRestoreToken();

// Replaces the saved token (file 0600, its folder 0700). False when it
// could not be written.
bool SaveRestoreToken(const std::string& token);

void DropRestoreToken();

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_RESTORE_TOKEN_H_
