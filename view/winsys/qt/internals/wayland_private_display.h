// SPDX-License-Identifier: MIT
// The toolkit's Wayland display through its private platform interface, for
// the releases before the public one (QNativeInterface::QWaylandApplication).
#pragma once

#include "view/winsys/qt/internals/releases.h"

#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY

struct wl_display;

namespace winsys::internals {

// Null when the platform interface names no display: the caller says so.
wl_display* PrivateWaylandDisplay();

} // namespace winsys::internals

#endif
