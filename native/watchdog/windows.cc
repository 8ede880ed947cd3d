// The watchdog on Windows: korvel_input_watchdog.exe beside the module
// file, started with the first held press. It inherits two handles and no
// other: this process's (SYNCHRONIZE: it signals when the process ends,
// TerminateProcess included) and the file mapping the record is written
// to (shared_record.h), which outlives us while the watchdog holds it.
#include <windows.h>

#include <string>

#include "watchdog/shared_record.h"
#include "watchdog/start.h"
#include "watchdog/watchdog.h"

namespace korvel_watchdog {
namespace {

std::wstring HelperPath() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&Watch), &module)) {
    return std::wstring();
  }
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  std::wstring helper(path, length);
  const size_t slash = helper.find_last_of(L"\\/");
  helper =
      (slash == std::wstring::npos ? std::wstring(L".") : helper.substr(0, slash)) + L"\\korvel_input_watchdog.exe";
  return GetFileAttributesW(helper.c_str()) != INVALID_FILE_ATTRIBUTES ? helper : std::wstring();
}

// How the watchdog was started: out of the host's job, or (the job
// forbids breaking away) in it, to die when the job is closed.
enum class Spawned { kNot, kOutOfJob, kInJob };

// Starts the watchdog with exactly `handles` inherited, out of any job the
// host is in where the job allows it: a job that kills its processes when
// it closes (a terminal's tab, a task scheduler, a service wrapper) would
// take the watchdog with its host.
Spawned Spawn(const std::wstring& helper, HANDLE process, HANDLE mapping) {
  HANDLE handles[] = {process, mapping};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string storage(size, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(&storage[0]);
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return Spawned::kNot;
  const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                                sizeof handles, nullptr, nullptr) != 0;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = listed ? attributes : nullptr;
  std::wstring command = L"\"" + helper + L"\" " + std::to_wstring(reinterpret_cast<uintptr_t>(process)) + L" " +
                         std::to_wstring(reinterpret_cast<uintptr_t>(mapping));
  PROCESS_INFORMATION started{};
  const DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  Spawned how = Spawned::kOutOfJob;
  BOOL created = CreateProcessW(helper.c_str(), &command[0], nullptr, nullptr, TRUE, flags | CREATE_BREAKAWAY_FROM_JOB,
                                nullptr, nullptr, &startup.StartupInfo, &started);
  if (!created && GetLastError() == ERROR_ACCESS_DENIED) {
    how = Spawned::kInJob;
    created = CreateProcessW(helper.c_str(), &command[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                             &startup.StartupInfo, &started);
  }
  DeleteProcThreadAttributeList(attributes);
  if (!created) return Spawned::kNot;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return how;
}

}  // namespace

Started StartWatchdog() {
  const std::wstring helper = HelperPath();
  if (helper.empty()) return Started{nullptr, {"missing", "korvel_input_watchdog.exe beside the module"}};
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0, sizeof(SharedRecord), nullptr);
  if (mapping == nullptr) return Started{nullptr, {"failed", "no file mapping for the record"}};
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(SharedRecord));
  HANDLE process = nullptr;
  const bool duplicated = DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &process,
                                          SYNCHRONIZE, TRUE, 0) != 0;
  const Spawned spawned = view != nullptr && duplicated ? Spawn(helper, process, mapping) : Spawned::kNot;
  // The watchdog has its own copies: ours go (the view stays).
  if (process != nullptr) CloseHandle(process);
  CloseHandle(mapping);
  if (spawned == Spawned::kNot) {
    if (view != nullptr) UnmapViewOfFile(view);
    return Started{nullptr, {"failed", "it did not start"}};
  }
  if (spawned == Spawned::kInJob) {
    return Started{static_cast<SharedRecord*>(view), {"dies with its job", "the host's job forbids breaking away"}};
  }
  return Started{static_cast<SharedRecord*>(view), {"running", ""}};
}

}  // namespace korvel_watchdog
