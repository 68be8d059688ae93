// Conversions between the layer's data and the toolkit's: the one place a
// string or a bitmap crosses over.
#pragma once

#include <QImage>
#include <QString>

#include <string_view>

namespace winsys {

struct Bitmap;

QString ToQString(std::u16string_view text);
// A copy of the bitmap as a toolkit image; a null image when the bitmap is malformed.
QImage ToImage(const Bitmap& bitmap);

} // namespace winsys
