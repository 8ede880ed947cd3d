// libxcb and its XTest, RandR and XKB extensions, loaded at run time so the
// module still loads (and reports no input service) where X is not installed.
#ifndef KORVEL_PLATFORM_X11_LIBRARY_H_
#define KORVEL_PLATFORM_X11_LIBRARY_H_

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>
// The XKB header names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace korvel_x11 {

// Replies are collected with xcb_poll_for_reply under our own deadline,
// never with the blocking *_reply functions.
#define KORVEL_XCB_CORE(X)            \
  X(xcb_connect)                      \
  X(xcb_disconnect)                   \
  X(xcb_connection_has_error)         \
  X(xcb_get_setup)                    \
  X(xcb_setup_roots_iterator)         \
  X(xcb_screen_next)                  \
  X(xcb_flush)                        \
  X(xcb_get_file_descriptor)          \
  X(xcb_poll_for_event)               \
  X(xcb_poll_for_reply)               \
  X(xcb_discard_reply)                \
  X(xcb_generate_id)                  \
  X(xcb_get_extension_data)           \
  X(xcb_prefetch_extension_data)      \
  X(xcb_get_input_focus)              \
  X(xcb_get_geometry)                 \
  X(xcb_get_keyboard_mapping)         \
  X(xcb_get_keyboard_mapping_keysyms) \
  X(xcb_change_keyboard_mapping)      \
  X(xcb_create_window)                \
  X(xcb_intern_atom)                  \
  X(xcb_get_atom_name)                \
  X(xcb_get_atom_name_name)           \
  X(xcb_get_atom_name_name_length)    \
  X(xcb_change_property)              \
  X(xcb_delete_property)              \
  X(xcb_get_property)                 \
  X(xcb_get_property_value)           \
  X(xcb_get_property_value_length)    \
  X(xcb_query_pointer)                \
  X(xcb_query_keymap)                 \
  X(xcb_warp_pointer)                 \
  X(xcb_grab_server)                  \
  X(xcb_ungrab_server)

#define KORVEL_XCB_XTEST(X) X(xcb_test_fake_input)

#define KORVEL_XCB_RANDR(X)                   \
  X(xcb_randr_query_version)                  \
  X(xcb_randr_select_input)                   \
  X(xcb_randr_get_monitors)                   \
  X(xcb_randr_get_monitors_monitors_iterator) \
  X(xcb_randr_monitor_info_next)              \
  X(xcb_randr_get_output_primary)             \
  X(xcb_randr_get_output_info)                \
  X(xcb_randr_get_crtc_info)

#define KORVEL_XCB_XKB(X)  \
  X(xcb_xkb_use_extension) \
  X(xcb_xkb_select_events) \
  X(xcb_xkb_get_names)     \
  X(xcb_xkb_get_state)     \
  X(xcb_xkb_latch_lock_state)

#define KORVEL_XCB_POINTER(name) decltype(&::name) name = nullptr;

struct XcbLibrary {
  KORVEL_XCB_CORE(KORVEL_XCB_POINTER)
  KORVEL_XCB_XTEST(KORVEL_XCB_POINTER)
  KORVEL_XCB_RANDR(KORVEL_XCB_POINTER)
  KORVEL_XCB_XKB(KORVEL_XCB_POINTER)
  xcb_extension_t* xtest_id = nullptr;
  xcb_extension_t* randr_id = nullptr;
  xcb_extension_t* xkb_id = nullptr;

  bool core = false;   // libxcb and XTest: input can be posted
  bool randr = false;  // monitors and their changes
  bool xkb = false;    // physical key names, Caps Lock, layout changes
};

#undef KORVEL_XCB_POINTER

// Loaded on first use and kept for the life of the process.
const XcbLibrary& Xcb();

}  // namespace korvel_x11

#endif  // KORVEL_PLATFORM_X11_LIBRARY_H_
