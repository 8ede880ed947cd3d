#include "xkb.h"

#include "../linux/library.h"

namespace korvel_wayland {

const XkbLibrary& Xkb() {
  static const XkbLibrary library =
      korvel_platform::LoadLibrary<XkbLibrary>("libxkbcommon.so.0", [](void* handle, XkbLibrary& library) {
        bool complete = true;
        KORVEL_XKB_CALLS(KORVEL_RESOLVE_CALL)
        return complete;
      });
  return library;
}

XkbContext* SharedXkbContext() {
  static XkbContext* const context = Xkb().complete ? Xkb().xkb_context_new(0) : nullptr;
  return context;
}

}  // namespace korvel_wayland
