#include "view/winsys/surface_record.h"

#include <algorithm>
#include <array>
#include <bit>

#include "view/winsys/surface.h"

namespace winsys {

namespace {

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

void SurfaceRecord::Restore(Pixel* data) {
    for (const Written& w : m_figures)
        WriteBack(w, data);
    if (!m_damageWhole) {
        if (m_rewritten.size() + m_figures.size() > kMaxFigures)
            m_damageWhole = true;
        else
            m_rewritten.insert(m_rewritten.end(), m_figures.begin(), m_figures.end());
    }
    m_figures.clear();
}

void SurfaceRecord::MarkChanged(const Written& w, const Pixel* data, PixelBox& changed) {
    const int shift = m_blockShift;
    Pixel* presented = m_presented.data();
    if (w.line) {
        WalkLine(w.steps, m_width, [&](std::ptrdiff_t i, std::int64_t x, std::int64_t y) {
            if (data[i] == presented[i])
                return;
            presented[i] = data[i];
            m_blocks[std::size_t(y)] |= std::uint64_t(1) << (x >> shift);
            changed = {std::min(changed.x0, std::int32_t(x)), std::min(changed.y0, std::int32_t(y)),
                       std::max(changed.x1, std::int32_t(x) + 1),
                       std::max(changed.y1, std::int32_t(y) + 1)};
        });
        return;
    }
    const std::size_t n = std::size_t(w.box.x1 - w.box.x0);
    for (int y = w.box.y0; y < w.box.y1; ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(m_width) + std::size_t(w.box.x0);
        const Pixel* now = data + at;
        Pixel* then = presented + at;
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
                then[x] = now[x];
                mask |= std::uint64_t(1) << ((std::size_t(w.box.x0) + x) >> shift);
                first = std::min(first, x);
                last = x;
            }
        m_blocks[std::size_t(y)] |= mask;
        changed = {std::min(changed.x0, w.box.x0 + std::int32_t(first)), std::min(changed.y0, y),
                   std::max(changed.x1, w.box.x0 + std::int32_t(last) + 1),
                   std::max(changed.y1, y + 1)};
    }
}

bool SurfaceRecord::TakeDamage(SurfaceDamage& out, bool whole, const Pixel* data) {
    out = SurfaceDamage{};
    if (whole || m_damageWhole || data == nullptr) {
        m_damageWhole = false;
        m_rewritten.clear();
        if (data != nullptr)
            m_presented.assign(data, data + std::size_t(m_width) * std::size_t(m_height));
        else
            m_damageWhole = true;
        return false;
    }
    // As blocks of columns; in each band of the changed rows, a rectangle
    // per run of blocks, the runs nearest each other joined until a band
    // has few.
    PixelBox changed{m_width, m_height, 0, 0};
    // A frame drawn as the last one was has the same figures in the same
    // places: a pixel written back that is written again is compared once.
    for (std::size_t i = 0; i < m_rewritten.size(); ++i)
        if (i >= m_figures.size() || !(m_rewritten[i] == m_figures[i]))
            MarkChanged(m_rewritten[i], data, changed);
    for (const Written& w : m_figures)
        MarkChanged(w, data, changed);
    m_rewritten.clear();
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
