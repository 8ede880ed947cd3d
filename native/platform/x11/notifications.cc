#include "platform/x11/notifications.h"

#include "platform/x11/bounds.h"
#include "platform/x11/connection.h"
#include "platform/x11/keyboard_state.h"
#include "platform/x11/keymap.h"
#include "platform/x11/spare_keys.h"

namespace korvel_x11 {

void TakeNotification(const xcb_generic_event_t* event) {
  const XServer& server = Server();
  const uint8_t type = event->response_type & 0x7f;
  if (server.randr_event != 0 &&
      (type == server.randr_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == server.randr_event + XCB_RANDR_NOTIFY)) {
    BoundsChanged();
  } else if (server.xkb && type == server.xkb_event) {
    const uint8_t xkb_type = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event)->xkbType;
    if (xkb_type == XCB_XKB_STATE_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
      TakeStateNotification(notify->group, notify->lockedMods, notify->sequence);
    } else if (xkb_type != XCB_XKB_MAP_NOTIFY) {
      KeymapChanged();
    } else {
      // A mapping change that touches only our spare keys is our own doing.
      const auto* notify = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event);
      if (!OnlyOurSpareKeys(notify->firstKeySym, notify->nKeySyms)) KeymapChanged();
    }
  } else if (type == XCB_MAPPING_NOTIFY) {
    const auto* notify = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
    if (notify->request != XCB_MAPPING_POINTER &&
        !(notify->request == XCB_MAPPING_KEYBOARD && OnlyOurSpareKeys(notify->first_keycode, notify->count))) {
      KeymapChanged();
    }
  }
}

}  // namespace korvel_x11
