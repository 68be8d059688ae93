#include "view/winsys/raster/surface_record.h"

#include <algorithm>
#include <array>
#include <bit>

#include "view/winsys/raster/surface.h"

namespace winsys {

namespace {

Written Solid(const PixelBox& box) {
    return {box, false, {}, true};
}

// Blocks b0..b1 inclusive, b0 <= b1 < 64.
std::uint64_t Blocks(int b0, int b1) {
    return (~std::uint64_t(0) << b0) & (~std::uint64_t(0) >> (63 - b1));
}

} // namespace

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
    m_rewritten.clear();
    m_pending.Reset(height);
    m_damageWhole = true;
    m_blockShift = 0;
    while (((std::int64_t(width) - 1) >> m_blockShift) >= 64)
        ++m_blockShift;
    m_blocks.assign(std::size_t(height), 0);
}

void SurfaceRecord::WriteBack(const Written& w, Pixel* data) const {
    const Background& g = m_background;
    const PixelBox& b = w.box;
    const bool brushOnly = b.x0 >= g.x0 && b.x1 <= g.x1 && b.y0 >= g.y0 && b.y1 <= g.y1;
    if (w.line) {
        if (brushOnly)
            WalkLine(w.steps, m_width, [&](std::ptrdiff_t i, auto, auto) { data[i] = g.brush; });
        else
            WalkLine(w.steps, m_width, [&](std::ptrdiff_t i, std::int64_t x, std::int64_t y) {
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

void SurfaceRecord::Restore(Pixel* data, bool defer) {
    for (const Written& w : m_figures) {
        if (!(defer && w.solid && !w.line && m_pending.Add(w.box)))
            WriteBack(w, data);
    }
    if (!m_damageWhole) {
        if (m_rewritten.size() + m_figures.size() > kMaxFigures)
            m_damageWhole = true;
        else
            m_rewritten.insert(m_rewritten.end(), m_figures.begin(), m_figures.end());
    }
    m_figures.clear();
}

void SurfaceRecord::Settle(const PixelBox& box, bool covers, Pixel* data) {
    // What the figure's box takes of a pending box gets the background back
    // unless the figure covers it; the rest stays pending, in up to four
    // pieces, none of which the box touches.
    for (std::uint64_t near = m_pending.Near(box.y0, box.y1); near != 0; near &= near - 1) {
        const int slot = std::countr_zero(near);
        const PixelBox p = m_pending[slot];
        const PixelBox in{std::max(p.x0, box.x0), std::max(p.y0, box.y0), std::min(p.x1, box.x1),
                          std::min(p.y1, box.y1)};
        if (in.x0 >= in.x1 || in.y0 >= in.y1)
            continue;
        if (!covers)
            WriteBack(Solid(in), data);
        m_pending.Remove(slot);
        const PixelBox pieces[4] = {{p.x0, p.y0, p.x1, in.y0},
                                    {p.x0, in.y1, p.x1, p.y1},
                                    {p.x0, in.y0, in.x0, in.y1},
                                    {in.x1, in.y0, p.x1, in.y1}};
        for (const PixelBox& piece : pieces)
            if (piece.x0 < piece.x1 && piece.y0 < piece.y1 && !m_pending.Add(piece))
                WriteBack(Solid(piece), data);
    }
}

void SurfaceRecord::Settle(Pixel* data) {
    for (std::uint64_t used = m_pending.Used(); used != 0; used &= used - 1)
        WriteBack(Solid(m_pending[std::countr_zero(used)]), data);
    m_pending.Clear();
}

namespace {

std::size_t PixelCount(const Written& w) {
    if (w.line)
        return std::size_t(w.steps.count);
    return std::size_t(w.box.x1 - w.box.x0) * std::size_t(w.box.y1 - w.box.y0);
}

void Widen(PixelBox& changed, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    changed = {std::min(changed.x0, x0), std::min(changed.y0, y0), std::max(changed.x1, x1),
               std::max(changed.y1, y1)};
}

} // namespace

void SurfaceRecord::MarkAll(const Written& w, PixelBox& changed) {
    const int shift = m_blockShift;
    std::uint64_t* blocks = m_blocks.data();
    Widen(changed, w.box.x0, w.box.y0, w.box.x1, w.box.y1);
    if (w.line) {
        WalkLine(w.steps, m_width, [&](std::ptrdiff_t, std::int64_t x, std::int64_t y) {
            blocks[y] |= std::uint64_t(1) << (x >> shift);
        });
        return;
    }
    const std::uint64_t mask = Blocks(w.box.x0 >> shift, (w.box.x1 - 1) >> shift);
    for (int y = w.box.y0; y < w.box.y1; ++y)
        blocks[y] |= mask;
}

void SurfaceRecord::MarkChanged(const Written& w, const Pixel* data, const Pixel* then,
                                PixelBox& changed) {
    const int shift = m_blockShift;
    std::uint64_t* blocks = m_blocks.data();
    PixelBox box = changed; // local, so that the marks do not reload it
    if (w.line) {
        WalkLine(w.steps, m_width, [&](std::ptrdiff_t i, std::int64_t x, std::int64_t y) {
            if (data[i] != *then++) {
                blocks[y] |= std::uint64_t(1) << (x >> shift);
                Widen(box, std::int32_t(x), std::int32_t(y), std::int32_t(x) + 1,
                      std::int32_t(y) + 1);
            }
        });
        changed = box;
        return;
    }
    const std::size_t n = std::size_t(w.box.x1 - w.box.x0);
    for (int y = w.box.y0; y < w.box.y1; ++y, then += n) {
        const Pixel* now = data + std::size_t(y) * std::size_t(m_width) + std::size_t(w.box.x0);
        // Most rows of most figures are as presented: a branchless pass finds them.
        Pixel differ = 0;
        for (std::size_t x = 0; x < n; ++x)
            differ |= now[x] ^ then[x];
        if (differ == 0)
            continue;
        std::uint64_t mask = 0;
        std::size_t first = n, last = 0;
        for (std::size_t x = 0; x < n; ++x)
            if (now[x] != then[x]) {
                mask |= std::uint64_t(1) << ((std::size_t(w.box.x0) + x) >> shift);
                first = std::min(first, x);
                last = x;
            }
        blocks[y] |= mask;
        Widen(box, w.box.x0 + std::int32_t(first), y, w.box.x0 + std::int32_t(last) + 1, y + 1);
    }
    changed = box;
}

namespace {

// The steps [first, first + count) of `l`, as a line of their own.
LineSteps StepsFrom(const LineSteps& l, std::int64_t first, std::int64_t count) {
    LineSteps part = l;
    const std::int64_t carried = l.remainder + l.inc * first;
    const std::int64_t carries = carried / l.dd;
    part.x = std::int32_t(l.x + l.majorX * first + l.minorX * carries);
    part.y = std::int32_t(l.y + l.majorY * first + l.minorY * carries);
    part.remainder = carried - carries * l.dd;
    part.count = std::int32_t(count);
    return part;
}

// The first of `l`'s steps whose major coordinate lies in [lo, hi), and how
// many do: each step moves one pixel along the major axis.
std::int64_t StepsWithin(const LineSteps& l, std::int64_t lo, std::int64_t hi,
                         std::int64_t& first) {
    const std::int64_t start = l.majorX != 0 ? l.x : l.y;
    const std::int64_t dir = l.majorX != 0 ? l.majorX : l.majorY;
    // Step j lies at start + dir * j.
    std::int64_t j0 = dir > 0 ? lo - start : start - (hi - 1);
    std::int64_t j1 = dir > 0 ? hi - 1 - start : start - lo;
    j0 = std::max<std::int64_t>(j0, 0);
    j1 = std::min<std::int64_t>(j1, l.count - 1);
    first = j0;
    return std::max<std::int64_t>(j1 - j0 + 1, 0);
}

} // namespace

void SurfaceRecord::MarkAgainstPresented(const Written& w, const Pixel* data, PixelBox& changed) {
    // The presented figures that may hold pixels of this one; past a few the
    // search costs more than the damage it saves.
    constexpr std::size_t kNear = 32;
    std::array<std::size_t, kNear> near;
    std::size_t count = 0;
    if (!m_kept) {
        MarkAll(w, changed);
        return;
    }
    for (std::size_t k = 0; k < m_presentedFigures.size(); ++k) {
        const PixelBox& b = m_presentedFigures[k].box;
        if (b.x0 >= w.box.x1 || w.box.x0 >= b.x1 || b.y0 >= w.box.y1 || w.box.y0 >= b.y1)
            continue;
        if (count == kNear) {
            MarkAll(w, changed);
            return;
        }
        near[count++] = k;
    }

    // The presented picture at this figure's pixels, in their order (row
    // by row, or step by step): the background's values, then over them
    // those of the presented figures that hold any of the pixels. Every
    // presented figure holding a pixel kept the same value of it, the
    // picture's, so the order they come in does not matter.
    const PixelBox& box = w.box;
    const std::size_t rowLength = std::size_t(box.x1 - box.x0);
    std::vector<Pixel>& then = m_scratch;
    std::vector<std::ptrdiff_t>& at = m_stepAt; // a line's pixel index, step by step
    const auto inBox = [&](std::int64_t x, std::int64_t y) {
        return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
    };
    if (w.line) {
        then.resize(std::size_t(w.steps.count));
        at.resize(then.size());
        std::size_t n = 0;
        const Background& g = m_background;
        WalkLine(w.steps, m_width, [&](std::ptrdiff_t i, std::int64_t x, std::int64_t y) {
            at[n] = i;
            then[n++] = x >= g.x0 && x < g.x1 && y >= g.y0 && y < g.y1 ? g.brush : g.pen;
        });
    } else {
        then.resize(rowLength * std::size_t(box.y1 - box.y0));
        for (std::int32_t y = box.y0; y < box.y1; ++y)
            FillRow(then.data() + std::size_t(y - box.y0) * rowLength - box.x0, y, box.x0, box.x1);
    }
    // Where this figure's own step n lies, for a pixel inside its box.
    const auto stepOf = [&](std::int64_t x, std::int64_t y) -> std::int64_t {
        const LineSteps& l = w.steps;
        const std::int64_t n = l.majorX != 0 ? (x - l.x) * l.majorX : (y - l.y) * l.majorY;
        if (n < 0 || n >= l.count || at[std::size_t(n)] != std::ptrdiff_t(y) * m_width + x)
            return -1;
        return n;
    };
    const auto take = [&](std::int64_t x, std::int64_t y, Pixel value) {
        if (!w.line) {
            then[std::size_t(y - box.y0) * rowLength + std::size_t(x - box.x0)] = value;
        } else if (const std::int64_t n = stepOf(x, y); n >= 0) {
            then[std::size_t(n)] = value;
        }
    };
    for (std::size_t c = 0; c < count; ++c) {
        const Written& p = m_presentedFigures[near[c]];
        const Pixel* values = m_values.data() + m_presentedAt[near[c]];
        if (!p.line) {
            const PixelBox in{std::max(p.box.x0, box.x0), std::max(p.box.y0, box.y0),
                              std::min(p.box.x1, box.x1), std::min(p.box.y1, box.y1)};
            const std::size_t stride = std::size_t(p.box.x1 - p.box.x0);
            if (w.line) {
                std::size_t n = 0;
                WalkLine(w.steps, m_width, [&](std::ptrdiff_t, std::int64_t x, std::int64_t y) {
                    if (x >= in.x0 && x < in.x1 && y >= in.y0 && y < in.y1)
                        then[n] =
                            values[std::size_t(y - p.box.y0) * stride + std::size_t(x - p.box.x0)];
                    ++n;
                });
                continue;
            }
            for (std::int32_t y = in.y0; y < in.y1; ++y)
                std::copy_n(values + std::size_t(y - p.box.y0) * stride +
                                std::size_t(in.x0 - p.box.x0),
                            std::size_t(in.x1 - in.x0),
                            then.data() + std::size_t(y - box.y0) * rowLength +
                                std::size_t(in.x0 - box.x0));
            continue;
        }
        // Only the presented line's steps along this figure's box.
        const bool xMajor = p.steps.majorX != 0;
        std::int64_t first = 0;
        const std::int64_t steps =
            StepsWithin(p.steps, xMajor ? box.x0 : box.y0, xMajor ? box.x1 : box.y1, first);
        if (steps == 0)
            continue;
        const Pixel* value = values + first;
        WalkLine(StepsFrom(p.steps, first, steps), m_width,
                 [&](std::ptrdiff_t, std::int64_t x, std::int64_t y) {
                     if (inBox(x, y))
                         take(x, y, *value);
                     ++value;
                 });
    }

    const int shift = m_blockShift;
    std::uint64_t* blocks = m_blocks.data();
    PixelBox marked = changed;
    const auto mark = [&](std::int64_t x, std::int64_t y) {
        blocks[y] |= std::uint64_t(1) << (x >> shift);
        Widen(marked, std::int32_t(x), std::int32_t(y), std::int32_t(x) + 1, std::int32_t(y) + 1);
    };
    if (w.line) {
        std::size_t n = 0;
        WalkLine(w.steps, m_width, [&](std::ptrdiff_t i, std::int64_t x, std::int64_t y) {
            if (data[i] != then[n++])
                mark(x, y);
        });
    } else {
        for (std::int32_t y = box.y0; y < box.y1; ++y) {
            const Pixel* now = data + std::size_t(y) * std::size_t(m_width);
            const Pixel* was = then.data() + std::size_t(y - box.y0) * rowLength - box.x0;
            for (std::int32_t x = box.x0; x < box.x1; ++x)
                if (now[x] != was[x])
                    mark(x, y);
        }
    }
    changed = marked;
}

void SurfaceRecord::Present(const Pixel* data) {
    m_presentedFigures.clear();
    m_presentedAt.clear();
    m_values.clear();
    m_kept = false;
    if (data == nullptr)
        return;
    std::size_t total = 0;
    for (const Written& w : m_figures)
        total += PixelCount(w);
    // Figures that overdraw much cost more to keep than to damage whole.
    if (total > std::size_t(m_width) * std::size_t(m_height))
        return;
    m_values.resize(total);
    Pixel* out = m_values.data();
    for (const Written& w : m_figures) {
        m_presentedAt.push_back(std::size_t(out - m_values.data()));
        if (w.line) {
            WalkLine(w.steps, m_width, [&](std::ptrdiff_t i, auto, auto) { *out++ = data[i]; });
            continue;
        }
        const std::size_t n = std::size_t(w.box.x1 - w.box.x0);
        for (int y = w.box.y0; y < w.box.y1; ++y, out += n)
            std::copy_n(data + std::size_t(y) * std::size_t(m_width) + std::size_t(w.box.x0), n,
                        out);
    }
    m_presentedFigures = m_figures;
    m_kept = true;
}

void SurfaceRecord::ForgetDamage() {
    m_rewritten.clear();
    m_presentedFigures.clear();
    m_presentedAt.clear();
    m_kept = false;
    m_damageWhole = true;
}

bool SurfaceRecord::TakeDamage(SurfaceDamage& out, bool whole, const Pixel* data) {
    out = SurfaceDamage{};
    if (whole || m_damageWhole || data == nullptr) {
        m_damageWhole = data == nullptr;
        m_rewritten.clear();
        Present(data);
        return false;
    }
    // As blocks of columns; in each band of the changed rows, a rectangle
    // per run of blocks, the runs nearest each other joined until a band
    // has few.
    PixelBox changed{m_width, m_height, 0, 0};
    // A frame drawn as the last one was has the same figures in the same
    // places: a pixel written back that is written again is taken care of
    // by the figure now there.
    // The presented picture is the background and the presented figures:
    // a figure drawn as one of them was has that one's presented values to
    // compare with, in order; any other gathers them at its pixels. The
    // same figure is looked for where the last one found was, shifted as
    // that one was, then anywhere: a figure that went (an edge clipped
    // away) shifts all those after it by one.
    const auto mark = [&](std::size_t i, const Written& w, std::ptrdiff_t& shift) {
        const std::ptrdiff_t n = std::ptrdiff_t(m_presentedFigures.size());
        std::ptrdiff_t j = std::ptrdiff_t(i) + shift;
        if (j < 0 || j >= n || !(w == m_presentedFigures[std::size_t(j)])) {
            j = 0;
            while (j < n && !(w == m_presentedFigures[std::size_t(j)]))
                ++j;
            if (j < n)
                shift = j - std::ptrdiff_t(i);
        }
        if (j < n)
            MarkChanged(w, data, m_values.data() + m_presentedAt[std::size_t(j)], changed);
        else
            MarkAgainstPresented(w, data, changed);
    };
    std::ptrdiff_t shift = 0;
    for (std::size_t i = 0; i < m_rewritten.size(); ++i)
        if (i >= m_figures.size() || !(m_rewritten[i] == m_figures[i]))
            mark(i, m_rewritten[i], shift);
    shift = 0;
    for (std::size_t i = 0; i < m_figures.size(); ++i)
        mark(i, m_figures[i], shift);
    m_rewritten.clear();
    Present(data);
    const int top = changed.y0, bottom = changed.y1;
    if (top >= bottom)
        return true;

    constexpr int kBands = 16;
    constexpr int kPerBand = SurfaceDamage::kMaxRects / kBands;
    const int bandHeight = (bottom - top + kBands - 1) / kBands;
    for (int band = top; band < bottom; band += bandHeight) {
        const int first = std::max(band, top);
        const int end = std::min(bottom, band + bandHeight);
        std::uint64_t any = 0;
        for (int y = first; y < end; ++y)
            any |= m_blocks[std::size_t(y)];
        struct Run {
            int b0, b1; // blocks [b0, b1)
        };
        std::array<Run, 64> runs;
        int count = 0;
        for (std::uint64_t m = any; m != 0;) {
            const int b0 = std::countr_zero(m);
            const std::uint64_t rest = m >> b0;
            const int b1 = b0 + (~rest == 0 ? 64 - b0 : std::countr_zero(~rest));
            runs[std::size_t(count++)] = {b0, b1};
            m &= b1 >= 64 ? 0 : ~std::uint64_t(0) << b1;
        }
        while (count > kPerBand) {
            int join = 0;
            for (int i = 1; i + 1 < count; ++i)
                if (runs[std::size_t(i + 1)].b0 - runs[std::size_t(i)].b1 <
                    runs[std::size_t(join + 1)].b0 - runs[std::size_t(join)].b1)
                    join = i;
            runs[std::size_t(join)].b1 = runs[std::size_t(join + 1)].b1;
            std::copy(runs.begin() + join + 2, runs.begin() + count, runs.begin() + join + 1);
            --count;
        }
        for (int i = 0; i < count; ++i) {
            const Run& run = runs[std::size_t(i)];
            const std::uint64_t mask = Blocks(run.b0, run.b1 - 1);
            int from = end, to = band;
            for (int y = first; y < end; ++y)
                if ((m_blocks[std::size_t(y)] & mask) != 0) {
                    from = std::min(from, y);
                    to = y + 1;
                }
            // Blocks are coarser than the changed pixels' own columns.
            out.rects[std::size_t(out.count++)] = {
                std::max(run.b0 << m_blockShift, changed.x0), from,
                std::min(run.b1 << m_blockShift, changed.x1), to};
        }
    }
    std::fill(m_blocks.begin() + top, m_blocks.begin() + bottom, 0);
    return true;
}

} // namespace winsys
