#include "view/winsys/qt/windows/placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMarginsF>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <optional>

namespace winsys {

namespace {

// The frame the window manager last gave one of the program's windows, in
// device pixels, as frames are drawn whatever the scale; unknown until then.
std::optional<QMarginsF> g_deviceFrame;

QMargins FrameOn(const QWindow& window) {
    const qreal scale = window.devicePixelRatio();
    if (g_deviceFrame) {
        // Rounded up, so that the frame as placed is never smaller than the real one.
        auto logical = [scale](qreal device) { return int(std::ceil(device / scale - 1e-6)); };
        return QMargins(logical(g_deviceFrame->left()), logical(g_deviceFrame->top()),
                        logical(g_deviceFrame->right()), logical(g_deviceFrame->bottom()));
    }
    // Before any: a title bar and thin borders, as the style draws its own.
    const QStyle* style = QApplication::style();
    const int border = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return QMargins(border, style->pixelMetric(QStyle::PM_TitleBarHeight), border, border);
}

// Where the window's client area goes for its frame to be placed.
QRect ClientPlace(const QWindow& window, QSize size, const QMargins& frame, QRect& area) {
    const QWindow* owner = window.transientParent();
    if (owner != nullptr && !owner->isVisible())
        owner = nullptr;
    const QScreen* screen = owner != nullptr ? owner->screen() : window.screen();
    area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(), size);
    const QSize framed = size.grownBy(frame);
    const QPoint centre = owner != nullptr ? owner->frameGeometry().center() : area.center();
    auto axis = [](int length, int middle, int start, int room) {
        return length > room ? start
                             : std::clamp(middle - length / 2, start, start + room - length);
    };
    const QPoint corner(axis(framed.width(), centre.x(), area.x(), area.width()),
                        axis(framed.height(), centre.y(), area.y(), area.height()));
    return QRect(corner + QPoint(frame.left(), frame.top()), size);
}

// Waits for the window manager's frame of a window placed by the frame known
// so far, or a guess, and learns it for the windows to come.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget& window, QWindow& handle) : QObject(&window), m_window(window) {
        handle.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* handle = static_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !handle->isExposed())
            return false;
        handle->removeEventFilter(this);
        deleteLater();
        // No frame: no window manager, and the window is where it was put.
        const QMargins given = handle->frameMargins();
        if (given.isNull())
            return false;
        // The toolkit gives the frame in logical pixels rounded to the nearest,
        // half up: at a fractional scale the device size is taken as large as
        // it may have been.
        const qreal scale = handle->devicePixelRatio();
        const bool whole = scale == std::floor(scale);
        auto device = [scale, whole](int logical) {
            return whole ? logical * scale : std::ceil((logical + 0.5) * scale) - 1;
        };
        g_deviceFrame = QMarginsF(device(given.left()), device(given.top()), device(given.right()),
                                  device(given.bottom()));
        const QMargins frame = FrameOn(*handle);
        QRect area;
        const QRect place = ClientPlace(*handle, m_window.size(), frame, area);
        if (!area.contains(handle->geometry().marginsAdded(frame)) &&
            place.topLeft() != handle->geometry().topLeft())
            m_window.setGeometry(place);
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

void PlaceOnScreen(QWidget& window) {
    QWindow* handle = window.windowHandle();
    // A Wayland compositor places windows itself.
    if (handle == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // At a fractional scale the toolkit asks the window manager for sizes in
    // steps of the rounded scale from a base of 0, which an odd device size
    // is not on, and openbox takes a row or column off a fixed size. From a
    // base of that size itself, the size is on the steps at any scale.
    if (window.minimumSize() == window.maximumSize())
        window.setBaseSize(window.minimumSize());
    QRect area;
    // The client's geometry, which the toolkit's X11 platform asks for as it
    // is, with static gravity, whatever the frame.
    window.setGeometry(ClientPlace(*handle, window.size(), FrameOn(*handle), area));
    new FrameWatch(window, *handle);
}

} // namespace winsys
