// SPDX-License-Identifier: MIT
// A surface's record of its background and of every pixel the figures wrote
// over it since, figure by figure: the same background drawn again writes
// back exactly those pixels, so a frame that redraws everything costs what it
// draws, not the picture's area. Each figure also keeps what it painted, so
// that the damage is the figures not drawn as they were presented.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "view/winsys/raster/pixel_box.h"
#include "view/winsys/raster/surface_pixels.h"

namespace winsys {

struct SurfaceDamage;

// The visible steps of a thin line as the rasteriser clipped it: the first
// lights (x, y); each further one moves a pixel along the major axis, and
// along the minor axis too when the remainder, grown by inc, reaches dd.
struct LineSteps {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t count = 0; // > 0
    std::int8_t majorX = 0, majorY = 0, minorX = 0, minorY = 0;
    std::int64_t remainder = 0; // in [0, dd)
    std::int64_t inc = 0;
    std::int64_t dd = 1;
    // The side of the square pen each step puts down right of and below its
    // pixel; with a pen wider than 1, steps may lie left of or above the
    // surface by less than the pen.
    std::int32_t pen = 1;
    friend bool operator==(const LineSteps&, const LineSteps&) = default;
};

// Calls f(i, x, y) for every step of `l`, i being the pixel's index in a
// surface `width` pixels wide.
template <class F>
inline void WalkLine(const LineSteps& l, std::ptrdiff_t width, F&& f) {
    const std::ptrdiff_t major = l.majorX + l.majorY * width;
    const std::ptrdiff_t minor = l.minorX + l.minorY * width;
    std::int64_t x = l.x, y = l.y, r = l.remainder;
    std::ptrdiff_t i = std::ptrdiff_t(y) * width + x;
    for (std::int32_t n = l.count;;) {
        f(i, x, y);
        if (--n == 0)
            break;
        i += major;
        x += l.majorX;
        y += l.majorY;
        r += l.inc;
        if (r >= l.dd) {
            r -= l.dd;
            i += minor;
            x += l.minorX;
            y += l.minorY;
        }
    }
}

// Calls f(i, x, y) for every pixel of a surface `width` x `height` that the
// pen's squares at the steps of `l` cover, once or more. Consecutive steps'
// squares overlap but for a row or a column on their leading sides, so after
// the first square only those are walked.
template <class F>
inline void WalkPen(const LineSteps& l, std::ptrdiff_t width, std::ptrdiff_t height, F&& f) {
    if (l.pen <= 1) {
        WalkLine(l, width, f);
        return;
    }
    const std::int64_t p = l.pen;
    // The pen's width of pixels from (x, y) on, (sx, sy) apart; where the
    // square they belong to may reach off the surface (`clip`), those on it.
    const auto side = [&](std::int64_t x, std::int64_t y, int sx, int sy, bool clip) {
        for (std::int64_t k = 0; k < p; ++k, x += sx, y += sy)
            if (!clip || (x >= 0 && y >= 0 && x < width && y < height))
                f(std::ptrdiff_t(y) * width + std::ptrdiff_t(x), x, y);
    };
    std::int64_t px = l.x, py = l.y, r = l.remainder;
    for (std::int64_t k = 0; k < p; ++k)
        side(px, py + k, 1, 0, true);
    for (std::int32_t n = 1; n < l.count; ++n) {
        std::int64_t x = px + l.majorX, y = py + l.majorY;
        r += l.inc;
        if (r >= l.dd) {
            r -= l.dd;
            x += l.minorX;
            y += l.minorY;
        }
        // Most squares lie wholly on the surface: their sides go unclipped.
        const bool clip = x < 0 || y < 0 || x + p > width || y + p > height;
        if (x != px)
            side(x > px ? x + p - 1 : x, y, 0, 1, clip);
        if (y != py)
            side(x, y > py ? y + p - 1 : y, 1, 0, clip);
        px = x;
        py = y;
    }
}

// Fills `b` of a surface `width` pixels wide.
inline void FillBox(Pixel* data, std::ptrdiff_t width, const PixelBox& b, Pixel color) {
    Pixel* p = data + std::ptrdiff_t(b.y0) * width + b.x0;
    const std::ptrdiff_t n = b.x1 - b.x0;
    if (n == 1) {
        // A column, as straight lines down and the sides of outlines are.
        for (std::int32_t y = b.y0; y < b.y1; ++y, p += width)
            *p = color;
        return;
    }
    for (std::int32_t y = b.y0; y < b.y1; ++y, p += width)
        std::fill_n(p, n, color);
}

// What a figure painted, as far as its pixels depend on it: a figure with
// the same box, steps and paint as another, drawn over the same pixels,
// leaves the same values. An image's pixels are not kept, so an image is
// never the same as one drawn before.
struct Paint {
    enum class Kind : std::uint8_t { Image, Fill, Framed, Line, Invert, Text };
    Paint() = default;
    Paint(Kind k, Pixel c = 0, Pixel in = 0) : kind(k), color(c), inside(in) {}

