// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/client_widget.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "view/winsys/message_map.h"
#include "view/winsys/qt/access/accessible_parts.h"
#include "view/winsys/qt/windows/top_level_widget.h"
#include "view/winsys/raster/device_scale.h"
#include "view/winsys/raster/surface.h"
#include "view/winsys/types.h"
#include "view/winsys/wnd.h"

namespace winsys {
namespace {

// A position this close below a device pixel's edge is taken to be on it:
// the toolkit divides the platform's whole device pixels by the scale, and
// multiplying back can fall short by a rounding error.
constexpr qreal kDeviceSlack = 1e-6;

} // namespace

QtClientWidget::QtClientWidget(QtTopLevelWidget& window, const Surface& surface, QSize size,
                               bool showsSurface)
    : QWidget(&window), m_window(&window), m_surface(&surface), m_showsSurface(showsSurface) {
    setFixedSize(size);
    if (m_showsSurface) {
        // The picture covers every pixel, so nothing is erased before painting.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void QtClientWidget::SetOutput(std::unique_ptr<PictureOutput> output) {
    m_output = std::move(output);
    const bool ownWindow = m_output != nullptr && m_output->NeedsOwnWindow();
    if (ownWindow) {
        // A window of its own, whose exposures still come as paint events,
        // but with no painter and no backing store behind them.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    setAttribute(Qt::WA_PaintOnScreen, ownWindow);
}

void QtClientWidget::FollowScale() {
    // The toolkit asks for a native window's size only as the widget's own
    // changes, and the logical size stays; the native window's geometry, read
    // at the new scale, differs from it now, so the request goes through.
    QWindow* own = windowHandle();
    if (own != nullptr && own->parent() != nullptr)
        own->setGeometry(QRect(mapTo(window(), QPoint(0, 0)), size()));
}

QPaintEngine* QtClientWidget::paintEngine() const {
    return m_output != nullptr && m_output->NeedsOwnWindow() ? nullptr : QWidget::paintEngine();
}

void QtClientWidget::Present() {
    if (m_output != nullptr)
        m_output->Present();
}

double QtClientWidget::Scale() const {
    return m_surface != nullptr ? m_surface->scale : ClampScale(devicePixelRatioF());
}

QPointF QtClientWidget::DeviceCorner() const {
    return QPointF(mapTo(window(), QPoint(0, 0))) * devicePixelRatioF();
}

QPoint QtClientWidget::PictureOrigin() const {
    // The toolkit rounds a widget's corner to the nearest device pixel, both
    // for the clip of its painting and for the place of a native window.
    const QPointF corner = DeviceCorner();
    return QPoint(int(std::floor(corner.x() + 0.5)), int(std::floor(corner.y() + 0.5)));
}

QPoint QtClientWidget::ToClient(QPointF position) const {
    return ToClient(position, windowHandle() != nullptr);
}

QPoint QtClientWidget::ToClient(QPointF position, bool inOwnWindow) const {
    // The device pixel first, exactly: rounding the logical position instead
    // would give the pixel's right or lower neighbour half the time. A native
    // window of its own starts at the picture's origin; otherwise the
    // position is from the widget's fractional corner.
    QPointF device = position * devicePixelRatioF();
    if (!inOwnWindow)
        device += DeviceCorner() - QPointF(PictureOrigin());
    const double scale = Scale();
    return QPoint(int(LogicalOf(std::int64_t(std::floor(device.x() + kDeviceSlack)), scale)),
                  int(LogicalOf(std::int64_t(std::floor(device.y() + kDeviceSlack)), scale)));
}

QtClientWidget::PointerPlace QtClientWidget::PlaceOf(const QMouseEvent& event) const {
    // The scene position keeps its fraction, in the native window the event
    // came through; the event's own position is in this widget, rounded to
    // a logical pixel on some releases. Their difference is the widget's
    // place in that window: none in its own, its corner in the top-level.
    const QPointF corner(mapTo(window(), QPoint(0, 0)));
    const QPointF scene = event.scenePosition();
    QWindow* own = windowHandle();
    if (own != nullptr) {
        const QPointF shift = scene - event.position();
        if (shift.manhattanLength() <= (shift - corner).manhattanLength())
            return {ToClient(scene, true), true};
    }
    return {ToClient(scene - corner, false), own == nullptr || own->isExposed()};
}

QRect QtClientWidget::ToScreen(const CRect& rect) const {
    // The inverse of ToClient: the rectangle's device pixels by the rule, in
    // the window's logical pixels, rounded outwards where they fall inside one.
    const qreal dpr = devicePixelRatioF();
    const double scale = Scale();
    const QPoint origin = PictureOrigin();
    const auto edge = [&](LONG logical, int start, bool outwardUp) {
        const qreal device = qreal(start + DeviceOf(logical, scale)) / dpr;
        return outwardUp ? int(std::ceil(device - kDeviceSlack))
                         : int(std::floor(device + kDeviceSlack));
    };
    const int left = edge(rect.left, origin.x(), false);
    const int top = edge(rect.top, origin.y(), false);
    const int right = edge(rect.right, origin.x(), true);
    const int bottom = edge(rect.bottom, origin.y(), true);
    return QRect(window()->mapToGlobal(QPoint(left, top)), QSize(right - left, bottom - top));
}

const std::vector<AccessiblePart>& QtClientWidget::AccessibleParts() const {
    static const std::vector<AccessiblePart> none;
    const CWnd* wnd = m_window != nullptr ? m_window->Target() : nullptr;
    return wnd != nullptr ? wnd->AccessibleParts() : none;
}

int QtClientWidget::AccessibleFocus() const {
    const CWnd* wnd = m_window != nullptr ? m_window->Target() : nullptr;
    return wnd != nullptr ? wnd->AccessibleFocus() : -1;
}

void QtClientWidget::AccessiblePartsChanged() {
    NotifyAccessiblePartsChanged(this);
}

void QtClientWidget::AccessibleFocusChanged() {
    NotifyAccessibleFocus(this);
}

void QtClientWidget::PressPart(int part) {
    // As a click on a control, so not while the window takes no input,
    // which SendInput sees to.
    const std::vector<AccessiblePart>& parts = AccessibleParts();
    if (part < 0 || std::size_t(part) >= parts.size())
        return;
    SendInput(WM_COMMAND, MakeCommandWParam(parts[std::size_t(part)].commandId, BN_CLICKED), 0);
}

void QtClientWidget::paintEvent(QPaintEvent*) {
    if (m_output != nullptr)
        m_output->Expose();
}

void QtClientWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press that is no input for the window begins no hold either, nor
    // does one where the picture is not shown.
    if (m_window == nullptr || !m_window->TakesInput())
        return;
    const PointerPlace place = PlaceOf(*event);
    if (!place.overPicture)
        return;
    m_hold.Press(place.client, event->buttons(), event->modifiers());
}

void QtClientWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_hold.Held())
        m_hold.Move(PlaceOf(*event).client);
    QWidget::mouseMoveEvent(event);
}

void QtClientWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_hold.Held())
        m_hold.Release(PlaceOf(*event).client, event->buttons(), event->modifiers());
}

void QtClientWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The toolkit reports the second press of a quick second click only as
    // this event. The program has no handler for a double-click; the press
    // is mended into the one the toolkit dropped, and starts a hold.
    mousePressEvent(event);
}

void QtClientWidget::Detach() {
    m_hold.Stop();
    m_window = nullptr;
    m_surface = nullptr;
    m_output.reset();
}

void QtClientWidget::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_window != nullptr)
        m_window->Send(message, wParam, lParam);
}

void QtClientWidget::SendInput(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_window != nullptr)
        m_window->SendInput(message, wParam, lParam);
}

bool QtClientWidget::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::UngrabMouse:
        m_hold.End();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Before the toolkit's own handling, which would take Tab to move
        // its focus on.
        if (m_showsSurface && m_keys.Send(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::WindowUnblocked:
        // A release that went unseen while a modal box was up is sent as the
        // box closes, before anything else can step the motion.
        m_hold.CheckButton();
        break;
    case QEvent::MouseButtonRelease:
        // The toolkit hands no input to a disabled widget, but the release of
        // a hold that began before the window was disabled still ends it.
        if (!isEnabled()) {
            mouseReleaseEvent(static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Unlike the toolkit's default, neither focus change repaints the picture:
// the CWnd repaints it when it shows the focus.
void QtClientWidget::focusInEvent(QFocusEvent* event) {
    Send(WM_SETFOCUS, 0, 0);
    // After the toolkit has told the screen reader of this widget's focus,
    // which it does once this event is handled, comes that of the part.
    QMetaObject::invokeMethod(
        this, [this] { NotifyAccessibleFocus(this); }, Qt::QueuedConnection);
    event->accept();
}

void QtClientWidget::focusOutEvent(QFocusEvent* event) {
    m_keys.FocusLeft();
    m_hold.FocusLeft();
    Send(WM_KILLFOCUS, 0, 0);
    event->accept();
}

void QtClientWidget::hideEvent(QHideEvent* event) {
    m_hold.End();
    QWidget::hideEvent(event);
}

} // namespace winsys
