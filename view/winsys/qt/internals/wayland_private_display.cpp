// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/wayland_private_display.h"

#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY

#include "view/winsys/qt/internals/native_resource.h"

namespace winsys::internals {

wl_display* PrivateWaylandDisplay() {
    // The cast checks nothing: the key alone vouches for the pointer's type, so change the two
    // together.
    return static_cast<wl_display*>(IntegrationResource("wl_display"));
}

} // namespace winsys::internals

#endif
