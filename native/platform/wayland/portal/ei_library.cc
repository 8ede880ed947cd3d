#include "ei_library.h"

#include "../../linux/library.h"

namespace korvel_portal {

const EiLibrary& Libei() {
  static const EiLibrary library =
      korvel_platform::LoadLibrary<EiLibrary>("libei.so.1", [](void* handle, EiLibrary& library) {
        bool complete = true;
        KORVEL_EI_CALLS(KORVEL_RESOLVE_CALL)
        return complete;
      });
  return library;
}

}  // namespace korvel_portal
