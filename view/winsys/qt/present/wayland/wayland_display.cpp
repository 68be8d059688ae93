// SPDX-License-Identifier: MIT
#include "view/winsys/qt/present/wayland/wayland_display.h"

#include <QGuiApplication>
#include <QString>

#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/internals/releases.h"

#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY
#include "view/winsys/qt/internals/wayland_private_display.h"
#else
#include <QtGui/qguiapplication_platform.h>
#endif

namespace winsys {
namespace {

// Gets the toolkit's Wayland display by one of two routes chosen at build time. The platform's
// name is checked first, so on another platform null is an ordinary answer and the probe hears
// nothing; on Wayland a null display is reported to it.
constexpr const char* kWithout = "the program makes no Wayland request of its own";
#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY
internals::Probe g_display{"wayland_private_display", kWithout};
#else
internals::Probe g_display{"qt_wayland", kWithout};
#endif

bool OnWayland() {
    // A prefix match, so that names such as wayland-egl count too.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

wl_display* ToolkitDisplay() {
#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY
    return internals::PrivateWaylandDisplay();
#else
#if QT_CONFIG(wayland)
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    // The interface is null when the running platform plugin is not Wayland's, so it is tested
    // before use.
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

} // namespace winsys
