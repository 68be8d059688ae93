// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/placement.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMarginsF>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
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

// The window's owner, where it is shown: a box goes over it.
const QWindow* ShownOwner(const QWindow& window) {
    const QWindow* owner = window.transientParent();
    return owner != nullptr && owner->isVisible() ? owner : nullptr;
}

// The window a window manager that follows the desktop's conventions names
// on the root window, and on that window itself, as long as it runs; a
// property left behind by one that has gone names a window that is gone.
std::optional<xcb_window_t> SupportingWindow(xcb_connection_t* c, xcb_atom_t check,
                                             xcb_window_t on) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, on, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::optional<xcb_window_t> named;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

// Whether a window manager places the window's screen's windows.
bool WindowManagerRuns(const QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr)
        return false;
    static constexpr char kName[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
    const xcb_atom_t check = atom != nullptr ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (check == XCB_ATOM_NONE)
        return false;
    // The root of the window's own screen.
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window.winId())), nullptr);
    const xcb_window_t root = tree != nullptr ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    if (root == XCB_WINDOW_NONE)
        return false;
    const std::optional<xcb_window_t> named = SupportingWindow(c, check, root);
    return named && SupportingWindow(c, check, *named) == named;
}

// The frame moved as little as takes it wholly onto the area, or to the
// area's top-left corner along a side where it is larger.
QRect MovedOnto(const QRect& framed, const QRect& area) {
    auto axis = [](int start, int length, int first, int room) {
        return length > room ? first : std::clamp(start, first, first + room - length);
    };
    return QRect(QPoint(axis(framed.x(), framed.width(), area.x(), area.width()),
                        axis(framed.y(), framed.height(), area.y(), area.height())),
                 framed.size());
}

// Where the window's client area goes for its frame to be placed: the frame
// centred over the shown owner or else on the area, then moved onto the area.
QRect ClientPlace(const QWindow& window, QSize size, const QMargins& frame, QRect& area) {
    const QWindow* owner = ShownOwner(window);
    const QScreen* screen = owner != nullptr ? owner->screen() : window.screen();
    area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(), size);
    const QSize framed = size.grownBy(frame);
    const QPoint centre = owner != nullptr ? owner->frameGeometry().center() : area.center();
    const QPoint corner =
        MovedOnto(QRect(centre - QPoint(framed.width() / 2, framed.height() / 2), framed), area)
            .topLeft();
    return QRect(corner + QPoint(frame.left(), frame.top()), size);
}

// Waits for the window manager's frame of a window, learns it for the
// windows to come and moves the window where the frame leaves its screen's
// available area: one the program placed by the frame known so far, or a
// guess, goes where that frame would have put it; one the window manager
// placed moves no further than it must.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget& window, QWindow& handle, bool placedByWindowManager)
        : QObject(&window), m_window(window), m_placedByWindowManager(placedByWindowManager) {
        handle.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* handle = static_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !handle->isExposed())
            return false;
        handle->removeEventFilter(this);
        deleteLater();
        // No frame: no window manager, and the window is where it was put,
        // but for a size its screen's scale changed as it was made.
        const QMargins given = handle->frameMargins();
        if (given.isNull()) {
            QRect area;
            const QRect place = ClientPlace(*handle, m_window.size(), QMargins(), area);
            if (!m_placedByWindowManager && place != handle->geometry())
                m_window.setGeometry(place);
            return false;
        }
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
        // The window's own size: on a screen of another scale than the one it
        // was made for, the toolkit gives it back its logical size only later.
        const QRect framed =
            QRect(handle->geometry().topLeft(), m_window.size()).marginsAdded(frame);
        QRect area;
        QRect place = ClientPlace(*handle, m_window.size(), frame, area);
        if (area.contains(framed))
            return false;
        if (m_placedByWindowManager)
            place = MovedOnto(framed, area).marginsRemoved(frame);
        if (place.topLeft() != handle->geometry().topLeft())
            m_window.setGeometry(place);
        return false;
    }

private:
    QWidget& m_window;
    bool m_placedByWindowManager;
};

// The monitor that holds the pointer, if any does.
QScreen* PointersScreen() {
    return QGuiApplication::screenAt(QCursor::pos());
}

} // namespace

void StartOnPointersScreen(QWidget& window) {
    // A Wayland compositor tells no client where the pointer is on its outputs.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (QScreen* pointer = PointersScreen(); pointer != nullptr)
        window.setScreen(pointer);
}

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
    const bool owned = ShownOwner(*handle) != nullptr;
    const bool managed = WindowManagerRuns(*handle);
    if (managed && !owned) {
        // The window manager's policy places a window of its own (under the
        // pointer, where it overlaps least, cascaded): the toolkit asks for
        // no place, as long as the window was never moved.
        new FrameWatch(window, *handle, true);
        return;
    }
    // With no window manager, on the monitor the user works on, the one that
    // holds the pointer; a box over its owner.
    if (!owned) {
        if (QScreen* pointer = PointersScreen(); pointer != nullptr)
            handle->setScreen(pointer);
    }
    QRect area;
    // The client's geometry, which the toolkit's X11 platform asks for as it
    // is, with static gravity, whatever the frame; with no window manager
    // there is none.
    const QMargins frame = managed ? FrameOn(*handle) : QMargins();
    window.setGeometry(ClientPlace(*handle, window.size(), frame, area));
    new FrameWatch(window, *handle, false);
}

} // namespace winsys
