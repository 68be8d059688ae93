// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/wayland_frame_sync.h"

#if VELMORA_QT_NEEDS_WAYLAND_FRAME_SYNC

#include <QGuiApplication>
#include <QObject>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/internals/window_watch.h"
#include <wayland-client-core.h>

#include "view/winsys/qt/present/wayland/wayland_display.h"

namespace winsys::internals {
namespace {

// As long as the toolkit itself waits for an answer before it takes a window
// for hidden: a compositor that shows the window answers within a frame or
// two, and one that does not show it sends no answer that could collide.
constexpr int kAnswerMilliseconds = 100;

Probe g_probe{"wayland_frame_sync", "windows hide without waiting for their last frame's answer"};

// The toolkit's own wait for a window's frame answer, which it uses before it
// swaps a window's buffers: it returns once its frame thread has taken the
// answer and let go of the request, or after the time given. The toolkit's
// Wayland library is loaded by its platform plugin, not linked to the program.
using WaitForFrame = bool (*)(QObject* window, int milliseconds);

WaitForFrame ToolkitWait() {
    static const auto wait = reinterpret_cast<WaitForFrame>(
        ToolkitFunction("libQt6WaylandClient.so.6",
                        "_ZN15QtWaylandClient14QWaylandWindow16waitForFrameSyncEi", g_probe));
    return wait;
}

void AwaitLastFrame(QWindow* window) {
    QPlatformWindow* platform = window->handle();
    if (platform == nullptr)
        return;
    // The toolkit's Wayland window is a QObject first and a platform window
    // second, so its QObject part starts where the window does.
    auto* object = dynamic_cast<QObject*>(platform);
    if (object == nullptr || !object->inherits("QtWaylandClient::QWaylandWindow")) {
        g_probe.Missing("QtWaylandClient::QWaylandWindow behind its windows");
        return;
    }
    const WaitForFrame wait = ToolkitWait();
    if (wait == nullptr)
        return;
    // The frame may still wait in the connection's buffer, which only the
    // main thread's event loop would send.
    wl_display* display = WaylandDisplay();
    if (display != nullptr)
        wl_display_flush(display);
    wait(object, kAnswerMilliseconds);
}

// A window announces that it hides before its platform window hides.
class HideWatch : public WindowWatch {
public:
    using WindowWatch::WindowWatch;

private:
    void Made(QWindow* window) override {
        connect(window, &QWindow::visibleChanged, this, &HideWatch::VisibleChanged,
                Qt::UniqueConnection);
    }

    void VisibleChanged(bool visible) {
        if (!visible)
            AwaitLastFrame(static_cast<QWindow*>(sender()));
    }
};

} // namespace

void SyncFramesBeforeHiding() {
    // Looked for at start, so that a release without the wait says so at
    // once, not at the first window that hides.
    if (WaylandDisplay() == nullptr || ToolkitWait() == nullptr)
        return;
    qGuiApp->installEventFilter(new HideWatch(qGuiApp));
}

} // namespace winsys::internals

#endif
