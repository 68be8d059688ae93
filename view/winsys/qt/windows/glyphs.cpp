// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/glyphs.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "view/winsys/raster/device_scale.h"

namespace winsys {

namespace {

QFont ScaledFont(const QFont& base, double scale) {
    if (scale == 1.0)
        return base;
    const int target = int(DeviceOf(QFontMetrics(base).height(), scale));
    const bool inPixels = base.pixelSize() > 0;
    const auto sized = [&](double factor) {
        QFont font(base);
        if (inPixels)
            font.setPixelSize(std::max(1, int(std::lround(base.pixelSize() * factor))));
        else
            font.setPointSizeF(base.pointSizeF() * factor);
        return font;
    };
    // Hinting rounds each size's metrics its own way: a few corrections of
    // the plain product bring the cell to the target, or as near as it comes.
    double factor = scale;
    QFont best = sized(factor);
    int bestMiss = std::abs(QFontMetrics(best).height() - target);
    for (int attempt = 0; attempt < 6 && bestMiss != 0; ++attempt) {
        const int height = QFontMetrics(sized(factor)).height();
        if (height <= 0)
            break;
        factor *= double(target) / double(height);
        const QFont next = sized(factor);
        const int miss = std::abs(QFontMetrics(next).height() - target);
        if (miss < bestMiss) {
            best = next;
            bestMiss = miss;
        }
    }
    return best;
}

} // namespace

Font RenderFont(const QFont& unscaled, double scale) {
    const QFont qfont = ScaledFont(unscaled, scale);
    const QFontMetrics metrics(qfont);
    Font font;
    font.height = metrics.height();
    font.ascent = metrics.ascent();
    // Room on every side of the cell for glyphs that reach beyond it.
    const int margin = std::max(4, metrics.height());
    const int height = font.height;
    const int ascent = font.ascent;

    // Each glyph as it is first drawn: the program draws few of them, and
    // every one rendered keeps the toolkit's glyph cache and the font file's
    // pages for it.
    font.render = [qfont, metrics, margin, height, ascent](char16_t ch,
                                                           std::vector<std::uint8_t>& coverage) {
        const QString text(1, QChar(ch));
        Glyph glyph;
        glyph.advance = std::int16_t(metrics.horizontalAdvance(text));
        QImage cell(std::max(0, int(glyph.advance)) + 2 * margin, height + 2 * margin,
                    QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        {
            QPainter painter(&cell);
            painter.setFont(qfont);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(margin, margin + ascent), text);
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
        glyph.offset = std::uint32_t(coverage.size());
        if (right >= left && bottom >= top) {
            glyph.left = std::int16_t(left - margin);
            glyph.top = std::int16_t(top - margin);
            glyph.width = std::int16_t(right - left + 1);
            glyph.height = std::int16_t(bottom - top + 1);
            for (int y = top; y <= bottom; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
                for (int x = left; x <= right; ++x)
                    coverage.push_back(std::uint8_t(qAlpha(row[x])));
            }
        }
        return glyph;
    };
    const std::size_t count = std::size_t(Font::kLast - Font::kFirst) + 2;
    font.glyphs.assign(count, Glyph{});
    font.rendered.assign(count, false);
    return font;
}

} // namespace winsys
