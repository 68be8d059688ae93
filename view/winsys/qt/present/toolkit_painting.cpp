// SPDX-License-Identifier: MIT
#include "view/winsys/qt/present/toolkit_painting.h"

#include <QImage>
#include <QPainter>

#include <cstddef>

#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/raster/surface.h"

namespace winsys {

void ToolkitPainting::Present() {
    // The whole widget, though the surface names what changed: a repaint of
    // the region around its rectangles saved the X server two thirds of its
    // work but cost the program a quarter more and six times the context
    // switches a tick on X11, and almost four times as much on the offscreen
    // platform, the toolkit clipping and flushing each rectangle on its own.
    m_surface.ForgetDamage();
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
