#include "platform/x11/library.h"

#include "platform/linux/library.h"

namespace korvel_x11 {
namespace {

using korvel_linux::OpenLibrary;
using korvel_linux::Resolve;

#define KORVEL_XCB_RESOLVE(name) KORVEL_RESOLVE_CALL(, name, )

XcbLibrary LoadXcb() {
  XcbLibrary library;
  bool complete = true;

  void* handle = OpenLibrary("libxcb.so.1");
  KORVEL_XCB_CORE(KORVEL_XCB_RESOLVE)
  handle = OpenLibrary("libxcb-xtest.so.0");
  KORVEL_XCB_XTEST(KORVEL_XCB_RESOLVE)
  complete = Resolve(handle, "xcb_test_id", library.xtest_id) && complete;
  library.core = complete;

  complete = library.core;
  handle = OpenLibrary("libxcb-randr.so.0");
  KORVEL_XCB_RANDR(KORVEL_XCB_RESOLVE)
  complete = Resolve(handle, "xcb_randr_id", library.randr_id) && complete;
  library.randr = complete;

  complete = library.core;
  handle = OpenLibrary("libxcb-xkb.so.1");
  KORVEL_XCB_XKB(KORVEL_XCB_RESOLVE)
  complete = Resolve(handle, "xcb_xkb_id", library.xkb_id) && complete;
  library.xkb = complete;
  return library;
}

#undef KORVEL_XCB_RESOLVE

}  // namespace

const XcbLibrary& Xcb() {
  static const XcbLibrary library = LoadXcb();
  return library;
}

}  // namespace korvel_x11
