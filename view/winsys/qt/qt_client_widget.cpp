/*
 * Paints a surface centred in a child widget, each surface pixel as a square block of device
 * pixels, and turns the left button into WM_LBUTTONDOWN and WM_LBUTTONUP for the top-level widget.
 * Painting and hit testing share Scale and DeviceOffset, so a click maps to the pixel drawn under
 * it. m_leftHeld pairs the messages: a press sets it, and whichever comes first, the release or
 * EndHold, clears it and sends the button-up. After Detach the window and surface pointers are
 * null, and late events send no message.
 */
#include "view/winsys/qt/qt_client_widget.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "view/winsys/qt/qt_top_level_widget.h"
#include "view/winsys/surface.h"
#include "view/winsys/types.h"

namespace winsys {
namespace {

// The toolkit leaves the released button out of a release event's buttons, so a WM_LBUTTONUP built
// from one carries no MK_LBUTTON.
UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

} // namespace

QtClientWidget::QtClientWidget(QtTopLevelWidget& window, const Surface& surface, QSize size,
                               bool showsSurface)
    : QWidget(&window), m_window(&window), m_surface(&surface), m_showsSurface(showsSurface) {
    setFixedSize(size);
    if (m_showsSurface) {
        // The picture covers every pixel, so nothing is erased before painting.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Clicks and Tab both give the widget the focus; without it focusOutEvent would not come
        // to end a hold.
        setFocusPolicy(Qt::StrongFocus);
    }
}

int QtClientWidget::Scale() const {
    // The small addend keeps a ratio stored just under a whole number from dropping a step:
    // 1.9999999 gives 2, while 1.75 gives 1.
    return std::max(1, int(std::floor(devicePixelRatioF() + 1e-6)));
}

QPoint QtClientWidget::DeviceOffset() const {
    if (m_surface == nullptr)
        return {};
    const qreal dpr = devicePixelRatioF();
    const int scale = Scale();
    // A width of 100 at ratio 1.5 is 150 device pixels, so a 100-pixel surface at scale 1 starts
    // at 25. A surface larger than the widget gives a negative value, which is clamped to 0 below.
    const int x = (int(std::lround(width() * dpr)) - m_surface->width * scale) / 2;
    const int y = (int(std::lround(height() * dpr)) - m_surface->height * scale) / 2;
    return QPoint(std::max(0, x), std::max(0, y));
}

QPoint QtClientWidget::ToClient(QPointF position) const {
    const qreal dpr = devicePixelRatioF();
    const int scale = Scale();
    const QPoint offset = DeviceOffset();
    // Floor, not truncation: with offset 25 and ratio 1.5, x = 16.5 gives -0.25 and so -1, outside
    // the picture, where truncation would give pixel 0. Results are not clamped, so a drag can
    // yield points beyond the surface.
    return QPoint(int(std::floor((position.x() * dpr - offset.x()) / scale)),
                  int(std::floor((position.y() * dpr - offset.y()) / scale)));
}

void QtClientWidget::paintEvent(QPaintEvent*) {
    if (!m_showsSurface)
        return;
    QPainter painter(this);
    const Surface* s = m_surface;
    // QImage reads the pixel memory unchecked, so a buffer shorter than width times height must
    // not reach it.
    if (s == nullptr || s->width <= 0 || s->height <= 0 ||
        s->pixels.size() < std::size_t(s->width) * std::size_t(s->height)) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The surface is shown in place, without a copy.
    const QImage image(reinterpret_cast<const uchar*>(s->pixels.data()), s->width, s->height,
                       qsizetype(s->width) * 4, QImage::Format_RGB32);
    const qreal dpr = devicePixelRatioF();
    const int scale = Scale();
    const QPoint offset = DeviceOffset();
    // The painter works in logical units, so device pixels are divided by the ratio.
    const QRectF target(offset.x() / dpr, offset.y() / dpr, s->width * scale / dpr,
                        s->height * scale / dpr);
    // With WA_OpaquePaintEvent set, margins around the picture would otherwise keep stale pixels.
    if (!target.contains(QRectF(rect())))
        painter.fillRect(rect(), Qt::white);
    // Without smooth transformation each surface pixel becomes a block of
    // whole device pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
}

void QtClientWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Set before the message goes out, so a handler that hides or disables the widget still gets
    // its button-up through EndHold.
    m_leftHeld = true;
    m_lastPoint = ToClient(event->position());
    if (m_window != nullptr)
        m_window->Send(WM_LBUTTONDOWN, KeyFlags(event->buttons(), event->modifiers()),
                       MakePointLParam(m_lastPoint.x(), m_lastPoint.y()));
}

void QtClientWidget::mouseMoveEvent(QMouseEvent* event) {
    // Moves are not sent; the point is kept for EndHold, which has no event to take a position
    // from.
    if (m_leftHeld)
        m_lastPoint = ToClient(event->position());
    QWidget::mouseMoveEvent(event);
}

void QtClientWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release whose hold was already ended is not reported twice.
    if (!m_leftHeld)
        return;
    m_leftHeld = false;
    m_lastPoint = ToClient(event->position());
    if (m_window != nullptr)
        m_window->Send(WM_LBUTTONUP, KeyFlags(event->buttons(), event->modifiers()),
                       MakePointLParam(m_lastPoint.x(), m_lastPoint.y()));
}

void QtClientWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The toolkit reports the second press of a quick second click only as
    // this event. The dialog takes no double-clicks, so it is a press like any
    // other and starts a hold.
    mousePressEvent(event);
}

void QtClientWidget::EndHold() {
    if (!m_leftHeld)
        return;
    m_leftHeld = false;
    // The toolkit may still report the left button as down here, so it is masked out to match a
    // real release.
    const UINT flags = KeyFlags(QGuiApplication::mouseButtons() & ~Qt::MouseButtons(Qt::LeftButton),
                                QGuiApplication::keyboardModifiers());
    if (m_window != nullptr)
        m_window->Send(WM_LBUTTONUP, flags, MakePointLParam(m_lastPoint.x(), m_lastPoint.y()));
}

void QtClientWidget::Detach() {
    m_leftHeld = false;
    m_window = nullptr;
    m_surface = nullptr;
}

bool QtClientWidget::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse)
        EndHold();
    return QWidget::event(event);
}

// The picture does not change with the focus, so unlike the toolkit's
// default neither change repaints it.
void QtClientWidget::focusInEvent(QFocusEvent* event) {
    event->accept();
}

void QtClientWidget::focusOutEvent(QFocusEvent* event) {
    EndHold();
    event->accept();
}

void QtClientWidget::hideEvent(QHideEvent* event) {
    EndHold();
    QWidget::hideEvent(event);
}

void QtClientWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        EndHold();
    QWidget::changeEvent(event);
}

} // namespace winsys
