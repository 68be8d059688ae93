// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/wayland_unset_maximized.h"

#if VELMORA_QT_NEEDS_WAYLAND_UNSET_MAXIMIZED

#include <QWindow>

// Generated from the protocol's description at build time: its requests.
#include <xdg-shell-client-protocol.h>

#include "view/winsys/qt/internals/native_resource.h"
#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/present/wayland/wayland_display.h"

namespace winsys::internals {
namespace {

Probe g_probe{"wayland_unset_maximized",
              "the compositor is asked not to maximise a window only once it has"};

// The window's toplevel of the xdg-shell protocol, which the toolkit's
// private platform interface names for its window.
xdg_toplevel* Toplevel(QWindow* window) {
    return static_cast<xdg_toplevel*>(WindowResource("xdg_toplevel", window));
}

} // namespace

void UnsetMaximizedNow(QWindow* window) {
    if (WaylandDisplay() == nullptr)
        return;
    xdg_toplevel* toplevel = Toplevel(window);
    if (toplevel == nullptr) {
        g_probe.Missing("xdg_toplevel for its window");
        return;
    }
    if (xdg_toplevel_get_version(toplevel) >= XDG_TOPLEVEL_UNSET_MAXIMIZED_SINCE_VERSION)
        xdg_toplevel_unset_maximized(toplevel);
}

} // namespace winsys::internals

#endif
