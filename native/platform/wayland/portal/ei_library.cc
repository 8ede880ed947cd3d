#include "ei_library.h"

#include "../../common/library.h"

namespace korvel_portal {
namespace {

using korvel_platform::OpenLibrary;
using korvel_platform::Resolve;

#define KORVEL_EI_RESOLVE(result, name, parameters) \
  complete = Resolve(handle, #name, library.name) && complete;

EiLibrary Load() {
  EiLibrary library;
  void* handle = OpenLibrary("libei.so.1");
  bool complete = true;
  KORVEL_EI_CALLS(KORVEL_EI_RESOLVE)
  library.complete = complete;
  return library;
}

#undef KORVEL_EI_RESOLVE

}  // namespace

const EiLibrary& Libei() {
  static const EiLibrary library = Load();
  return library;
}

}  // namespace korvel_portal
