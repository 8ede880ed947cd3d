#include "xkb.h"

#include "../linux/library.h"

namespace korvel_wayland {

const XkbLibrary& Xkb() {
  static const XkbLibrary library = KORVEL_LOAD_LIBRARY(XkbLibrary, "libxkbcommon.so.0", KORVEL_XKB_CALLS);
  return library;
}

XkbContext* SharedXkbContext() {
  static XkbContext* const context = Xkb().complete ? Xkb().xkb_context_new(0) : nullptr;
  return context;
}

}  // namespace korvel_wayland
