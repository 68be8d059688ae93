#include "view/winsys/qt/qt_frame_sync.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <dlfcn.h>

#include "view/winsys/qt/qt_wayland.h"

namespace winsys {
namespace {

// As long as the toolkit itself waits for an answer before it takes a window
// for hidden: a compositor that shows the window answers within a frame or
// two, and one that does not show it sends no answer that could collide.
constexpr int kAnswerMilliseconds = 100;

// The toolkit's own wait for a window's frame answer, which it uses before it
// swaps a window's buffers: it returns once its frame thread has taken the
// answer and let go of the request, or after the time given. The toolkit's
// Wayland library is loaded by its platform plugin, not linked to the program.
using WaitForFrame = bool (*)(QObject* window, int milliseconds);

WaitForFrame ToolkitWait() {
    static const WaitForFrame wait = [] {
        void* library = dlopen("libQt6WaylandClient.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return WaitForFrame{};
        auto* found = reinterpret_cast<WaitForFrame>(
            dlsym(library, "_ZN15QtWaylandClient14QWaylandWindow16waitForFrameSyncEi"));
        dlclose(library);
        return found;
    }();
    return wait;
}

void AwaitLastFrame(QWindow* window) {
    QPlatformWindow* platform = window->handle();
    if (platform == nullptr)
        return;
    // The toolkit's Wayland window is a QObject first and a platform window
    // second, so its QObject part starts where the window does.
    auto* object = dynamic_cast<QObject*>(platform);
    if (object == nullptr || !object->inherits("QtWaylandClient::QWaylandWindow"))
        return;
    const WaitForFrame wait = ToolkitWait();
    if (wait == nullptr)
        return;
    // The frame may still wait in the connection's buffer, which only the
    // main thread's event loop would send.
    auto* display = static_cast<wl_display*>(WaylandObject(QByteArrayLiteral("wl_display")));
    if (const WaylandCalls* wayland = Wayland(); display != nullptr && wayland != nullptr)
        wayland->displayFlush(display);
    wait(object, kAnswerMilliseconds);
}

// Hooks each window as the toolkit makes its platform window: a window
// announces that it hides before the platform window hides.
class HideWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface && target->isWindowType() &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated)
            connect(static_cast<QWindow*>(target), &QWindow::visibleChanged, this,
                    &HideWatch::VisibleChanged, Qt::UniqueConnection);
        return false;
    }

private:
    void VisibleChanged(bool visible) {
        if (!visible)
            AwaitLastFrame(static_cast<QWindow*>(sender()));
    }
};

} // namespace

void SyncFramesBeforeHiding() {
    if (WaylandObject(QByteArrayLiteral("wl_display")) == nullptr)
        return;
    qGuiApp->installEventFilter(new HideWatch(qGuiApp));
}

} // namespace winsys