    Kind kind = Kind::Image;
    Pixel color = 0;  // a fill's, a line's, a text's; a framed rectangle's pen
    Pixel inside = 0; // a framed rectangle's brush
    PixelBox inner;   // a framed rectangle's inside, within its box; empty as all zero
    // A text's font (the same while it lives), its cell's device position and
    // how many characters it has in the record's run.
    const void* font = nullptr;
    std::int64_t x = 0, y = 0;
    std::uint32_t runLength = 0;
    friend bool operator==(const Paint&, const Paint&) = default;
};

// What one figure wrote: every pixel of `box`, or, for a line, its steps,
// which `box` then bounds.
struct Written {
    PixelBox box;
    LineSteps steps; // a line's, else as made by default
    Paint paint;
    std::uint32_t runAt = 0; // a text's first character in the record's run
};

class SurfaceRecord {
public:
    // A rectangle figure covering the surface: pen outside [x0, x1) x [y0, y1)
    // (clipped to the surface), brush inside.
    struct Background {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Pixel pen = 0;
        Pixel brush = 0;
        friend bool operator==(const Background&, const Background&) = default;
    };

    // Past this many figures since the background the record is dropped, so
    // that the cost of a frame stays bounded by its figures.
    static constexpr std::size_t kMaxFigures = 1024;

    bool On() const { return m_on; }
    // For pixels replaced or written from outside: nothing is left to write back.
    void Stop() { m_on = false; }
    const Background& Drawn() const { return m_background; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The background's pixels in columns [x0, x1) of row y.
    void FillRow(Pixel* row, int y, std::int64_t x0, std::int64_t x1) const;

    // Starts recording over a width x height picture just filled with `g`.
    void Start(const Background& g, int width, int height);
    // A figure about to write, with a text's characters. One figure too
    // many stops the record.
    void Add(Written w, std::u16string_view run = {}) {
        if (m_figures.size() == kMaxFigures) {
            Stop();
            return;
        }
        w.runAt = std::uint32_t(m_run.size());
        w.paint.runLength = std::uint32_t(run.size());
        m_run.insert(m_run.end(), run.begin(), run.end());
        m_figures.push_back(w);
    }
    // Writes the background back over every pixel added since Start or the
    // last Restore, and the record of figures begins again.
    void Restore(Pixel* data);

    // For Surface::TakeDamage: false when what changed since the last call
    // is the whole picture (asked for by `whole`, or a new background since),
    // else in `out` the boxes of the figures not drawn as they were then: a
    // figure drawn again as presented is no damage, and a changed, new or
    // gone one damages its box. `holds` says whether the record describes
    // the picture to be presented; when it does not, nothing is kept.
    bool TakeDamage(SurfaceDamage& out, bool whole, bool holds);
    // For Surface::ForgetDamage: nothing kept to compare with, and the next
    // damage whole.
    void ForgetDamage();

private:
    void WriteBack(const Written& w, Pixel* data) const;
    // Whether figure `now` of the current frame paints what figure `then`
    // of the presented one did.
    bool Same(const Written& now, const Written& then) const;

    bool m_on = false;
    Background m_background;
    int m_width = 0;
    int m_height = 0;
    std::vector<Written> m_figures; // written since the background
    std::vector<char16_t> m_run;    // their texts' characters, one after another
    bool m_damageWhole = true;

    // The figures of the picture as last taken, over the same background,
    // while m_damageWhole is false.
    std::vector<Written> m_presented;
    std::vector<char16_t> m_presentedRun;
};

} // namespace winsys
