#include "view/winsys/qt/internals/wayland_title_bar_repaint.h"

#if VELMORA_QT_NEEDS_WAYLAND_TITLE_BAR_REPAINT

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "view/winsys/qt/qt_wayland.h"

namespace winsys::internals {
namespace {

QWidget* WidgetOf(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// Once the toolkit is done with the activation. The title bar is drawn
// again only when the toolkit takes it for changed, which the window's icon
// set anew makes it do (its title, set anew, would not); the whole frame
// that follows goes in a buffer the compositor does not hold, title bar
// and all.
void RepaintLater(QWindow* window) {
    QTimer::singleShot(0, window, [guard = QPointer<QWindow>(window)] {
        if (guard == nullptr || !guard->isExposed())
            return;
        guard->setIcon(guard->icon());
        if (QWidget* widget = WidgetOf(guard))
            widget->update();
    });
}

// Hooks each window as the toolkit makes its platform window.
class ActivationWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface && target->isWindowType() &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            connect(static_cast<QWindow*>(target), &QWindow::activeChanged, this,
                    &ActivationWatch::ActiveChanged, Qt::UniqueConnection);
        }
        return false;
    }

private:
    void ActiveChanged() { RepaintLater(static_cast<QWindow*>(sender())); }
};

} // namespace

void RepaintTitleBarsOnActivation() {
    if (WaylandDisplay() == nullptr)
        return;
    qApp->installEventFilter(new ActivationWatch(qApp));
}

} // namespace winsys::internals

#endif
