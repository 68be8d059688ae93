// A surface's record of its background and of every pixel the figures wrote
// over it since, figure by figure: the same background drawn again writes
// back exactly those pixels, so a frame that redraws everything costs what it
// draws, not the picture's area.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/winsys/raster/pending_boxes.h"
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

// What one figure wrote: every pixel of `box`, or, for a line, its steps,
// which `box` then bounds. A solid figure wrote every pixel of its box with
// values of its own, whatever lay under them.
struct Written {
    PixelBox box;
    bool line = false;
    LineSteps steps;
    bool solid = false;
    friend bool operator==(const Written&, const Written&) = default;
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

    // Past this many figures since the background the record is dropped, and
    // past this many since the last damage taken the damage is whole; either
    // way the cost of a frame stays bounded by its figures.
    static constexpr std::size_t kMaxFigures = 1024;

    bool On() const { return m_on; }
    // For pixels replaced or written from outside: nothing is left to write back.
    void Stop() {
        m_on = false;
        m_pending.Clear();
    }
    const Background& Drawn() const { return m_background; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The background's pixels in columns [x0, x1) of row y.
    void FillRow(Pixel* row, int y, std::int64_t x0, std::int64_t x1) const;

    // Starts recording over a width x height picture just filled with `g`.
    void Start(const Background& g, int width, int height);
    // A figure about to write into `data`: first the pending boxes it
    // touches get the background back, save those a solid figure covers
    // whole. One figure too many settles everything and stops the record.
    void Add(const Written& w, Pixel* data) {
        if (!m_pending.Empty())
            Settle(w.box, w.solid, data);
        if (m_figures.size() == kMaxFigures) {
            Settle(data);
            Stop();
        } else {
            m_figures.push_back(w);
        }
    }
    // Writes the background back over every pixel added since Start or the
    // last Restore; they count as damage. With `defer`, a solid figure's box
    // is left pending instead: a frame drawn again draws the same box over
    // it, and writing it twice would cost it twice.
    void Restore(Pixel* data, bool defer);
    // Before a figure reads the pixels of `box`: the pending boxes it
    // touches get the background back.
    void Settle(const PixelBox& box, Pixel* data) {
        if (!m_pending.Empty())
            Settle(box, false, data);
    }
    // Every pending box gets the background back, as a frame ends.
    void Settle(Pixel* data);

    // For Surface::TakeDamage: false when what changed since the last call
    // is the whole picture (asked for by `whole`, a new background, or too
    // many figures to list), else in `out` the pixels that differ from the
    // ones presented, among those written back since then and those written
    // over the background now. `data` is the picture to be presented, or
    // null when the record does not describe it (then `whole` is set).
    bool TakeDamage(SurfaceDamage& out, bool whole, const Pixel* data);
    // For Surface::ForgetDamage: nothing kept to compare with, and the next
    // damage whole.
    void ForgetDamage();

private:
    void WriteBack(const Written& w, Pixel* data) const;
    void Settle(const PixelBox& box, bool covers, Pixel* data);
    // Mark pixels of `w` as changed, widening `changed` (empty when x0 >=
    // x1) around them: all of them, or those that differ from `then`, the
    // values as presented of a figure with the same pixels.
    void MarkAll(const Written& w, PixelBox& changed);
    void MarkChanged(const Written& w, const Pixel* data, const Pixel* then, PixelBox& changed);
    // Marks the pixels of `w` that differ from the presented picture, its
    // values at them gathered from the background and the presented figures
    // whose boxes meet w's.
    void MarkAgainstPresented(const Written& w, const Pixel* data, PixelBox& changed);
    // Keeps the figures now drawn and their pixels' values as presented.
    void Present(const Pixel* data);

    bool m_on = false;
    Background m_background;
    int m_width = 0;
    int m_height = 0;
    std::vector<Written> m_figures;   // written since the background
    std::vector<Written> m_rewritten; // written back since the last damage taken
    // Solid figures' boxes not yet written back: each still holds what the
    // figure drew there, and a figure over it, a read or the frame's end
    // writes the background back first.
    PendingBoxes m_pending;
    bool m_damageWhole = true;

    // The figures of the picture as last taken, and their pixels' values
    // then, figure after figure (m_presentedAt[i] is the first of figure i).
    // Not kept when the record did not hold then, or the figures overdrew
    // more than the picture's size.
    std::vector<Written> m_presentedFigures;
    std::vector<std::size_t> m_presentedAt;
    std::vector<Pixel> m_values;
    bool m_kept = false; // else any pixel may differ from the presented one

    // Scratch for MarkAgainstPresented: the presented values at a figure's
    // pixels, and a line's pixel indices.
    std::vector<Pixel> m_scratch;
    std::vector<std::ptrdiff_t> m_stepAt;
    // Scratch for TakeDamage: per row, bit b for columns [b << shift, (b + 1) << shift).
    int m_blockShift = 0;
    std::vector<std::uint64_t> m_blocks;
};

} // namespace winsys
