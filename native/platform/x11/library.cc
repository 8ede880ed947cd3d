#include "library.h"

#include <dlfcn.h>

#include <mutex>

namespace korvel_x11 {
namespace {

template <typename Pointer>
bool Resolve(void* handle, const char* name, Pointer& pointer) {
  pointer = handle != nullptr
                ? reinterpret_cast<Pointer>(dlsym(handle, name))
                : nullptr;
  return pointer != nullptr;
}

#define KORVEL_XCB_RESOLVE(name) \
  complete = Resolve(handle, #name, library.name) && complete;

Library Load() {
  Library library;
  bool complete = true;

  void* handle = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  KORVEL_XCB_CORE(KORVEL_XCB_RESOLVE)
  handle = dlopen("libxcb-xtest.so.0", RTLD_NOW | RTLD_LOCAL);
  KORVEL_XCB_XTEST(KORVEL_XCB_RESOLVE)
  complete = Resolve(handle, "xcb_test_id", library.xtest_id) && complete;
  library.core = complete;

  complete = library.core;
  handle = dlopen("libxcb-randr.so.0", RTLD_NOW | RTLD_LOCAL);
  KORVEL_XCB_RANDR(KORVEL_XCB_RESOLVE)
  complete = Resolve(handle, "xcb_randr_id", library.randr_id) && complete;
  library.randr = complete;

  complete = library.core;
  handle = dlopen("libxcb-xkb.so.1", RTLD_NOW | RTLD_LOCAL);
  KORVEL_XCB_XKB(KORVEL_XCB_RESOLVE)
  complete = Resolve(handle, "xcb_xkb_id", library.xkb_id) && complete;
  library.xkb = complete;
  return library;
}

#undef KORVEL_XCB_RESOLVE

}  // namespace

const Library& Xcb() {
  static const Library library = Load();
  return library;
}

}  // namespace korvel_x11
