// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/wayland_title_bar_repaint.h"

#if VELMORA_QT_NEEDS_WAYLAND_TITLE_BAR_REPAINT

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "view/winsys/qt/internals/window_watch.h"
#include "view/winsys/qt/present/wayland/wayland_display.h"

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

class ActivationWatch : public WindowWatch {
public:
    using WindowWatch::WindowWatch;

private:
    void Made(QWindow* window) override {
        connect(window, &QWindow::activeChanged, this, &ActivationWatch::ActiveChanged,
                Qt::UniqueConnection);
    }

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
