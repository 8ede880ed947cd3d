#include "platform/wayland/wlroots/protocols.h"

namespace korvel_wlroots {
namespace {

using korvel_wayland::Message;
using korvel_wayland::Wayland;

struct Tables {
  Interface pointer_manager{}, pointer{}, keyboard_manager{}, keyboard{}, output_manager{}, output{},
      input_method_manager{}, input_method{};
  // Object and new-id argument types, message by message.
  const Interface* create_pointer[2]{};
  const Interface* create_pointer_with_output[3]{};
  const Interface* create_keyboard[2]{};
  const Interface* get_output[2]{};
  const Interface* get_input_method[2]{};
  const Interface* none[5]{};
  Message pointer_manager_requests[3]{};
  Message pointer_requests[9]{};
  Message keyboard_manager_requests[1]{};
  Message keyboard_requests[4]{};
  Message output_manager_requests[2]{};
  Message output_requests[1]{};
  Message output_events[5]{};
  Message input_method_manager_requests[2]{};
  Message input_method_requests[7]{};
  Message input_method_events[7]{};
  Protocols protocols{};

  Tables() {
    const auto& core = Wayland();
    create_pointer[0] = core.seat;
    create_pointer[1] = &pointer;
    create_pointer_with_output[0] = core.seat;
    create_pointer_with_output[1] = core.output;
    create_pointer_with_output[2] = &pointer;
    create_keyboard[0] = core.seat;
    create_keyboard[1] = &keyboard;
    get_output[0] = &output;
    get_output[1] = core.output;
    get_input_method[0] = core.seat;
    get_input_method[1] = &input_method;

    Message* m = pointer_manager_requests;
    m[0] = {"create_virtual_pointer", "?on", create_pointer};
    m[1] = {"destroy", "", none};
    m[2] = {"create_virtual_pointer_with_output", "2?o?on", create_pointer_with_output};
    pointer_manager = {"zwlr_virtual_pointer_manager_v1", 2, 3, m, 0, nullptr};

    m = pointer_requests;
    m[0] = {"motion", "uff", none};
    m[1] = {"motion_absolute", "uuuuu", none};
    m[2] = {"button", "uuu", none};
    m[3] = {"axis", "uuf", none};
    m[4] = {"frame", "", none};
    m[5] = {"axis_source", "u", none};
    m[6] = {"axis_stop", "uu", none};
    m[7] = {"axis_discrete", "uufi", none};
    m[8] = {"destroy", "", none};
    pointer = {"zwlr_virtual_pointer_v1", 2, 9, m, 0, nullptr};

    keyboard_manager_requests[0] = {"create_virtual_keyboard", "on", create_keyboard};
    keyboard_manager = {"zwp_virtual_keyboard_manager_v1", 1, 1, keyboard_manager_requests, 0, nullptr};

    m = keyboard_requests;
    m[0] = {"keymap", "uhu", none};
    m[1] = {"key", "uuu", none};
    m[2] = {"modifiers", "uuuu", none};
    m[3] = {"destroy", "", none};
    keyboard = {"zwp_virtual_keyboard_v1", 1, 4, m, 0, nullptr};

    output_manager_requests[0] = {"destroy", "", none};
    output_manager_requests[1] = {"get_xdg_output", "no", get_output};
    output_manager = {"zxdg_output_manager_v1", 3, 2, output_manager_requests, 0, nullptr};

    output_requests[0] = {"destroy", "", none};
    m = output_events;
    m[0] = {"logical_position", "ii", none};
    m[1] = {"logical_size", "ii", none};
    m[2] = {"done", "", none};
    m[3] = {"name", "2s", none};
    m[4] = {"description", "2s", none};
    output = {"zxdg_output_v1", 3, 1, output_requests, 5, output_events};

    input_method_manager_requests[0] = {"get_input_method", "on", get_input_method};
    input_method_manager_requests[1] = {"destroy", "", none};
    input_method_manager = {"zwp_input_method_manager_v2", 1, 2, input_method_manager_requests, 0, nullptr};

    m = input_method_requests;
    m[0] = {"commit_string", "s", none};
    m[1] = {"set_preedit_string", "sii", none};
    m[2] = {"delete_surrounding_text", "uu", none};
    m[3] = {"commit", "u", none};
    // Never asked for: the popup's and the grab's interfaces are left out.
    m[4] = {"get_input_popup_surface", "no", none};
    m[5] = {"grab_keyboard", "n", none};
    m[6] = {"destroy", "", none};
    m = input_method_events;
    m[0] = {"activate", "", none};
    m[1] = {"deactivate", "", none};
    m[2] = {"surrounding_text", "suu", none};
    m[3] = {"text_change_cause", "u", none};
    m[4] = {"content_type", "uu", none};
    m[5] = {"done", "", none};
    m[6] = {"unavailable", "", none};
    input_method = {"zwp_input_method_v2", 1, 7, input_method_requests, 7, input_method_events};

    protocols = {&pointer_manager, &pointer, &keyboard_manager,     &keyboard,
                 &output_manager,  &output,  &input_method_manager, &input_method};
  }
};

}  // namespace

const Protocols& WlrootsProtocols() {
  static const Tables tables;
  return tables.protocols;
}

}  // namespace korvel_wlroots
