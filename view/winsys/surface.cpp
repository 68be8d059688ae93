#include "view/winsys/surface.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "view/winsys/device_scale.h"

namespace winsys {

namespace {

using i64 = std::int64_t;
// Products of two 32-bit deltas and a doubled 33-bit one need more than 64 bits.
__extension__ typedef __int128 i128;

i128 FloorDiv(i128 a, i128 b) {
    i128 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

i128 CeilDiv(i128 a, i128 b) {
    i128 q = a / b;
    if (a % b != 0 && ((a < 0) == (b < 0)))
        ++q;
    return q;
}

} // namespace

// A figure's access to the pixels: writes through it do not drop the
// surface's record, and Mark adds them to it.
class SurfaceDrawing {
public:
    explicit SurfaceDrawing(Surface& s)
        : m_s(s), m_data(s.pixels.m_data), m_width(s.width), m_height(s.height) {
        if (s.m_recording && !Holds(s))
            s.m_recording = false;
        m_rows = s.m_recording ? s.m_rows.data() : nullptr;
        m_shift = s.m_blockShift;
    }

    Surface& Target() { return m_s; }
    i64 Width() const { return m_width; }
    i64 Height() const { return m_height; }
    Pixel* Data() { return m_data; }
    Pixel* Row(i64 y) { return m_data + y * m_width; }

    // Columns [x0, x1) of rows [y0, y1), all inside the surface and non-empty.
    void Mark(i64 x0, i64 y0, i64 x1, i64 y1) {
        if (m_rows == nullptr)
            return;
        const std::uint64_t mask = Blocks(x0 >> m_shift, (x1 - 1) >> m_shift);
        for (i64 y = y0; y < y1; ++y)
            m_rows[y] |= mask;
        Extend(y0, y1);
    }
    // One pixel; the caller extends the rows it marked.
    void MarkPixel(i64 x, i64 y) {
        if (m_rows != nullptr)
            m_rows[y] |= std::uint64_t(1) << (x >> m_shift);
    }
    void Extend(i64 y0, i64 y1) {
        if (m_rows == nullptr)
            return;
        if (m_s.m_rowsTop >= m_s.m_rowsBottom) {
            m_s.m_rowsTop = int(y0);
            m_s.m_rowsBottom = int(y1);
        } else {
            m_s.m_rowsTop = std::min(m_s.m_rowsTop, int(y0));
            m_s.m_rowsBottom = std::max(m_s.m_rowsBottom, int(y1));
        }
    }

    // Blocks b0..b1 inclusive, b0 <= b1 < 64.
    static std::uint64_t Blocks(i64 b0, i64 b1) {
        return (~std::uint64_t(0) << b0) & (~std::uint64_t(0) >> (63 - b1));
    }

    // True when the record describes these pixels.
    static bool Holds(const Surface& s) {
        return s.m_recording && s.pixels.Accounted() && s.width == s.m_recordWidth &&
               s.height == s.m_recordHeight &&
               s.pixels.size() == std::size_t(s.width) * std::size_t(s.height);
    }

    // A rectangle figure covering the whole surface with pen and brush: the
    // blocks written since the same one was drawn get its values back, or,
    // when the record does not hold or the figure differs, it is drawn whole
    // and becomes the record. False when it is not such a figure.
    bool DrawBackground(i64 l, i64 t, i64 r, i64 b, i64 il, i64 it, i64 ir, i64 ib, Pixel pen,
                        Pixel brush);

    static void Drop(Surface& s) { s.m_recording = false; }

private:
    void FillBackground(i64 y, i64 x0, i64 x1);

