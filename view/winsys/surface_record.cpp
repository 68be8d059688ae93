/*
 * Remembers the figures drawn over a two-colour background, so that a new frame can undo their
 * pixels and report what differs from the picture last presented. Start sets the background;
 * Restore gives the figures' pixels the background again, at once or by leaving boxes pending,
 * which the two Settle methods work off. TakeDamage compares the pixels with the values Present
 * kept at the previous call, marks blocks of columns row by row, and turns the marks into a
 * bounded number of rectangles. Pending boxes must be settled before TakeDamage, or their old
 * pixels would pass as unchanged.
 */
#include "view/winsys/surface_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

#include "view/winsys/surface.h"

namespace winsys {

namespace {

Written Solid(const PixelBox& box) {
    return {box, false, {}, true};
}

// Blocks b0..b1 inclusive, b0 <= b1 < 64.
std::uint64_t Blocks(int b0, int b1) {
    // For b0 = 2 and b1 = 4 the left mask clears bits 0 and 1 and the right one bits 5 to 63,
    // leaving 0x1C. The bounds matter because shifting by 64 or more is undefined.
    return (~std::uint64_t(0) << b0) & (~std::uint64_t(0) >> (63 - b1));
}

} // namespace

// row points at column 0 of row y, and x0 must not exceed x1, as std::clamp needs ordered bounds.
void SurfaceRecord::FillRow(Pixel* row, int y, std::int64_t x0, std::int64_t x1) const {
    const Background& g = m_background;
    if (y < g.y0 || y >= g.y1) {
        std::fill(row + x0, row + x1, g.pen);
        return;
    }
    // Clamping b from a upwards keeps the three spans in order even when the brush lies outside
    // [x0, x1). With x0 = 10, x1 = 20 and a brush over columns 2 to 6, a and b are both 10 and the
    // whole span gets the pen.
    const std::int64_t a = std::clamp<std::int64_t>(g.x0, x0, x1);
    const std::int64_t b = std::clamp<std::int64_t>(g.x1, a, x1);
    std::fill(row + x0, row + a, g.pen);
    std::fill(row + a, row + b, g.brush);
    std::fill(row + b, row + x1, g.pen);
}

// Does not touch the presented figures, whose values belong to the former background;
// m_damageWhole keeps the next TakeDamage from comparing with them.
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
    // Finds the narrowest block that fits the width into the 64 bits of a row's mask. For width
    // 1000, 999 >> 3 is 124 and 999 >> 4 is 62, so blocks are 16 pixels wide.
    while (((std::int64_t(width) - 1) >> m_blockShift) >= 64)
        ++m_blockShift;
    m_blocks.assign(std::size_t(height), 0);
}

// Depends on the background alone and not on what the pixels hold, so overlapping figures may be
// written back in any order.
void SurfaceRecord::WriteBack(const Written& w, Pixel* data) const {
    const Background& g = m_background;
    const PixelBox& b = w.box;
    // When the whole box lies inside the brush's rectangle, a line needs no test per pixel.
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
    // The upper and lower bands take the box's full width and the side bands just the rows between
    // them, so no corner is filled twice. Bands without area are skipped below.
    const PixelBox bands[4] = {{b.x0, b.y0, b.x1, in.y0},
                               {b.x0, in.y1, b.x1, b.y1},
                               {b.x0, in.y0, in.x0, in.y1},
                               {in.x1, in.y0, b.x1, in.y1}};
    for (const PixelBox& band : bands)
        if (band.x0 < band.x1 && band.y0 < band.y1)
            FillBox(data, m_width, band, g.pen);
}

// Ends the frame's list of figures. With defer, solid boxes that m_pending accepts keep their old
// pixels for now, which saves filling areas the next figures may cover anyway; lines, other
// figures and refused boxes are written back here.
void SurfaceRecord::Restore(Pixel* data, bool defer) {
    for (const Written& w : m_figures) {
        if (!(defer && w.solid && !w.line && m_pending.Add(w.box)))
            WriteBack(w, data);
    }
    // The figures just undone may differ from the presented picture, so TakeDamage must look at
    // them too. Past kMaxFigures the list gives way to damaging everything, which bounds its
    // growth over frames that are never taken.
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
        // Copied by value, because the slot is removed below and Add may then reuse it for a
        // piece.
        const PixelBox p = m_pending[slot];
        const PixelBox in{std::max(p.x0, box.x0), std::max(p.y0, box.y0), std::min(p.x1, box.x1),
                          std::min(p.y1, box.y1)};
        if (in.x0 >= in.x1 || in.y0 >= in.y1)
            continue;
        // A figure that does not cover its box leaves or blends with pixels in it, so they must
        // hold the background before it is drawn.
        if (!covers)
            WriteBack(Solid(in), data);
        m_pending.Remove(slot);
        // For p = {0, 0, 10, 10} and a box {2, 3, 5, 6} the pieces are {0, 0, 10, 3}, {0, 6, 10,
        // 10}, {0, 3, 2, 6} and {5, 3, 10, 6}: 91 pixels, and the 9 of the box make up the 100.
        const PixelBox pieces[4] = {{p.x0, p.y0, p.x1, in.y0},
                                    {p.x0, in.y1, p.x1, p.y1},
                                    {p.x0, in.y0, in.x0, in.y1},
                                    {in.x1, in.y0, p.x1, in.y1}};
        // A piece that finds no place among the pending boxes is written back at once, so that its
        // background is not forgotten.
        for (const PixelBox& piece : pieces)
            if (piece.x0 < piece.x1 && piece.y0 < piece.y1 && !m_pending.Add(piece))
                WriteBack(Solid(piece), data);
    }
}

