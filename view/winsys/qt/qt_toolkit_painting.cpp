#include "view/winsys/qt/qt_toolkit_painting.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <cstddef>

#include "view/winsys/damage_puts.h"
#include "view/winsys/qt/qt_client_widget.h"
#include "view/winsys/surface.h"

namespace winsys {

void ToolkitPainting::Present() {
    const SurfaceDamage damage = m_surface.TakeDamage();
    if (damage.whole) {
        m_view.repaint();
        return;
    }
    // The widget's logical pixels that hold the damaged device pixels, from
    // where the picture starts (as Expose draws it), rounded outwards.
    const qreal dpr = m_view.devicePixelRatioF();
    const QPointF start = QPointF(m_view.PictureOrigin()) - m_view.DeviceCorner();
    QRegion region;
    const SurfaceDamage joined = CoalesceDamage(damage, kPutPixels);
    for (const PixelRect& r : joined.Rects()) {
        const int left = int(std::floor((start.x() + r.left) / dpr));
        const int top = int(std::floor((start.y() + r.top) / dpr));
        const int right = int(std::ceil((start.x() + r.right) / dpr));
        const int bottom = int(std::ceil((start.y() + r.bottom) / dpr));
        region += QRect(left, top, right - left, bottom - top);
    }
    if (!region.isEmpty())
        m_view.repaint(region);
}

void ToolkitPainting::Expose() {
    QPainter painter(&m_view);
    const Surface& s = m_surface;
    if (s.width <= 0 || s.height <= 0 ||
        s.pixels.size() < std::size_t(s.width) * std::size_t(s.height)) {
        painter.fillRect(m_view.rect(), Qt::white);
        return;
    }
    // The surface is shown in place, without a copy, one device pixel of the
    // window for each of its own: it was drawn at the window's scale.
    QImage image(reinterpret_cast<const uchar*>(s.pixels.data()), s.width, s.height,
                 qsizetype(s.width) * 4, QImage::Format_RGB32);
    const qreal dpr = m_view.devicePixelRatioF();
    image.setDevicePixelRatio(dpr);
    // From the widget's first whole device pixel, wherever its corner falls.
    const QPointF start = (QPointF(m_view.PictureOrigin()) - m_view.DeviceCorner()) / dpr;
    const QRectF target(start, QSizeF(s.width / dpr, s.height / dpr));
    if (!target.contains(QRectF(m_view.rect())))
        painter.fillRect(m_view.rect(), Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(start, image);
}

} // namespace winsys
