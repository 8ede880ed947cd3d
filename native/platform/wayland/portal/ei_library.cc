#include "ei_library.h"

#include "../../linux/library.h"

namespace korvel_portal {

const EiLibrary& Libei() {
  static const EiLibrary library = KORVEL_LOAD_LIBRARY(EiLibrary, "libei.so.1", KORVEL_EI_CALLS);
  return library;
}

}  // namespace korvel_portal
