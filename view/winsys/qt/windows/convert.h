// SPDX-License-Identifier: MIT
// Conversions between the layer's data and the toolkit's: the one place a
// string or a bitmap crosses over.
#pragma once

#include <QImage>
#include <QString>

#include <span>
#include <string_view>

struct Icon;

namespace winsys {

struct Bitmap;

QString ToQString(std::u16string_view text);
// A PNG file's image, null where it is not one.
QImage DecodePng(std::span<const unsigned char> png);
// A copy of the bitmap as a toolkit image; a null image when the bitmap is malformed.
QImage ToImage(const Bitmap& bitmap);
// The icon as an image of `size` pixels square: its own image of that size,
// else a smaller one enlarged a whole number of times pixel by pixel. Only
// where there is neither is the nearest image stretched smoothly.
QImage ToImage(const Icon& icon, int size);

} // namespace winsys
