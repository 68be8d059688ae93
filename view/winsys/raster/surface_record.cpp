// SPDX-License-Identifier: MIT
#include "view/winsys/raster/surface_record.h"

#include <algorithm>
#include <cstdint>

#include "view/winsys/raster/surface.h"

namespace winsys {

void SurfaceRecord::FillRow(Pixel* row, int y, std::int64_t x0, std::int64_t x1) const {
    const Background& g = m_background;
    if (y < g.y0 || y >= g.y1) {
        std::fill(row + x0, row + x1, g.pen);
        return;
    }
    const std::int64_t a = std::clamp<std::int64_t>(g.x0, x0, x1);
    const std::int64_t b = std::clamp<std::int64_t>(g.x1, a, x1);
    std::fill(row + x0, row + a, g.pen);
    std::fill(row + a, row + b, g.brush);
    std::fill(row + b, row + x1, g.pen);
}

void SurfaceRecord::Start(const Background& g, int width, int height) {
    m_on = true;
    m_background = g;
    m_width = width;
    m_height = height;
    m_figures.clear();
    m_run.clear();
    m_damageWhole = true;
}

void SurfaceRecord::WriteBack(const Written& w, Pixel* data) const {
    const Background& g = m_background;
    const PixelBox& b = w.box;
    const bool brushOnly = b.x0 >= g.x0 && b.x1 <= g.x1 && b.y0 >= g.y0 && b.y1 <= g.y1;
    if (w.paint.kind == Paint::Kind::Line) {
        if (brushOnly)
            WalkPen(w.steps, m_width, m_height,
                    [&](std::ptrdiff_t i, auto, auto) { data[i] = g.brush; });
        else
            WalkPen(w.steps, m_width, m_height,
                    [&](std::ptrdiff_t i, std::int64_t x, std::int64_t y) {
                        const bool inside = x >= g.x0 && x < g.x1 && y >= g.y0 && y < g.y1;
                        data[i] = inside ? g.brush : g.pen;
                    });
        return;
    }
    // The part inside the brush's rectangle, and around it up to four bands of pen.
    const PixelBox in{std::max(b.x0, g.x0), std::max(b.y0, g.y0), std::min(b.x1, g.x1),
                      std::min(b.y1, g.y1)};
    if (in.x0 >= in.x1 || in.y0 >= in.y1) {
        FillBox(data, m_width, b, g.pen);
        return;
    }
    FillBox(data, m_width, in, g.brush);
    const PixelBox bands[4] = {{b.x0, b.y0, b.x1, in.y0},
                               {b.x0, in.y1, b.x1, b.y1},
                               {b.x0, in.y0, in.x0, in.y1},
                               {in.x1, in.y0, b.x1, in.y1}};
    for (const PixelBox& band : bands)
        if (band.x0 < band.x1 && band.y0 < band.y1)
            FillBox(data, m_width, band, g.pen);
}

void SurfaceRecord::Restore(Pixel* data) {
    for (const Written& w : m_figures)
        WriteBack(w, data);
    m_figures.clear();
    m_run.clear();
}

bool SurfaceRecord::Same(const Written& now, const Written& then) const {
    // Equal figures' pixels are their box's or their steps', and each takes a
    // value that depends on the paint and on what lay under it alone.
    if (now.paint.kind == Paint::Kind::Image || !(now.paint == then.paint) ||
        !(now.box == then.box) || !(now.steps == then.steps))
        return false;
    const auto run = m_run.begin() + now.runAt;
    const auto ran = m_presentedRun.begin() + then.runAt;
    return std::equal(run, run + now.paint.runLength, ran);
}

namespace {

// Adds `b` to the damage: nothing when a rectangle holds it already, and
// when every rectangle is taken, it joins the one whose box around both adds
// least to their own areas (most, where they overlap, as a wide line's
// neighbouring pixel lines do).
void Damage(SurfaceDamage& out, const PixelBox& b) {
    const PixelRect r{b.x0, b.y0, b.x1, b.y1};
    const auto around = [&](const PixelRect& a) {
        return PixelRect{std::min(a.left, r.left), std::min(a.top, r.top),
                         std::max(a.right, r.right), std::max(a.bottom, r.bottom)};
    };
    const auto area = [](const PixelRect& a) {
        return std::int64_t(a.right - a.left) * std::int64_t(a.bottom - a.top);
    };
    int best = 0;
    std::int64_t least = INT64_MAX;
    for (int i = 0; i < out.count; ++i) {
        const PixelRect& a = out.rects[std::size_t(i)];
        const std::int64_t box = area(around(a));
        if (box == area(a))
            return;
        if (box - area(a) - area(r) < least) {
            least = box - area(a) - area(r);
            best = i;
        }
    }
    if (out.count < SurfaceDamage::kMaxRects)
        out.rects[std::size_t(out.count++)] = r;
    else
        out.rects[std::size_t(best)] = around(out.rects[std::size_t(best)]);
}

} // namespace

void SurfaceRecord::ForgetDamage() {
    m_presented.clear();
    m_presentedRun.clear();
    m_damageWhole = true;
}

bool SurfaceRecord::TakeDamage(SurfaceDamage& out, bool whole, bool holds) {
    out = SurfaceDamage{};
    const bool partial = !whole && !m_damageWhole && holds;
    m_damageWhole = !holds;
    if (partial) {
        // The presented figures are matched in order with the ones now drawn:
        // first the frame's unchanged end, then each figure before it with
        // the next presented one that is the same, if one is near. A pixel
        // that no unmatched figure's box holds has the same matched figures
        // over it, in the same order, over the same background, and so its
        // presented value.
        constexpr std::size_t kLookAhead = 32;
        const std::vector<Written>& was = m_presented;
        const std::vector<Written>& now = m_figures;
        std::size_t wasEnd = was.size(), nowEnd = now.size();
        while (wasEnd > 0 && nowEnd > 0 && Same(now[nowEnd - 1], was[wasEnd - 1])) {
            --wasEnd;
            --nowEnd;
        }
        std::size_t next = 0; // the first presented figure not yet matched or damaged
        for (std::size_t i = 0; i < nowEnd; ++i) {
            std::size_t j = next;
            const std::size_t last = std::min(wasEnd, next + kLookAhead);
            while (j < last && !Same(now[i], was[j]))
                ++j;
            if (j == last) {
                Damage(out, now[i].box);
                continue;
            }
            for (; next < j; ++next)
                Damage(out, was[next].box);
            next = j + 1;
        }
        for (; next < wasEnd; ++next)
            Damage(out, was[next].box);
    }
    m_presented.clear();
    m_presentedRun.clear();
    if (holds) {
        m_presented.assign(m_figures.begin(), m_figures.end());
        m_presentedRun.assign(m_run.begin(), m_run.end());
    }
    return partial;
}

} // namespace winsys
