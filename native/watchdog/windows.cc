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

// Starts the watchdog with exactly `handles` inherited.
bool Spawn(const std::wstring& helper, HANDLE process, HANDLE mapping) {
  HANDLE handles[] = {process, mapping};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string storage(size, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(&storage[0]);
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
  const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                                sizeof handles, nullptr, nullptr) != 0;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = listed ? attributes : nullptr;
  std::wstring command = L"\"" + helper + L"\" " + std::to_wstring(reinterpret_cast<uintptr_t>(process)) + L" " +
                         std::to_wstring(reinterpret_cast<uintptr_t>(mapping));
  PROCESS_INFORMATION started{};
  const BOOL created =
      CreateProcessW(helper.c_str(), &command[0], nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
                     nullptr, &startup.StartupInfo, &started);
  DeleteProcThreadAttributeList(attributes);
  if (!created) return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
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
  const bool spawned = view != nullptr && duplicated && Spawn(helper, process, mapping);
  // The watchdog has its own copies: ours go (the view stays).
  if (process != nullptr) CloseHandle(process);
  CloseHandle(mapping);
  if (!spawned) {
    if (view != nullptr) UnmapViewOfFile(view);
    return Started{nullptr, {"failed", "it did not start"}};
  }
  return Started{static_cast<SharedRecord*>(view), {"running", ""}};
}

}  // namespace korvel_watchdog
