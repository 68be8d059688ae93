#include "view/winsys/qt/qt_convert.h"

#include <cstddef>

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

} // namespace winsys
