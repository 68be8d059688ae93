// SPDX-License-Identifier: MIT
// The toolkit's own Wayland connection, for the few requests the program must
// make itself, at a moment the toolkit would not make them.
#pragma once

#include <wayland-client-core.h>

namespace winsys {

// The toolkit's Wayland display; null on any other platform.
wl_display* WaylandDisplay();

} // namespace winsys
