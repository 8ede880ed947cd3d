#include "platform/wayland/portal/ei_library.h"

#include "platform/linux/library.h"

namespace korvel_portal {

const EiLibrary& Libei() {
  static const EiLibrary library = [] {
    EiLibrary loaded = KORVEL_LOAD_LIBRARY(EiLibrary, "libei.so.1", KORVEL_EI_CALLS);
    // The same handle again: the library stays loaded for the process.
    void* handle = korvel_linux::OpenLibrary("libei.so.1");
    korvel_linux::Resolve(handle, "ei_region_get_physical_scale", loaded.ei_region_get_physical_scale);
    korvel_linux::Resolve(handle, "ei_region_get_mapping_id", loaded.ei_region_get_mapping_id);
    return loaded;
  }();
  return library;
}

}  // namespace korvel_portal
