#include "xkb.h"

#include "../common/library.h"

namespace korvel_wayland {
namespace {

using korvel_platform::OpenLibrary;
using korvel_platform::Resolve;

#define KORVEL_XKB_RESOLVE(result, name, parameters) \
  complete = Resolve(handle, #name, library.name) && complete;

XkbLibrary Load() {
  XkbLibrary library;
  void* handle = OpenLibrary("libxkbcommon.so.0");
  bool complete = true;
  KORVEL_XKB_CALLS(KORVEL_XKB_RESOLVE)
  library.complete = complete;
  return library;
}

#undef KORVEL_XKB_RESOLVE

}  // namespace

const XkbLibrary& Xkb() {
  static const XkbLibrary library = Load();
  return library;
}

}  // namespace korvel_wayland
