// System libraries loaded at run time, so that the module loads where they
// are missing and the backend that needs them refuses instead. Every
// loader of ours lists the calls it makes as an X-macro list and resolves
// exactly those: a symbol we never call must never switch a route off.
#ifndef KORVEL_PLATFORM_LINUX_LIBRARY_H_
#define KORVEL_PLATFORM_LINUX_LIBRARY_H_

#include <dlfcn.h>

namespace korvel_linux {

// The library by its run-time name (libfoo.so.N); null when missing.
inline void* OpenLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Looks `name` up in `handle`; false (and a null pointer) when absent.
template <typename Pointer>
bool Resolve(void* handle, const char* name, Pointer& pointer) {
  pointer = handle != nullptr ? reinterpret_cast<Pointer>(dlsym(handle, name)) : nullptr;
  return pointer != nullptr;
}

// A library of one shared object whose calls are all found by
// `resolve_all(handle, library)`, which answers whether every one was.
template <typename Library, typename ResolveAll>
Library LoadLibrary(const char* soname, const ResolveAll& resolve_all) {
  Library library;
  library.complete = resolve_all(OpenLibrary(soname), library);
  return library;
}

}  // namespace korvel_linux

// For X-macro lists of calls (result, name, parameters): the pointer a
// library record holds for one, and its resolution into `library.name`
// from `handle`, which clears `complete` when it is missing.
#define KORVEL_CALL_POINTER(result, name, parameters) result(*name) parameters = nullptr;
#define KORVEL_RESOLVE_CALL(result, name, parameters) \
  complete = korvel_linux::Resolve(handle, #name, library.name) && complete;

// A `Library` record of the calls of the list `CALLS`, loaded from `soname`.
#define KORVEL_LOAD_LIBRARY(Library, soname, CALLS)                               \
  korvel_linux::LoadLibrary<Library>(soname, [](void* handle, Library& library) { \
    bool complete = true;                                                         \
    CALLS(KORVEL_RESOLVE_CALL)                                                    \
    return complete;                                                              \
  })

#endif  // KORVEL_PLATFORM_LINUX_LIBRARY_H_
