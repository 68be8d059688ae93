// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/xkb_detectable_repeat.h"

#if VELMORA_QT_NEEDS_XKB_DETECTABLE_REPEAT

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

#include <xcb/xcb.h>
// The extension's header names a member `explicit`, a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "view/winsys/qt/internals/probe.h"

namespace winsys::internals {
namespace {

Probe g_probe{"xkb_detectable_repeat",
              "a held key's repeats come as releases and presses, for the toolkit to pair"};

} // namespace

void MakeKeyRepeatDetectable() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        g_probe.Missing("X11 connection");
        return;
    }
    xcb_connection_t* connection = x11->connection();
    // The toolkit set the extension up on this connection already; asking
    // again is harmless, and the flag is this connection's alone.
    std::free(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr));
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
        nullptr);
    if (reply == nullptr || (reply->value & flag) == 0)
        g_probe.Missing("keyboard extension that keeps key repeats detectable on its connection");
    std::free(reply);
}

} // namespace winsys::internals

#endif
