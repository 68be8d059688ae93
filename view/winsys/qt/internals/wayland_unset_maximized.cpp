#include "view/winsys/qt/internals/wayland_unset_maximized.h"

#if VELMORA_QT_NEEDS_WAYLAND_UNSET_MAXIMIZED

#include <QWindow>

// Generated from the protocol's description at build time. Only its request
// numbers are used: its request functions would call the client library,
// which the program does not link (wayland.h).
#include <xdg-shell-client-protocol.h>

#include "view/winsys/qt/internals/native_resource.h"
#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/present/wayland/wayland.h"

namespace winsys::internals {
namespace {

Probe g_probe{"wayland_unset_maximized",
              "the compositor is asked not to maximise a window only once it has"};

// The window's toplevel of the xdg-shell protocol, which the toolkit's
// private platform interface names for its window.
wl_proxy* Toplevel(QWindow* window) {
    return static_cast<wl_proxy*>(WindowResource("xdg_toplevel", window));
}

} // namespace

void UnsetMaximizedNow(QWindow* window) {
    if (WaylandDisplay() == nullptr)
        return;
    wl_proxy* toplevel = Toplevel(window);
    if (toplevel == nullptr) {
        g_probe.Missing("xdg_toplevel for its window");
        return;
    }
    const WaylandCalls* wayland = Wayland();
    if (wayland == nullptr)
        return;
    const std::uint32_t version = wayland->proxyGetVersion(toplevel);
    if (version >= XDG_TOPLEVEL_UNSET_MAXIMIZED_SINCE_VERSION)
        wayland->proxyMarshalFlags(toplevel, XDG_TOPLEVEL_UNSET_MAXIMIZED, nullptr, version, 0);
}

} // namespace winsys::internals

#endif
