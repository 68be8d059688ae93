/*
 * Gives the program the toolkit's own Wayland connection and a table of the client library's
 * calls, looked up at run time in the copy already loaded. The display is asked for anew on each
 * call, while the table is filled once, on the first call, and its outcome kept until the process
 * ends. Either function may return null, and a failure is reported to a probe only when the
 * toolkit runs on Wayland.
 */
#include "view/winsys/qt/present/wayland/wayland.h"

#include <QGuiApplication>
#include <QString>

#include <dlfcn.h>
#include <type_traits>

#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/internals/releases.h"

#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY
#include "view/winsys/qt/internals/wayland_private_display.h"
#else
#include <QtGui/qguiapplication_platform.h>
#endif

namespace winsys {
namespace {

constexpr const char* kWithout = "the program makes no Wayland request of its own";
#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY
internals::Probe g_display{"wayland_private_display", kWithout};
#else
internals::Probe g_display{"qt_wayland", kWithout};
#endif
internals::Probe g_calls{"qt_wayland", kWithout};

// A prefix match, so that "wayland-egl" counts as well as "wayland".
bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

wl_display* ToolkitDisplay() {
#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY
    return internals::PrivateWaylandDisplay();
#else
#if QT_CONFIG(wayland)
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland != nullptr ? wayland->display() : nullptr;
#else
    return nullptr;
#endif
#endif
}

} // namespace

wl_display* WaylandDisplay() {
    if (!OnWayland())
        return nullptr;
    wl_display* display = ToolkitDisplay();
    if (display == nullptr)
        g_display.Missing("Wayland display");
    return display;
}

const WaylandCalls* Wayland() {
    // Written by the initialiser below, which runs once. A first call made before the library is
    // loaded therefore leaves it false, and every later call returns null.
    static bool whole = false;
    static const WaylandCalls calls = [] {
        WaylandCalls found{};
        // RTLD_NOLOAD yields a handle only if the library is already in the process, and loads
        // nothing itself.
        void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return found;
        // Each entry is filled with its own name's symbol, and the whole
        // table counts only when none is missing.
        bool all = true;
        // The entry's own type decides the cast. Its reference is stripped first, since a cast to
        // a reference would reinterpret the variable holding the address, not the address.
        auto find = [&](auto& entry, const char* name) {
            void* symbol = dlsym(library, name);
            // One miss is final: with wl_proxy_marshal_flags absent and the rest found, the caller
            // still gets null, never a partly filled table.
            all = all && symbol != nullptr;
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(symbol);
        };
        find(found.displayFlush, "wl_display_flush");
        find(found.displayRoundtrip, "wl_display_roundtrip");
        find(found.displayRoundtripQueue, "wl_display_roundtrip_queue");
        find(found.proxyMarshalFlags, "wl_proxy_marshal_flags");
        find(found.proxyGetVersion, "wl_proxy_get_version");
        find(found.displayCreateQueue, "wl_display_create_queue");
        find(found.eventQueueDestroy, "wl_event_queue_destroy");
        find(found.displayDispatchQueuePending, "wl_display_dispatch_queue_pending");
        find(found.proxyCreateWrapper, "wl_proxy_create_wrapper");
        find(found.proxyWrapperDestroy, "wl_proxy_wrapper_destroy");
        find(found.proxySetQueue, "wl_proxy_set_queue");
        find(found.proxyAddListener, "wl_proxy_add_listener");
        find(found.proxyDestroy, "wl_proxy_destroy");
        // From here on the symbols are data, the protocol's interface descriptions, and dlsym
        // gives their addresses.
        find(found.pointerInterface, "wl_pointer_interface");
        find(found.registryInterface, "wl_registry_interface");
        find(found.compositorInterface, "wl_compositor_interface");
        find(found.subcompositorInterface, "wl_subcompositor_interface");
        find(found.shmInterface, "wl_shm_interface");
        find(found.shmPoolInterface, "wl_shm_pool_interface");
        find(found.bufferInterface, "wl_buffer_interface");
        find(found.surfaceInterface, "wl_surface_interface");
        find(found.subsurfaceInterface, "wl_subsurface_interface");
        find(found.regionInterface, "wl_region_interface");
        whole = all;
        // The toolkit keeps the library loaded for as long as the program runs.
        dlclose(library);
        return found;
    }();
    if (!whole && OnWayland())
        g_calls.Missing("Wayland client library loaded with the calls the program makes");
    // This depends on the library alone, so a table can be had off Wayland too, where
    // WaylandDisplay returns null.
    return whole ? &calls : nullptr;
}

} // namespace winsys
