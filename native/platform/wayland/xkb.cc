#include "xkb.h"

#include "../common/library.h"

namespace korvel_wayland {

const XkbLibrary& Xkb() {
  static const XkbLibrary library = korvel_platform::LoadCalls<XkbLibrary>("libxkbcommon.so.0", [](void* handle, XkbLibrary& library) {
    bool complete = true;
    KORVEL_XKB_CALLS(KORVEL_RESOLVE_CALL)
    return complete;
  });
  return library;
}

}  // namespace korvel_wayland
