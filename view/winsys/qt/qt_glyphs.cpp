/*
 * Rasterises a font into 8-bit coverage masks, one glyph at a time. Each character is drawn in
 * black on a transparent cell, the cell is scanned for the tight box of touched pixels, and the
 * alpha values of that box are appended row by row to one coverage array shared by all glyphs. A
 * glyph finds its pixels there by its offset, width and height.
 */
#include "view/winsys/qt/qt_glyphs.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace winsys {

Font RenderFont(const QFont& qfont) {
    const QFontMetrics metrics(qfont);
    Font font;
    font.height = metrics.height();
    font.ascent = metrics.ascent();
    // Room on every side of the cell for glyphs that reach beyond it.
    const int margin = std::max(4, metrics.height());

    auto add = [&](char16_t ch) {
        const QString text(1, QChar(ch));
        Glyph glyph;
        glyph.advance = std::int16_t(metrics.horizontalAdvance(text));
        // With a font height of 16 and an advance of 9 the cell is 41 by 48. A negative advance
        // counts as 0, so the size stays positive.
        QImage cell(std::max(0, int(glyph.advance)) + 2 * margin, font.height + 2 * margin,
                    QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the cell's pixels are read.
            QPainter painter(&cell);
            painter.setFont(qfont);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(margin, margin + font.ascent), text);
        }
        // The mask is the tight box of what the toolkit drew, in coverage.
        int left = cell.width(), top = cell.height(), right = -1, bottom = -1;
        for (int y = 0; y < cell.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
            for (int x = 0; x < cell.width(); ++x) {
                if (qAlpha(row[x]) == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        glyph.offset = std::uint32_t(font.coverage.size());
        // A blank glyph such as the space leaves right and bottom at -1, so it adds no coverage
        // but keeps its advance.
        if (right >= left && bottom >= top) {
            // Relative to the pen position and the top of the line: ink starting at column 17 with
            // margin 16 gives 1, and ink left of the pen gives a negative value.
            glyph.left = std::int16_t(left - margin);
            glyph.top = std::int16_t(top - margin);
            glyph.width = std::int16_t(right - left + 1);
            glyph.height = std::int16_t(bottom - top + 1);
            for (int y = top; y <= bottom; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
                for (int x = left; x <= right; ++x)
                    font.coverage.push_back(std::uint8_t(qAlpha(row[x])));
            }
        }
        font.glyphs.push_back(glyph);
    };

    for (char16_t ch = Font::kFirst; ch <= Font::kLast; ++ch)
        add(ch);
    // Stored last, just after the glyph for kLast; the others sit at their character minus kFirst.
    add(u'?');
    return font;
}

} // namespace winsys
