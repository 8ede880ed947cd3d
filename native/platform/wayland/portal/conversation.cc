#include "platform/wayland/portal/conversation.h"

#include <string>

#include "platform/common/clock.h"
#include "platform/linux/wait.h"
#include "platform/wayland/portal/bus.h"
#include "platform/wayland/portal/keyboard_layouts.h"
#include "platform/wayland/portal/restore_token.h"

namespace korvel_portal {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kSession = "org.freedesktop.portal.Session";
constexpr uint32_t kKeyboardAndPointer = 1 | 2;
// Kept until the person (or the session's owner) revokes it.
constexpr uint32_t kPersistUntilRevoked = 2;
// Replies from the portal, which may be started for our first call.
constexpr int kReplyMilliseconds = 5000;
// How long a request that needs no person may take to answer.
constexpr double kRequestSeconds = 5;
// How long prepare() waits for consent: a grant restored from a token comes
// back in milliseconds; past this, a dialog is waiting for the person.
constexpr double kConsentSeconds = 0.5;

struct State {
  DBusConnection* bus = nullptr;
  std::string sender;  // our unique name as request paths spell it
  unsigned requests = 0;
  Consent consent = Consent::kNone;
  std::string session;
  std::string start_request;
  bool used_token = false;
};

State state;

void Leave() {
  ForgetKeyboardLayout();
  Disconnect(state.bus);
  state = State{};
}

bool Joined() {
  if (state.bus != nullptr) return true;
  state.bus = ConnectToSessionBus();
  if (state.bus == nullptr) return false;
  const char* name = DBus().dbus_bus_get_unique_name(state.bus);
  for (const char* c = name != nullptr ? name : ""; *c != '\0'; ++c) {
    if (*c != ':') state.sender += *c == '.' ? '_' : *c;
  }
  // The Responses of all our requests, watched for before any is made (the
  // portal may answer before the call returns), with one rule for the life
  // of the connection.
  Watch(state.bus, std::string("type='signal',interface='") + kSession + "',member='Closed'");
  Watch(state.bus, std::string("type='signal',interface='") + kRequest + "',member='Response',path_namespace='" +
                       kPortalPath + "/request/" + state.sender + "'");
  WatchKeyboardLayout(state.bus);
  return true;
}

// A new request's handle token, and the path its Response will come from.
std::string NewRequest(std::string& path) {
  const std::string token = "korvel_input_" + std::to_string(++state.requests);
  path = std::string(kPortalPath) + "/request/" + state.sender + "/" + token;
  return token;
}

void TakeIn(int milliseconds, Response* wanted, const std::string& wanted_path, bool& answered) {
  auto on_signal = [&](DBusMessage* message) {
    if (!state.session.empty() && IsSignal(message, kSession, "Closed", state.session)) {
      state.consent = Consent::kNone;
      state.session.clear();
      state.start_request.clear();
    } else if (IsSignal(message, kRequest, "Response", wanted_path)) {
      *wanted = ReadResponse(message);
      answered = true;
    } else {
      TakeInLayoutChange(message);
    }
  };
  if (!TakeInSignals(state.bus, milliseconds, on_signal)) {
    Leave();
    answered = false;
  }
}

// Waits at most `seconds` for the Response of the request at `path`.
bool AwaitResponse(const std::string& path, double seconds, Response& response) {
  const double deadline = korvel_platform::Now() + seconds;
  bool answered = false;
  while (!answered && state.bus != nullptr) {
    if (korvel_platform::Now() >= deadline) break;
    TakeIn(korvel_linux::MillisecondsUntil(deadline), &response, path, answered);
  }
  return answered;
}

// A portal call that answers through a Request; false when it failed.
bool Request(const char* method, Arguments arguments, std::string& path) {
  arguments.options.push_back(Text("handle_token", NewRequest(path)));
  arguments.has_options = true;
  DBusMessage* reply = Call(state.bus, kPortal, kPortalPath, kRemoteDesktop, method, arguments, kReplyMilliseconds);
  if (reply == nullptr) return false;
  DBus().dbus_message_unref(reply);
  return true;
}

bool CreateSession() {
  std::string path;
  Response response;
  Arguments arguments;
  // A new name for each session of ours, so none meets an old one.
  arguments.options.push_back(Text("session_handle_token", "korvel_input_" + std::to_string(state.requests + 1)));
  if (!Request("CreateSession", arguments, path) || !AwaitResponse(path, kRequestSeconds, response) ||
      response.code != 0) {
    return false;
  }
  state.session = response.strings["session_handle"];
  return !state.session.empty();
}

bool SelectDevices() {
  std::string path;
  Response response;
  Arguments arguments;
  arguments.strings.push_back({kDBusObjectPath, state.session});
  arguments.options.push_back(Number("types", kKeyboardAndPointer));
  arguments.options.push_back(Number("persist_mode", kPersistUntilRevoked));
  const std::string token = LoadRestoreToken();
  state.used_token = !token.empty();
  if (state.used_token) arguments.options.push_back(Text("restore_token", token));
  return Request("SelectDevices", arguments, path) && AwaitResponse(path, kRequestSeconds, response) &&
         response.code == 0;
}

void CloseSession() {
  if (state.bus == nullptr || state.session.empty()) return;
  if (DBusMessage* reply = Call(state.bus, kPortal, state.session.c_str(), kSession, "Close", {}, kReplyMilliseconds)) {
    DBus().dbus_message_unref(reply);
  }
  state.session.clear();
}

// The person's (or the restored grant's) answer to Start.
void Answered(const Response& response) {
  state.start_request.clear();
  if (response.code != 0) {
    // The token was spent either way; a refused one must not be offered
    // again.
    if (state.used_token) DropRestoreToken();
    CloseSession();
    state.consent = Consent::kNone;
    return;
  }
  // Each grant comes with a new single-use token for the next process.
  const auto token = response.strings.find("restore_token");
  if (token == response.strings.end() || !SaveRestoreToken(token->second)) DropRestoreToken();
  state.consent = Consent::kGranted;
}

}  // namespace

