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
    decltype(&wl_display_roundtrip_queue) displayRoundtripQueue;
    decltype(&wl_proxy_marshal_flags) proxyMarshalFlags;
    decltype(&wl_proxy_get_version) proxyGetVersion;
    decltype(&wl_display_create_queue) displayCreateQueue;
    decltype(&wl_event_queue_destroy) eventQueueDestroy;
    decltype(&wl_display_dispatch_queue_pending) displayDispatchQueuePending;
    decltype(&wl_proxy_create_wrapper) proxyCreateWrapper;
    decltype(&wl_proxy_wrapper_destroy) proxyWrapperDestroy;
    decltype(&wl_proxy_set_queue) proxySetQueue;
    decltype(&wl_proxy_add_listener) proxyAddListener;
    decltype(&wl_proxy_destroy) proxyDestroy;
    // The interfaces of the core protocol's objects that the program makes.
    const wl_interface* pointerInterface;
    const wl_interface* registryInterface;
    const wl_interface* compositorInterface;
    const wl_interface* subcompositorInterface;
    const wl_interface* shmInterface;
    const wl_interface* shmPoolInterface;
    const wl_interface* bufferInterface;
    const wl_interface* surfaceInterface;
    const wl_interface* subsurfaceInterface;
    const wl_interface* regionInterface;
};

// Null while the library is not loaded, as on any platform but Wayland.
const WaylandCalls* Wayland();

} // namespace winsys
