// The RemoteDesktop conversation with the desktop portal: a session, its
// devices (keyboard and pointer, remembered across processes), the
// person's consent, and the EIS descriptor that input then goes through.
#ifndef KORVEL_PLATFORM_WAYLAND_PORTAL_CONVERSATION_H_
#define KORVEL_PLATFORM_WAYLAND_PORTAL_CONVERSATION_H_

#include "platform/linux/backend.h"

namespace korvel_portal {

// Whether the session bus answers (else kUnreachable) and its portal can
// hand out EIS descriptors (RemoteDesktop version 2 or later: kOffered).
korvel_linux::Offer ReachPortal();

enum class Consent { kNone, kAwaited, kGranted };

// Starts the conversation when there is none, waiting briefly for the
// answer (a restored grant comes back at once; a dialog waits for the
// person, without us).
void AskForConsent();

// Takes in the portal's answers without waiting; where the person has said
// no, or the session was ended, the consent is back to none.
Consent TakeInAnswers();

// The consent as last taken in.
Consent CurrentConsent();

// The EIS descriptor of the granted session (ours to close); -1 when there
// is none.
int ConnectToEis();

// Ends the portal session, if any, and leaves the bus.
void EndConversation();

}  // namespace korvel_portal

#endif  // KORVEL_PLATFORM_WAYLAND_PORTAL_CONVERSATION_H_
