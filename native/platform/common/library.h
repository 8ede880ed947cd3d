// System libraries loaded at run time, so that the module loads where they
// are missing and the backend that needs them refuses instead.
#ifndef KORVEL_PLATFORM_COMMON_LIBRARY_H_
#define KORVEL_PLATFORM_COMMON_LIBRARY_H_

#include <dlfcn.h>

namespace korvel_platform {

// The library by its run-time name (libfoo.so.N); null when missing.
inline void* OpenLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Looks `name` up in `handle`; false (and a null pointer) when absent.
template <typename Pointer>
bool Resolve(void* handle, const char* name, Pointer& pointer) {
  pointer = handle != nullptr ? reinterpret_cast<Pointer>(dlsym(handle, name)) : nullptr;
  return pointer != nullptr;
}

}  // namespace korvel_platform

#endif  // KORVEL_PLATFORM_COMMON_LIBRARY_H_
