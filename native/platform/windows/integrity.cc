#include "integrity.h"

#include <windows.h>

#include "locked.h"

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

SRWLOCK lock = SRWLOCK_INIT;
HWND decided_for = nullptr;
DWORD decided_process = 0;
bool decided_reachable = true;

}  // namespace

bool ForegroundWindowReachable() {
  const HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return true;
  DWORD process_id = 0;
  GetWindowThreadProcessId(foreground, &process_id);
  const Locked locked(lock);
  if (foreground == decided_for && process_id == decided_process) return decided_reachable;
  DWORD level = 0;
  decided_reachable =
      process_id == GetCurrentProcessId() || (ProcessIntegrity(process_id, level) && level <= OwnIntegrity());
  decided_for = foreground;
  decided_process = process_id;
  return decided_reachable;
}

}  // namespace korvel_windows
