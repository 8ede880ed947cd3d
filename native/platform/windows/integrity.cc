#include "platform/windows/integrity.h"

#include <windows.h>

#include <cmath>

#include "platform/windows/desktop.h"
#include "platform/windows/locked.h"

namespace korvel_windows {
namespace {

// The integrity level (its mandatory-label RID) of the process behind
// `process`'s token; false when it cannot be read.
bool IntegrityOf(HANDLE token, DWORD& level) {
  DWORD size = 0;
  GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  if (size == 0) return false;
  // A TOKEN_MANDATORY_LABEL and its SID, in storage aligned for both.
  alignas(TOKEN_MANDATORY_LABEL) unsigned char buffer[128];
  if (size > sizeof buffer) return false;
  if (!GetTokenInformation(token, TokenIntegrityLevel, buffer, size, &size)) return false;
  const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer);
  const UCHAR count = *GetSidSubAuthorityCount(label->Label.Sid);
  if (count == 0) return false;
  level = *GetSidSubAuthority(label->Label.Sid, count - 1U);
  return true;
}

bool ProcessIntegrity(DWORD process_id, DWORD& level) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (process == nullptr) return false;
  HANDLE token = nullptr;
  const bool opened = OpenProcessToken(process, TOKEN_QUERY, &token) != 0;
  CloseHandle(process);
  if (!opened) return false;
  const bool read = IntegrityOf(token, level);
  CloseHandle(token);
  return read;
}

DWORD OwnIntegrity() {
  static const DWORD level = [] {
    DWORD own = SECURITY_MANDATORY_MEDIUM_RID;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
      IntegrityOf(token, own);
      CloseHandle(token);
    }
    return own;
  }();
  return level;
}

// The last window decided, for each kind of input: one decision per
// window (and process behind it).
struct Decision {
  HWND window = nullptr;
  DWORD process = 0;
  bool reachable = true;
};

SRWLOCK lock = SRWLOCK_INIT;
Decision foreground_decision;
Decision pointed_decision;

bool Reachable(HWND window, Decision& decision) {
  if (window == nullptr) return true;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  const Locked locked(lock);
  if (window == decision.window && process_id == decision.process) return decision.reachable;
  DWORD level = 0;
  decision.reachable =
      process_id == GetCurrentProcessId() || (ProcessIntegrity(process_id, level) && level <= OwnIntegrity());
  decision.window = window;
  decision.process = process_id;
  return decision.reachable;
}

}  // namespace

bool ForegroundWindowReachable() { return Reachable(GetForegroundWindow(), foreground_decision); }

bool WindowAtReachable(CGPoint point) {
  HWND window = nullptr;
  {
    const PhysicalPixels physical;
    window = WindowFromPoint(POINT{static_cast<LONG>(std::lround(point.x)), static_cast<LONG>(std::lround(point.y))});
  }
  const HWND root = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
  return Reachable(root != nullptr ? root : window, pointed_decision);
}

}  // namespace korvel_windows
