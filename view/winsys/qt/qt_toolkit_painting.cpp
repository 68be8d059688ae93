#include "view/winsys/qt/qt_toolkit_painting.h"

#include <QImage>
#include <QPainter>

#include <cstddef>

#include "view/winsys/qt/qt_client_widget.h"
#include "view/winsys/surface.h"

namespace winsys {

void ToolkitPainting::Present() {
    m_view.repaint();
}

void ToolkitPainting::Expose() {
    QPainter painter(&m_view);
    const Surface& s = m_surface;
    if (s.width <= 0 || s.height <= 0 ||
        s.pixels.size() < std::size_t(s.width) * std::size_t(s.height)) {
        painter.fillRect(m_view.rect(), Qt::white);
        return;
    }
    // The surface is shown in place, without a copy.
    const QImage image(reinterpret_cast<const uchar*>(s.pixels.data()), s.width, s.height,
                       qsizetype(s.width) * 4, QImage::Format_RGB32);
    const qreal dpr = m_view.devicePixelRatioF();
    const int scale = m_view.Scale();
    // On whole device pixels of the window, wherever the widget starts.
    const QPointF start = (QPointF(m_view.PictureOrigin()) - m_view.DeviceCorner()) / dpr;
    const QRectF target(start.x(), start.y(), s.width * scale / dpr, s.height * scale / dpr);
    if (!target.contains(QRectF(m_view.rect())))
        painter.fillRect(m_view.rect(), Qt::white);
    // Without smooth transformation each surface pixel becomes a block of
    // whole device pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
}

} // namespace winsys
