/*
 * Looks up the toolkit's Wayland display by name in its native interface.
 */
#include "view/winsys/qt/internals/wayland_private_display.h"

#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY

#include <QByteArray>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

namespace winsys::internals {

wl_display* PrivateWaylandDisplay() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr)
        return nullptr;
    // The resource comes back as void*, so only the name asked for vouches for this cast.
    return static_cast<wl_display*>(
        native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")));
}

} // namespace winsys::internals

#endif