    Surface& m_s;
    Pixel* m_data;
    i64 m_width;
    i64 m_height;
    std::uint64_t* m_rows = nullptr;
    int m_shift = 0;
};

namespace {

// Clips [left, right) x [top, bottom) to the surface and records it as drawn;
// false when nothing of it is left.
bool ClipAndMark(SurfaceDrawing& d, i64& left, i64& top, i64& right, i64& bottom) {
    left = std::max<i64>(left, 0);
    top = std::max<i64>(top, 0);
    right = std::min<i64>(right, d.Width());
    bottom = std::min<i64>(bottom, d.Height());
    if (left >= right || top >= bottom)
        return false;
    d.Mark(left, top, right, bottom);
    return true;
}

// Fills x in [left, right) and y in [top, bottom); the bounds are 64-bit so
// that callers may add or subtract one at the 32-bit limits.
void Fill(SurfaceDrawing& d, i64 left, i64 top, i64 right, i64 bottom, Pixel color) {
    if (!ClipAndMark(d, left, top, right, bottom))
        return;
    const auto count = std::size_t(right - left);
    for (i64 y = top; y < bottom; ++y)
        std::fill_n(d.Row(y) + left, count, color);
}

// Source over destination with coverage a in 0..255, rounded to nearest per
// channel. The result's alpha is that of "over", so an opaque surface stays opaque.
inline Pixel Blend(Pixel dst, Pixel src, unsigned a) {
    const unsigned ia = 255 - a;
    const auto channel = [&](unsigned shift) {
        const unsigned d = (dst >> shift) & 0xFFu;
        const unsigned c = (src >> shift) & 0xFFu;
        return ((d * ia + c * a + 127) / 255) << shift;
    };
    const unsigned alpha = a + ((dst >> 24) * ia + 127) / 255;
    return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

inline void BlendInto(Pixel& dst, Pixel src, unsigned a) {
    if (a == 255)
        dst = 0xFF000000u | (src & 0x00FFFFFFu);
    else if (a != 0)
        dst = Blend(dst, src, a);
}

} // namespace

void Surface::Resize(int w, int h, Pixel fill) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(std::size_t(width) * std::size_t(height), fill);
    m_recording = false;
    m_damageWhole = true;
}

void Surface::ResizeLogical(int w, int h, double s, Pixel fill) {
    scale = ClampScale(s);
    Resize(int(DeviceOf(std::max(w, 0), scale)), int(DeviceOf(std::max(h, 0), scale)), fill);
}

SurfaceDamage Surface::TakeDamage() {
    SurfaceDamage out;
    const bool holds = SurfaceDrawing::Holds(*this);
    if (!holds || m_damageWhole) {
        out.whole = true;
        if (width > 0 && height > 0)
            out.rects[out.count++] = {0, 0, width, height};
        m_damageWhole = false;
        if (holds)
            std::fill(m_damage.begin() + m_damageTop, m_damage.begin() + m_damageBottom, 0);
        m_damageTop = m_damageBottom = 0;
        return out;
    }
    // What may differ: the blocks rewritten since the last call and those
    // written over the background now. In each band of rows, a rectangle per
    // run of blocks, the runs nearest each other joined until a band has few.
    constexpr int kBands = 16;
    constexpr int kPerBand = SurfaceDamage::kMaxRects / kBands;
    const auto at = [&](int y) {
        const bool rows = y >= m_rowsTop && y < m_rowsBottom;
        const bool damage = y >= m_damageTop && y < m_damageBottom;
        return (rows ? m_rows[std::size_t(y)] : 0) | (damage ? m_damage[std::size_t(y)] : 0);
    };
    int top = m_damageTop < m_damageBottom ? m_damageTop : m_rowsTop;
    int bottom = m_damageTop < m_damageBottom ? m_damageBottom : m_rowsBottom;
    if (m_rowsTop < m_rowsBottom) {
        top = std::min(top, m_rowsTop);
        bottom = std::max(bottom, m_rowsBottom);
    }
    const int bandHeight = (height + kBands - 1) / kBands;
    for (int band = top / bandHeight * bandHeight; band < bottom; band += bandHeight) {
        const int end = std::min(bottom, band + bandHeight);
        std::uint64_t any = 0;
        for (int y = std::max(band, top); y < end; ++y)
            any |= at(y);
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
            const std::uint64_t mask = SurfaceDrawing::Blocks(run.b0, run.b1 - 1);
            int first = end, last = band;
            for (int y = std::max(band, top); y < end; ++y)
                if ((at(y) & mask) != 0) {
                    first = std::min(first, y);
                    last = y + 1;
                }
            out.rects[std::size_t(out.count++)] = {run.b0 << m_blockShift, first,
                                                   std::min(run.b1 << m_blockShift, width), last};
        }
    }
    std::fill(m_damage.begin() + m_damageTop, m_damage.begin() + m_damageBottom, 0);
    m_damageTop = m_damageBottom = 0;
    return out;
}

const Glyph& Font::GlyphFor(char16_t ch) const {
    static const Glyph kNone;
    if (glyphs.empty())
        return kNone;
    const std::size_t index =
        ch >= kFirst && ch <= kLast ? std::size_t(ch - kFirst) : std::size_t(kLast - kFirst + 1);
    return index < glyphs.size() ? glyphs[index] : glyphs.back();
}

int Font::TextWidth(std::u16string_view text) const {
    int w = 0;
    for (char16_t ch : text)
        w += GlyphFor(ch).advance;
    return w;
}

namespace {

void DrawRectangleWhole(SurfaceDrawing& d, i64 l, i64 t, i64 rt, i64 b, double scale,
                        const Pixel* pen, const Pixel* brush) {
    const auto D = [scale](i64 v) { return DeviceOf(v, scale); };
    if (!pen) {
        if (brush)
            Fill(d, D(l), D(t), D(rt), D(b), *brush);
        return;
    }
    if (brush)
        Fill(d, D(l + 1), D(t + 1), D(rt - 1), D(b - 1), *brush);
    Fill(d, D(l), D(t), D(rt), D(t + 1), *pen);
    if (b - t > 1)
        Fill(d, D(l), D(b - 1), D(rt), D(b), *pen);
    Fill(d, D(l), D(t + 1), D(l + 1), D(b - 1), *pen);
    if (rt - l > 1)
        Fill(d, D(rt - 1), D(t + 1), D(rt), D(b - 1), *pen);
}

} // namespace

void SurfaceDrawing::FillBackground(i64 y, i64 x0, i64 x1) {
    const Surface::Background& g = m_s.m_background;
    Pixel* row = Row(y);
    if (y < g.y0 || y >= g.y1) {
        std::fill(row + x0, row + x1, g.pen);
        return;
    }
    const i64 a = std::clamp<i64>(g.x0, x0, x1);
    const i64 b = std::clamp<i64>(g.x1, a, x1);
    std::fill(row + x0, row + a, g.pen);
    std::fill(row + a, row + b, g.brush);
    std::fill(row + b, row + x1, g.pen);
}

bool SurfaceDrawing::DrawBackground(i64 l, i64 t, i64 r, i64 b, i64 il, i64 it, i64 ir, i64 ib,
                                    Pixel pen, Pixel brush) {
    if (l > 0 || t > 0 || r < m_width || b < m_height || m_width <= 0 || m_height <= 0)
        return false;
    // The same picture has one description: the inside clipped, and empty
    // or whole when the pen is the brush.
    Surface::Background g;
    g.x0 = int(std::clamp<i64>(il, 0, m_width));
    g.y0 = int(std::clamp<i64>(it, 0, m_height));
    g.x1 = int(std::clamp<i64>(ir, g.x0, m_width));
    g.y1 = int(std::clamp<i64>(ib, g.y0, m_height));
    if (g.x0 == g.x1 || g.y0 == g.y1 || pen == brush) {
        g = Surface::Background{};
        brush = pen;
    }
    g.pen = pen;
    g.brush = brush;

    Surface& s = m_s;
    if (m_rows != nullptr && g == s.m_background) {
        if (s.m_rowsTop < s.m_rowsBottom) {
            if (s.m_damageTop >= s.m_damageBottom) {
                s.m_damageTop = s.m_rowsTop;
                s.m_damageBottom = s.m_rowsBottom;
            } else {
                s.m_damageTop = std::min(s.m_damageTop, s.m_rowsTop);
                s.m_damageBottom = std::max(s.m_damageBottom, s.m_rowsBottom);
            }
        }
        for (i64 y = s.m_rowsTop; y < s.m_rowsBottom; ++y) {
            std::uint64_t m = m_rows[y];
            if (m == 0)
                continue;
            s.m_damage[std::size_t(y)] |= m;
            m_rows[y] = 0;
            while (m != 0) {
                const int b0 = std::countr_zero(m);
                const std::uint64_t run = m >> b0;
                const int b1 = b0 + (~run == 0 ? 64 - b0 : std::countr_zero(~run));
                FillBackground(y, i64(b0) << m_shift, std::min(i64(b1) << m_shift, m_width));
                m &= b1 >= 64 ? 0 : ~std::uint64_t(0) << b1;
            }
        }
        s.m_rowsTop = s.m_rowsBottom = 0;
        return true;
    }

    s.m_background = g;
    for (i64 y = 0; y < m_height; ++y)
        FillBackground(y, 0, m_width);
    s.m_recording = true;
    s.pixels.m_accounted = true;
    s.m_recordWidth = s.width;
    s.m_recordHeight = s.height;
    int shift = 0;
    while (((i64(s.width) - 1) >> shift) >= 64)
        ++shift;
    s.m_blockShift = m_shift = shift;
    s.m_rows.assign(std::size_t(s.height), 0);
    s.m_damage.assign(std::size_t(s.height), 0);
    s.m_rowsTop = s.m_rowsBottom = 0;
    s.m_damageTop = s.m_damageBottom = 0;
    s.m_damageWhole = true;
    m_rows = s.m_rows.data();
    return true;
}

void DrawRectangle(Surface& s, const CRect& r, const Pixel* pen, const Pixel* brush) {
    const i64 l = r.left, t = r.top, rt = r.right, b = r.bottom;
    if (rt <= l || b <= t)
        return;
    const double scale = s.scale;
    const auto D = [scale](i64 v) { return DeviceOf(v, scale); };
    SurfaceDrawing d(s);
    if (brush != nullptr) {
        const bool inside = pen != nullptr;
        if (d.DrawBackground(D(l), D(t), D(rt), D(b), D(l + inside), D(t + inside), D(rt - inside),
                             D(b - inside), pen ? *pen : *brush, *brush))
            return;
    }
    DrawRectangleWhole(d, l, t, rt, b, scale, pen, brush);
}

namespace {

// Inverts the pixels of [left, right) x [top, bottom) whose x + y is even.
void InvertDotted(SurfaceDrawing& d, i64 left, i64 top, i64 right, i64 bottom) {
    if (!ClipAndMark(d, left, top, right, bottom))
        return;
    for (i64 y = top; y < bottom; ++y) {
        Pixel* row = d.Row(y);
        for (i64 x = left + ((left + y) & 1); x < right; x += 2)
            row[x] ^= 0x00FFFFFFu;
    }
}

} // namespace

void DrawFocusRectangle(Surface& s, const CRect& r) {
    const i64 l = r.left, t = r.top, rt = r.right, b = r.bottom;
    if (rt <= l || b <= t)
        return;
    const double scale = s.scale;
    const auto D = [scale](i64 v) { return DeviceOf(v, scale); };
    SurfaceDrawing d(s);
    // Four disjoint bands, so each pixel of the outline is inverted once, or
    // the inversion would undo itself.
    InvertDotted(d, D(l), D(t), D(rt), D(t + 1));
    if (b - 1 > t)
        InvertDotted(d, D(l), D(b - 1), D(rt), D(b));
    InvertDotted(d, D(l), D(t + 1), D(l + 1), D(b - 1));
    if (rt - 1 > l)
        InvertDotted(d, D(rt - 1), D(t + 1), D(rt), D(b - 1));
}

namespace {

// Step i of a line lights major coordinate m0 + i * sign and minor coordinate
// n0 + floor((2 * dn * i + a - 1) / (2 * a)), a being the major length: the
// exact position rounded to nearest, halfway cases to the smaller coordinate.
// Clipping solves that formula for the first and last visible step, so only
// visible steps are walked and they light what the whole line would. The end
// points are device pixels, within 16 times the 32-bit range.
void DrawThinLine(SurfaceDrawing& d, i64 x0, i64 y0, i64 x1, i64 y1, Pixel color) {
    const i64 dx = x1 - x0;
    const i64 dy = y1 - y0;
    if ((dx == 0 && dy == 0) || d.Width() <= 0 || d.Height() <= 0)
        return;
    const i64 adx = dx < 0 ? -dx : dx;
    const i64 ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const i64 m0 = xMajor ? x0 : y0;
    const i64 n0 = xMajor ? y0 : x0;
    const i64 dm = xMajor ? dx : dy;
    const i64 dn = xMajor ? dy : dx;
    const i64 mExtent = xMajor ? d.Width() : d.Height();
    const i64 nExtent = xMajor ? d.Height() : d.Width();
    const std::ptrdiff_t mStride = xMajor ? 1 : d.Width();
    const std::ptrdiff_t nStride = xMajor ? d.Width() : 1;

    const i64 a = dm < 0 ? -dm : dm;
    const i64 dd = 2 * a;
    i128 lo = 0;
    i128 hi = a - 1;
    if (dm > 0) {
        lo = std::max<i128>(lo, -m0);
        hi = std::min<i128>(hi, mExtent - 1 - m0);
    } else {
        lo = std::max<i128>(lo, m0 - (mExtent - 1));
        hi = std::min<i128>(hi, m0);
    }
    if (lo > hi)
        return;
    if (dn == 0) {
        if (n0 < 0 || n0 >= nExtent)
            return;
    } else {
        // Minor >= 0 when 2 * dn * i >= below; minor < extent when 2 * dn * i <= above.
        const i128 below = -i128(n0) * dd - a + 1;
        const i128 above = i128(nExtent - n0) * dd - a;
        const i128 twoDn = i128(2) * dn;
        if (dn > 0) {
            lo = std::max(lo, CeilDiv(below, twoDn));
            hi = std::min(hi, FloorDiv(above, twoDn));
        } else {
            lo = std::max(lo, CeilDiv(above, twoDn));
            hi = std::min(hi, FloorDiv(below, twoDn));
        }
        if (lo > hi)
            return;
    }

    const i128 num = i128(2) * dn * lo + a - 1;
    const i128 q = FloorDiv(num, dd);
    i64 r = i64(num - q * dd); // in [0, dd)
    const i64 m = m0 + (dm > 0 ? i64(lo) : -i64(lo));
    const i64 n = n0 + i64(q);
    i64 x = xMajor ? m : n;
    i64 y = xMajor ? n : m;
    const i64 yFirst = y;
    Pixel* p = d.Row(y) + x;
    const std::ptrdiff_t majorStep = dm > 0 ? mStride : -mStride;
    const std::ptrdiff_t minorStep = dn < 0 ? -nStride : nStride;
    // The same steps in x and y, for the record.
    const i64 majorX = xMajor ? (dm > 0 ? 1 : -1) : 0;
    const i64 majorY = xMajor ? 0 : (dm > 0 ? 1 : -1);
    const i64 minorX = xMajor ? 0 : (dn < 0 ? -1 : 1);
    const i64 minorY = xMajor ? (dn < 0 ? -1 : 1) : 0;
    const i64 inc = 2 * (dn < 0 ? -dn : dn);
    // A falling minor coordinate runs the remainder mirrored, so both
    // directions share one carry test.
    if (dn < 0)
        r = dd - 1 - r;
    for (i64 count = i64(hi - lo) + 1;;) {
        *p = color;
        d.MarkPixel(x, y);
        if (--count == 0)
            break;
        p += majorStep;
        x += majorX;
        y += majorY;
        r += inc;
        if (r >= dd) {
            r -= dd;
            p += minorStep;
            x += minorX;
            y += minorY;
        }
    }
    d.Extend(std::min(yFirst, y), std::max(yFirst, y) + 1);
}

} // namespace

void DrawLine(Surface& s, LONG x0, LONG y0, LONG x1, LONG y1, Pixel color) {
    const double scale = s.scale;
    const i64 dx0 = DeviceOf(x0, scale), dy0 = DeviceOf(y0, scale);
    const i64 dx1 = DeviceOf(x1, scale), dy1 = DeviceOf(y1, scale);
    const int w = PenWidthAt(scale);
    SurfaceDrawing d(s);
    if (w == 1) {
        DrawThinLine(d, dx0, dy0, dx1, dy1, color);
        return;
    }
    // The same line shifted across its minor axis lights each step's pixel
    // shifted, and clips as the thin one does.
    const bool xMajor = std::abs(dx1 - dx0) >= std::abs(dy1 - dy0);
    for (i64 k = -(w - 1) / 2; k <= w / 2; ++k) {
        if (xMajor)
            DrawThinLine(d, dx0, dy0 + k, dx1, dy1 + k, color);
        else
            DrawThinLine(d, dx0 + k, dy0, dx1 + k, dy1, color);
    }
}

void DrawText(Surface& s, const Font& font, LONG x, LONG y, std::u16string_view text, Pixel color,
              bool opaque, Pixel background) {
    const i64 cellX = DeviceOf(x, s.scale);
    const i64 cellY = DeviceOf(y, s.scale);
    SurfaceDrawing d(s);
    if (opaque)
        Fill(d, cellX, cellY, cellX + font.TextWidth(text), cellY + font.height, background);
    i64 penX = cellX;
    for (char16_t ch : text) {
        const Glyph& g = font.GlyphFor(ch);
        const i64 gx = penX + g.left;
        const i64 gy = cellY + g.top;
        penX += g.advance;
        if (g.width <= 0 || g.height <= 0 ||
            std::size_t(g.offset) + std::size_t(g.width) * std::size_t(g.height) >
                font.coverage.size())
            continue;
        const i64 c0 = std::max<i64>(0, -gx);
        const i64 c1 = std::min<i64>(g.width, s.width - gx);
        const i64 r0 = std::max<i64>(0, -gy);
        const i64 r1 = std::min<i64>(g.height, s.height - gy);
        if (c0 >= c1 || r0 >= r1)
            continue;
        d.Mark(gx + c0, gy + r0, gx + c1, gy + r1);
        for (i64 row = r0; row < r1; ++row) {
            const std::uint8_t* cov = font.coverage.data() + g.offset + row * g.width + c0;
            Pixel* dst = d.Row(gy + row) + (gx + c0);
            for (i64 col = 0; col < c1 - c0; ++col)
                BlendInto(dst[col], color, cov[col]);
        }
    }
}

void DrawBitmap(Surface& s, LONG logicalX, LONG logicalY, const Bitmap& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < std::size_t(image.width) * std::size_t(image.height))
        return;
    const i64 x = DeviceOf(logicalX, s.scale);
    const i64 y = DeviceOf(logicalY, s.scale);
    const i64 c0 = std::max<i64>(0, -x);
    const i64 c1 = std::min<i64>(image.width, i64(s.width) - x);
    const i64 r0 = std::max<i64>(0, -y);
    const i64 r1 = std::min<i64>(image.height, i64(s.height) - y);
    if (c0 >= c1 || r0 >= r1)
        return;
    SurfaceDrawing d(s);
    d.Mark(x + c0, y + r0, x + c1, y + r1);
    for (i64 row = r0; row < r1; ++row) {
        const Pixel* src = image.pixels.data() + row * image.width + c0;
        Pixel* dst = d.Row(y + row) + (x + c0);
        for (i64 col = 0; col < c1 - c0; ++col)
            BlendInto(dst[col], src[col], src[col] >> 24);
    }
}

} // namespace winsys