korvel_linux::Offer ReachPortal() {
  if (!Joined()) return korvel_linux::Offer::kUnreachable;
  Arguments arguments;
  arguments.strings = {{kDBusString, kRemoteDesktop}, {kDBusString, "version"}};
  DBusMessage* reply =
      Call(state.bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get", arguments, kReplyMilliseconds);
  uint32_t version = 0;
  const bool known = reply != nullptr && FirstNumber(reply, version);
  if (reply != nullptr) DBus().dbus_message_unref(reply);
  return known && version >= 2 ? korvel_linux::Offer::kOffered : korvel_linux::Offer::kNotOffered;
}

void AskForConsent() {
  if (TakeInAnswers() != Consent::kNone || !Joined()) return;
  bool selected = false;
  // A token the portal refuses fails the selection: it is dropped, and the
  // person is asked afresh.
  for (int attempt = 0; attempt < 2 && !selected; ++attempt) {
    selected = CreateSession() && SelectDevices();
    if (selected) break;
    CloseSession();
    if (!state.used_token || state.bus == nullptr) return;
    DropRestoreToken();
  }
  if (!selected) return;
  Arguments arguments;
  arguments.strings = {{kDBusObjectPath, state.session}, {kDBusString, ""}};
  if (!Request("Start", arguments, state.start_request)) {
    CloseSession();
    return;
  }
  state.consent = Consent::kAwaited;
  Response response;
  if (AwaitResponse(state.start_request, kConsentSeconds, response)) Answered(response);
}

Consent TakeInAnswers() {
  if (state.bus == nullptr) return Consent::kNone;
  Response response;
  bool answered = false;
  TakeIn(0, &response, state.start_request, answered);
  if (answered) Answered(response);
  return state.consent;
}

Consent CurrentConsent() { return state.consent; }

int ConnectToEis() {
  if (state.consent != Consent::kGranted) return -1;
  Arguments arguments;
  arguments.strings = {{kDBusObjectPath, state.session}};
  arguments.has_options = true;
  DBusMessage* reply =
      Call(state.bus, kPortal, kPortalPath, kRemoteDesktop, "ConnectToEIS", arguments, kReplyMilliseconds);
  int fd = -1;
  if (reply != nullptr && !FirstDescriptor(reply, fd)) fd = -1;
  if (reply != nullptr) DBus().dbus_message_unref(reply);
  return fd;
}

void EndConversation() {
  CloseSession();
  Leave();
}

}  // namespace korvel_portal
