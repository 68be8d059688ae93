// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/convert.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstddef>

#include "view/winsys/icon.h"
#include "view/winsys/raster/surface.h"

namespace winsys {

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QImage DecodePng(std::span<const unsigned char> png) {
    if (png.empty())
        return {};
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
    QBuffer device(&bytes);
    QImageReader reader(&device, "png");
    // The format is known: asked to detect it, the reader would first load
    // every image plugin, and the libraries they need, to ask each of them.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage ToImage(const Bitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() < std::size_t(bitmap.width) * std::size_t(bitmap.height))
        return {};
    // Both are 0xAARRGGBB with straight alpha; the copy detaches from the bitmap.
    return QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                  qsizetype(bitmap.width) * 4, QImage::Format_ARGB32)
        .copy();
}

QImage ToImage(const Icon& icon, int size) {
    const Bitmap* image = icon.Sharpest(size);
    if (image == nullptr)
        return {};
    QImage converted = ToImage(*image);
    if (converted.isNull() || converted.size() == QSize(size, size))
        return converted;
    const bool whole = size % image->width == 0 && size % image->height == 0;
    return converted.scaled(size, size, Qt::IgnoreAspectRatio,
                            whole ? Qt::FastTransformation : Qt::SmoothTransformation);
}

} // namespace winsys