// Writes back whatever is still pending, after which data shows the background wherever no figure
// stands.
void SurfaceRecord::Settle(Pixel* data) {
    for (std::uint64_t used = m_pending.Used(); used != 0; used &= used - 1)
        WriteBack(Solid(m_pending[std::countr_zero(used)]), data);
    m_pending.Clear();
}

namespace {

// Must match the number of values Present copies for the figure, since it sizes m_values.
std::size_t PixelCount(const Written& w) {
    if (w.line)
        return std::size_t(w.steps.count);
    return std::size_t(w.box.x1 - w.box.x0) * std::size_t(w.box.y1 - w.box.y0);
}

// Bounds are half-open, so a single pixel is passed as x, y, x + 1, y + 1.
void Widen(PixelBox& changed, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    changed = {std::min(changed.x0, x0), std::min(changed.y0, y0), std::max(changed.x1, x1),
               std::max(changed.y1, y1)};
}

} // namespace

// Marks a figure without comparing, for when there is nothing affordable to compare it with.
// Marking too much costs some redrawing, while marking too little would leave old pixels on show.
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

// then points at the values Present kept for this same figure, in the same order: step by step for
// a line, row by row for a box.
void SurfaceRecord::MarkChanged(const Written& w, const Pixel* data, const Pixel* then,
                                PixelBox& changed) {
    const int shift = m_blockShift;
    std::uint64_t* blocks = m_blocks.data();
    PixelBox box = changed; // local, so that the marks do not reload it
    if (w.line) {
        WalkLine(w.steps, m_width, [&](std::ptrdiff_t i, std::int64_t x, std::int64_t y) {
            // then moves on at every step, changed or not, to stay in line with the walk.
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
        // Only rows known to differ pay for this second pass, which finds the blocks and the
        // outermost changed columns. With the box at column 30 and changes in its columns 4 to 6,
        // the row widens the result to [34, 37).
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

// Gives the pixel as last presented. near must list every presented figure that may hold it, or
// the background would be taken for its value. The first one that holds it will do: Present read
// all values from the finished picture, so overlapping figures kept the same one.
Pixel SurfaceRecord::PresentedAt(std::int32_t x, std::int32_t y,
                                 std::span<const std::size_t> near) const {
    for (const std::size_t k : near) {
        const Written& w = m_presentedFigures[k];
        const PixelBox& b = w.box;
        if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1)
            continue;
        if (!w.line)
            return m_values[m_presentedAt[k] + std::size_t(y - b.y0) * std::size_t(b.x1 - b.x0) +
                            std::size_t(x - b.x0)];
        // Step n lies n along the major axis; its minor offset is the carries so far.
        const LineSteps& l = w.steps;
        // The major step is 1 or -1, so multiplying by it gives the distance walked: a line going
        // left from x = 10 reaches x = 7 at step 3.
        const std::int64_t n =
            l.majorX != 0 ? std::int64_t(x - l.x) * l.majorX : std::int64_t(y - l.y) * l.majorY;
        if (n < 0 || n >= l.count)
            continue;
        // With remainder 4, inc 6 and dd 10, step 3 has (4 + 18) / 10 = 2 carries, so the line's
        // pixel there is two minor steps from its start.
        const std::int64_t carries = (l.remainder + l.inc * n) / l.dd;
        const bool on =
            l.majorX != 0 ? y == l.y + l.minorY * carries : x == l.x + l.minorX * carries;
        if (on)
            return m_values[m_presentedAt[k] + std::size_t(n)];
    }
    const Background& g = m_background;
    return x >= g.x0 && x < g.x1 && y >= g.y0 && y < g.y1 ? g.brush : g.pen;
}

void SurfaceRecord::MarkAgainstPresented(const Written& w, const Pixel* data, PixelBox& changed) {
    // The presented figures that may hold pixels of this one; past a few the
    // search costs more than the damage it saves.
    constexpr std::size_t kNear = 32;
    std::array<std::size_t, kNear> near;
    std::size_t count = 0;
    // Without kept values the list of presented figures is empty too, and a pixel that went back
    // to the background would wrongly compare as unchanged.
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
    const std::span<const std::size_t> candidates(near.data(), count);
    const int shift = m_blockShift;
    std::uint64_t* blocks = m_blocks.data();
    PixelBox box = changed;
    const auto mark = [&](std::ptrdiff_t i, std::int64_t x, std::int64_t y) {
        if (data[i] == PresentedAt(std::int32_t(x), std::int32_t(y), candidates))
            return;
        blocks[y] |= std::uint64_t(1) << (x >> shift);
        Widen(box, std::int32_t(x), std::int32_t(y), std::int32_t(x) + 1, std::int32_t(y) + 1);
    };
    if (w.line) {
        WalkLine(w.steps, m_width, mark);
    } else {
        for (std::int32_t y = w.box.y0; y < w.box.y1; ++y)
            for (std::int32_t x = w.box.x0; x < w.box.x1; ++x)
                mark(std::ptrdiff_t(y) * m_width + x, x, y);
    }
    changed = box;
}

// Keeps the figures' pixels for the next TakeDamage to compare with. When data is null or the
// figures hold too many pixels, m_kept stays false and nothing is kept.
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
    // Sized once beforehand, because out points into the vector and growing it later could move
    // the values.
    m_values.resize(total);
    Pixel* out = m_values.data();
    for (const Written& w : m_figures) {
        // Where figure k's values begin in m_values; the entries run parallel to
        // m_presentedFigures.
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

// Drops the knowledge of what was presented but keeps m_figures, which Restore still needs to undo
// them.
void SurfaceRecord::ForgetDamage() {
    m_rewritten.clear();
    m_presentedFigures.clear();
    m_presentedAt.clear();
    m_kept = false;
    m_damageWhole = true;
}

// Returns false when the whole surface counts as damaged, leaving out empty for the caller to fill
// in. True with no rectangles means that nothing changed.
bool SurfaceRecord::TakeDamage(SurfaceDamage& out, bool whole, const Pixel* data) {
    out = SurfaceDamage{};
    if (whole || m_damageWhole || data == nullptr) {
        // Without data no values are kept for the next call, which must therefore report the whole
        // surface as well.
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
    // a figure where one of them was has its presented values to compare
    // with, in order; any other finds each pixel's among them.
    const auto mark = [&](std::size_t i, const Written& w) {
        // Comparing by index works because figures are kept in drawing order; the equality test
        // sends a figure that moved or changed to the slower search.
        if (i < m_presentedFigures.size() && w == m_presentedFigures[i])
            MarkChanged(w, data, m_values.data() + m_presentedAt[i], changed);
        else
            MarkAgainstPresented(w, data, changed);
    };
    for (std::size_t i = 0; i < m_rewritten.size(); ++i)
        if (i >= m_figures.size() || !(m_rewritten[i] == m_figures[i]))
            mark(i, m_rewritten[i]);
    for (std::size_t i = 0; i < m_figures.size(); ++i)
        mark(i, m_figures[i]);
    m_rewritten.clear();
    // Has to follow the marking, since it replaces the very values the marks are compared with.
    Present(data);
    const int top = changed.y0, bottom = changed.y1;
    if (top >= bottom)
        return true;

    constexpr int kBands = 16;
    constexpr int kPerBand = SurfaceDamage::kMaxRects / kBands;
    // Rounded up so that at most kBands bands arise: 100 changed rows give (100 + 15) / 16 = 7
    // rows a band, hence 15 bands.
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
            // For the bits 1101100, b0 is 2 and rest is 11011, whose two low ones give b1 = 4.
            // Clearing the bits below 4 leaves the run [5, 7) for the next turn.
            const int b1 = b0 + (~rest == 0 ? 64 - b0 : std::countr_zero(~rest));
            runs[std::size_t(count++)] = {b0, b1};
            m &= b1 >= 64 ? 0 : ~std::uint64_t(0) << b1;
        }
        // Joins the pair with the smallest gap, the leftmost on a tie, so that little unchanged
        // area is added: [0, 2), [5, 6) and [7, 9) become [0, 2) and [5, 9).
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
            // Trims the rectangle to the rows of the band that have a mark within this run.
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
    // Leaves all marks zero for the next call. These rows suffice, because whoever sets a mark
    // also widens changed to its row.
    std::fill(m_blocks.begin() + top, m_blocks.begin() + bottom, 0);
    return true;
}

} // namespace winsys
