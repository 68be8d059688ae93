/*
 * Copies the layer's text and pixels into toolkit objects that own their data. The icon conversion
 * picks one image, sends it through the bitmap conversion, and scales only a result that is not
 * already the size asked for.
 */
#include "view/winsys/qt/qt_convert.h"

#include <cstddef>

#include "view/winsys/icon.h"
#include "view/winsys/surface.h"

namespace winsys {

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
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
    // A 16-pixel image enlarged to 32 turns each pixel into a 2 by 2 block; at 40 it is blended.
    // Malformed images returned above, so neither divisor is zero.
    const bool whole = size % image->width == 0 && size % image->height == 0;
    return converted.scaled(size, size, Qt::IgnoreAspectRatio,
                            whole ? Qt::FastTransformation : Qt::SmoothTransformation);
}

} // namespace winsys
