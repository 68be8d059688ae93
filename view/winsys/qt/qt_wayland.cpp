#include "view/winsys/qt/qt_wayland.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <dlfcn.h>

namespace winsys {

void* WaylandObject(const QByteArray& name, QWindow* window) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr)
        return nullptr;
    return window != nullptr ? native->nativeResourceForWindow(name, window)
                             : native->nativeResourceForIntegration(name);
}

const WaylandCalls* Wayland() {
    static const WaylandCalls calls = [] {
        WaylandCalls found{};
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
    const bool whole = calls.displayFlush != nullptr && calls.displayRoundtrip != nullptr &&
                       calls.proxyMarshalFlags != nullptr && calls.proxyGetVersion != nullptr;
    return whole ? &calls : nullptr;
}

} // namespace winsys
