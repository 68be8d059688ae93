/*
 * Gives the program the toolkit's Wayland display and a table of client library functions looked
 * up at run time. A request of the program's own needs both, and either can be null, so callers
 * check each. On Wayland, a display or function that cannot be had is also reported through a
 * probe.
 */
#include "view/winsys/qt/qt_wayland.h"

#include <QGuiApplication>
#include <QString>

#include <dlfcn.h>

#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/internals/qt_releases.h"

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

bool OnWayland() {
    // A prefix match, so that variants such as "wayland-egl" count too.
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
    // Checked first, so that a null display on X11, where none is expected, is not reported as
    // missing.
    if (!OnWayland())
        return nullptr;
    wl_display* display = ToolkitDisplay();
    if (display == nullptr)
        g_display.Missing("Wayland display");
    return display;
}

const WaylandCalls* Wayland() {
    // Looked up once, at the first call, and kept, failure included: a call made before the
    // toolkit has loaded the library would leave this null for the rest of the run.
    static const WaylandCalls calls = [] {
        WaylandCalls found{};
        // RTLD_NOLOAD yields a handle only if the library is already in the process.
        void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return found;
        found.displayFlush =
            reinterpret_cast<decltype(found.displayFlush)>(dlsym(library, "wl_display_flush"));
        found.displayRoundtrip = reinterpret_cast<decltype(found.displayRoundtrip)>(
            dlsym(library, "wl_display_roundtrip"));
        found.proxyMarshalFlags = reinterpret_cast<decltype(found.proxyMarshalFlags)>(
            dlsym(library, "wl_proxy_marshal_flags"));
        found.proxyGetVersion = reinterpret_cast<decltype(found.proxyGetVersion)>(
            dlsym(library, "wl_proxy_get_version"));
        // The toolkit keeps the library loaded for as long as the program runs.
        dlclose(library);
        return found;
    }();
    // All or nothing: if dlsym finds three of the four, callers get null, so they need not test
    // each pointer.
    const bool whole = calls.displayFlush != nullptr && calls.displayRoundtrip != nullptr &&
                       calls.proxyMarshalFlags != nullptr && calls.proxyGetVersion != nullptr;
    if (!whole && OnWayland())
        g_calls.Missing("Wayland client library loaded with the calls the program makes");
    return whole ? &calls : nullptr;
}

} // namespace winsys
