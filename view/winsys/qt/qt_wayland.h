// The toolkit's own Wayland connection, for the few requests the program must
// make itself, at a moment the toolkit would not make them.
#pragma once

#include <wayland-client-core.h>

namespace winsys {

// The toolkit's Wayland display; null on any other platform.
wl_display* WaylandDisplay();

// The Wayland client library's calls that the program makes. The program does
// not link the library, so that on X11 it is never loaded; the toolkit's
// Wayland platform loads it, and these find it there.
struct WaylandCalls {
    decltype(&wl_display_flush) displayFlush;
    decltype(&wl_display_roundtrip) displayRoundtrip;
    decltype(&wl_proxy_marshal_flags) proxyMarshalFlags;
    decltype(&wl_proxy_get_version) proxyGetVersion;
};

// Null while the library is not loaded, as on any platform but Wayland.
const WaylandCalls* Wayland();

} // namespace winsys
