// SPDX-License-Identifier: MIT
#include "view/winsys/raster/surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "view/winsys/raster/blend.h"
#include "view/winsys/raster/device_scale.h"

namespace winsys {

namespace {

using i64 = std::int64_t;
// Products of two 32-bit deltas and a doubled 33-bit one need more than 64 bits.
__extension__ typedef __int128 i128;

// The quotient of a / b, whether a remainder is left, and whether the two
// signs differ: in 64 bits where both fit, since the 128-bit division is a
// library call. b is never 0 or -1.
struct Quotient {
    i128 q;
    bool inexact;
    bool signsDiffer;
};

template <typename Int>
Quotient DivideAs(i128 a, i128 b) {
    const Int n = Int(a), d = Int(b);
    const Int q = n / d;
    return {q, n - q * d != 0, (n < 0) != (d < 0)};
}

Quotient Divide(i128 a, i128 b) {
    const auto fits = [](i128 v) { return v == i128(i64(v)); };
    return fits(a) && fits(b) ? DivideAs<i64>(a, b) : DivideAs<i128>(a, b);
}

i128 FloorDiv(i128 a, i128 b) {
    const Quotient d = Divide(a, b);
    return d.inexact && d.signsDiffer ? d.q - 1 : d.q;
}

i128 CeilDiv(i128 a, i128 b) {
    const Quotient d = Divide(a, b);
    return d.inexact && !d.signsDiffer ? d.q + 1 : d.q;
}

// DeviceOf at one scale, for a figure's coordinates. A scale of m / 2^n, as
// 1, 1.25, 1.5 and 2 are, rounds m * x / 2^n by a shift: the exact product
// that DeviceOf rounds, without the cost of its long double floor.
class ToDevice {
public:
    explicit ToDevice(double scale) : m_scale(scale) {
        if (!(scale >= kMinScale && scale <= kMaxScale))
            return;
        for (int n = 0; n <= 8; ++n) {
            const double m = scale * double(1 << n); // exact: a power of two
            if (m == std::floor(m)) {
                m_factor = i64(m);
                m_shift = n;
                break;
            }
        }
    }
    i64 operator()(i64 logical) const {
        constexpr i64 kExact = i64(1) << 48; // m * x stays within 61 bits
        if (m_factor == 0 || logical <= -kExact || logical >= kExact)
            return DeviceOf(logical, m_scale);
        const i64 half = m_shift > 0 ? i64(1) << (m_shift - 1) : 0;
        return (m_factor * logical + half) >> m_shift;
    }

private:
    double m_scale;
    i64 m_factor = 0; // 0 when the scale is no such fraction
    int m_shift = 0;
};

} // namespace

// A figure's access to the pixels: writes through it do not drop the
// surface's record, and Mark and MarkLine add them to it.
class SurfaceDrawing {
public:
    explicit SurfaceDrawing(Surface& s)
        : m_s(s), m_data(s.pixels.m_data), m_width(s.width), m_height(s.height) {
        if (s.m_record.On() && !Holds(s))
            s.m_record.Stop();
    }

    i64 Width() const { return m_width; }
    i64 Height() const { return m_height; }
    Pixel* Data() { return m_data; }
    Pixel* Row(i64 y) { return m_data + y * m_width; }

    // Columns [x0, x1) of rows [y0, y1), all inside the surface and non-empty,
    // marked before the figure writes them with `paint` (a text's characters
    // in `run`).
    void Mark(i64 x0, i64 y0, i64 x1, i64 y1, const Paint& paint, std::u16string_view run = {}) {
        if (m_s.m_record.On())
            m_s.m_record.Add({{int(x0), int(y0), int(x1), int(y1)}, {}, paint, 0}, run);
    }
    // A thin line's steps, `box` their bounds, before it writes them.
    void MarkLine(const PixelBox& box, const LineSteps& steps, Pixel color) {
        if (m_s.m_record.On())
            m_s.m_record.Add({box, steps, {Paint::Kind::Line, color}, 0});
    }

    // True when the record describes these pixels.
    static bool Holds(const Surface& s) {
        return s.m_record.On() && s.pixels.Accounted() && s.width == s.m_record.Width() &&
               s.height == s.m_record.Height() &&
               s.pixels.size() == std::size_t(s.width) * std::size_t(s.height);
    }

    // A rectangle figure covering the whole surface with pen and brush: the
    // pixels written since the same one was drawn get its values back, or,
    // when the record does not hold or the figure differs, it is drawn whole
    // and becomes the record. False when it is not such a figure.
    bool DrawBackground(i64 l, i64 t, i64 r, i64 b, i64 il, i64 it, i64 ir, i64 ib, Pixel pen,
                        Pixel brush);

private:
    Surface& m_s;
    Pixel* m_data;
    i64 m_width;
    i64 m_height;
};

namespace {

// Clips [left, right) x [top, bottom) to the surface; false when nothing of
// it is left.
bool Clip(const SurfaceDrawing& d, i64& left, i64& top, i64& right, i64& bottom) {
    left = std::max<i64>(left, 0);
    top = std::max<i64>(top, 0);
    right = std::min<i64>(right, d.Width());
    bottom = std::min<i64>(bottom, d.Height());
    return left < right && top < bottom;
}

// Clips as Clip does and records what is left as drawn with `paint`.
bool ClipAndMark(SurfaceDrawing& d, i64& left, i64& top, i64& right, i64& bottom,
                 const Paint& paint) {
    if (!Clip(d, left, top, right, bottom))
        return false;
    d.Mark(left, top, right, bottom, paint);
    return true;
}

// Fills x in [left, right) and y in [top, bottom); the bounds are 64-bit so
// that callers may add or subtract one at the 32-bit limits. Unmarked: the
// caller records the fill.
void FillUnmarked(SurfaceDrawing& d, i64 left, i64 top, i64 right, i64 bottom, Pixel color) {
    if (Clip(d, left, top, right, bottom))
        FillBox(d.Data(), d.Width(), {int(left), int(top), int(right), int(bottom)}, color);
}

void Fill(SurfaceDrawing& d, i64 left, i64 top, i64 right, i64 bottom, Pixel color) {
    if (ClipAndMark(d, left, top, right, bottom, {Paint::Kind::Fill, color}))
        FillUnmarked(d, left, top, right, bottom, color);
}

} // namespace

void Surface::Resize(int w, int h, Pixel fill) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(std::size_t(width) * std::size_t(height), fill);
    m_record.Stop();
    m_damageWhole = true;
}

void Surface::ResizeLogical(int w, int h, double s, Pixel fill) {
    scale = ClampScale(s);
    Resize(int(DeviceOf(std::max(w, 0), scale)), int(DeviceOf(std::max(h, 0), scale)), fill);
}

SurfaceDamage Surface::TakeDamage() {
    SurfaceDamage out;
    const bool holds = SurfaceDrawing::Holds(*this);
    const bool asked = m_damageWhole || !holds;
    m_damageWhole = false;
    if (m_record.TakeDamage(out, asked, holds))
        return out;
    out.whole = true;
    if (width > 0 && height > 0)
        out.rects[out.count++] = {0, 0, width, height};
    return out;
}

const Glyph& Font::GlyphFor(char16_t ch) const {
    static const Glyph kNone;
    if (glyphs.empty())
        return kNone;
    const std::size_t last = std::size_t(kLast - kFirst);
    const std::size_t index = std::min(
        ch >= kFirst && ch <= kLast ? std::size_t(ch - kFirst) : last + 1, glyphs.size() - 1);
    if (render && index < rendered.size() && !rendered[index]) {
        rendered[index] = true;
        glyphs[index] = render(index <= last ? char16_t(kFirst + index) : u'?', coverage);
    }
    return glyphs[index];
}

int Font::TextWidth(std::u16string_view text) const {
    int w = 0;
    for (char16_t ch : text)
        w += GlyphFor(ch).advance;
    return w;
}

namespace {

// A rectangle's outline in device pixels: its box, D(left) to D(right) and
// D(top) to D(bottom), and the inside the outline leaves, the pen's width in
// from each side (empty where the sides meet). The left and top outlines
// start at the first device pixel of their logical pixels and the right and
// bottom ones end at the last, so the outline is equally thick on every side
// at every scale, and the box is the span of the rectangle's logical pixels.
struct Outline {
    i64 x0, y0, x1, y1; // the box
    i64 i0, j0, i1, j1; // the inside
};

Outline OutlineOf(i64 l, i64 t, i64 rt, i64 b, const ToDevice& D, i64 pen) {
    Outline o{D(l), D(t), D(rt), D(b), 0, 0, 0, 0};
    o.i0 = std::min(o.x0 + pen, o.x1);
    o.i1 = std::max(o.x1 - pen, o.i0);
    o.j0 = std::min(o.y0 + pen, o.y1);
    o.j1 = std::max(o.y1 - pen, o.j0);
    return o;
}

// Calls band(x0, y0, x1, y1) for the outline's four sides, which do not
// overlap: the top and bottom ones across the whole box, the left and right
// ones between them. Empty sides are left out.
template <typename Band>
void ForEachSide(const Outline& o, Band&& band) {
    const auto side = [&](i64 x0, i64 y0, i64 x1, i64 y1) {
        if (x0 < x1 && y0 < y1)
            band(x0, y0, x1, y1);
    };
    side(o.x0, o.y0, o.x1, o.j0);
    side(o.x0, o.j1, o.x1, o.y1);
    side(o.x0, o.j0, o.i0, o.j1);
    side(o.i1, o.j0, o.x1, o.j1);
}

void DrawRectangleWhole(SurfaceDrawing& d, i64 l, i64 t, i64 rt, i64 b, const ToDevice& D,
                        i64 penWidth, const Pixel* pen, const Pixel* brush) {
    if (!pen) {
        if (brush)
            Fill(d, D(l), D(t), D(rt), D(b), *brush);
        return;
    }
    const Outline o = OutlineOf(l, t, rt, b, D, penWidth);
    // Outline and inside cover the whole rectangle, one record for both; an
    // outline alone records its four sides.
    if (brush) {
        i64 x0 = o.x0, y0 = o.y0, x1 = o.x1, y1 = o.y1;
        if (!Clip(d, x0, y0, x1, y1))
            return;
        // Its pixels: the brush's inside the outline's, the pen's around it.
        Paint paint{Paint::Kind::Framed, *pen, *brush};
        const i64 i0 = std::clamp(o.i0, x0, x1), i1 = std::clamp(o.i1, i0, x1);
        const i64 j0 = std::clamp(o.j0, y0, y1), j1 = std::clamp(o.j1, j0, y1);
        if (i0 < i1 && j0 < j1)
            paint.inner = {int(i0), int(j0), int(i1), int(j1)};
        d.Mark(x0, y0, x1, y1, paint);
        FillUnmarked(d, o.i0, o.j0, o.i1, o.j1, *brush);
    }
    const auto side = brush ? FillUnmarked : Fill;
    ForEachSide(o, [&](i64 x0, i64 y0, i64 x1, i64 y1) { side(d, x0, y0, x1, y1, *pen); });
}

} // namespace

bool SurfaceDrawing::DrawBackground(i64 l, i64 t, i64 r, i64 b, i64 il, i64 it, i64 ir, i64 ib,
                                    Pixel pen, Pixel brush) {
    if (l > 0 || t > 0 || r < m_width || b < m_height || m_width <= 0 || m_height <= 0)
        return false;
    // The same picture has one description: the inside clipped, and empty
    // or whole when the pen is the brush.
    SurfaceRecord::Background g;
    g.x0 = int(std::clamp<i64>(il, 0, m_width));
    g.y0 = int(std::clamp<i64>(it, 0, m_height));
    g.x1 = int(std::clamp<i64>(ir, g.x0, m_width));
    g.y1 = int(std::clamp<i64>(ib, g.y0, m_height));
    if (g.x0 == g.x1 || g.y0 == g.y1 || pen == brush) {
        g = SurfaceRecord::Background{};
        brush = pen;
    }
    g.pen = pen;
    g.brush = brush;

    SurfaceRecord& record = m_s.m_record;
    if (record.On() && g == record.Drawn()) {
        record.Restore(m_data);
        return true;
    }
    record.Start(g, m_s.width, m_s.height);
    for (i64 y = 0; y < m_height; ++y)
        record.FillRow(Row(y), int(y), 0, m_width);
    m_s.pixels.m_accounted = true;
    return true;
}

void DrawRectangle(Surface& s, const CRect& r, const Pixel* pen, const Pixel* brush) {
    const i64 l = r.left, t = r.top, rt = r.right, b = r.bottom;
    if (rt <= l || b <= t)
        return;
    const ToDevice D(s.scale);
    const i64 penWidth = PenWidthAt(s.scale);
    SurfaceDrawing d(s);
    if (brush != nullptr) {
        const Outline o = OutlineOf(l, t, rt, b, D, pen ? penWidth : 0);
        if (d.DrawBackground(o.x0, o.y0, o.x1, o.y1, o.i0, o.j0, o.i1, o.j1, pen ? *pen : *brush,
                             *brush))
            return;
    }
    DrawRectangleWhole(d, l, t, rt, b, D, penWidth, pen, brush);
}

namespace {

// Inverts the pixels of [left, right) x [top, bottom) whose x + y is even.
void InvertDotted(SurfaceDrawing& d, i64 left, i64 top, i64 right, i64 bottom) {
    if (!ClipAndMark(d, left, top, right, bottom, {Paint::Kind::Invert}))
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
    const ToDevice D(s.scale);
    SurfaceDrawing d(s);
    // On the rectangle outline's pixels, in its four disjoint sides, so each
    // pixel is inverted once, or the inversion would undo itself.
    ForEachSide(OutlineOf(l, t, rt, b, D, PenWidthAt(s.scale)),
                [&](i64 x0, i64 y0, i64 x1, i64 y1) { InvertDotted(d, x0, y0, x1, y1); });
}

namespace {

// Step i of a line lights major coordinate m0 + i * sign and minor coordinate
// n0 + floor((2 * dn * i + a - 1) / (2 * a)), a being the major length: the
// exact position rounded to nearest, halfway cases to the smaller coordinate.
// Clipping solves that formula for the first and last visible step, so only
// visible steps are walked and they light what the whole line would. The end
// points are device pixels, within 16 times the 32-bit range.
//
// With a pen of w pixels each step lights the w x w square right of and
// below it, so the steps are clipped to the surface grown by w - 1 to the
// left and above, where their squares still reach into it, and each square
// to the surface as it is written.
void DrawLineSteps(SurfaceDrawing& d, i64 x0, i64 y0, i64 x1, i64 y1, i64 w, Pixel color) {
    const i64 dx = x1 - x0;
    const i64 dy = y1 - y0;
    if ((dx == 0 && dy == 0) || d.Width() <= 0 || d.Height() <= 0)
        return;
    // Clipped where the grown surface is the surface, then moved back.
    const i64 reach = w - 1;
    x0 += reach;
    y0 += reach;
    x1 += reach;
    y1 += reach;
    const i64 adx = dx < 0 ? -dx : dx;
    const i64 ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const i64 m0 = xMajor ? x0 : y0;
    const i64 n0 = xMajor ? y0 : x0;
    const i64 dm = xMajor ? dx : dy;
    const i64 dn = xMajor ? dy : dx;
    const i64 mExtent = (xMajor ? d.Width() : d.Height()) + reach;
    const i64 nExtent = (xMajor ? d.Height() : d.Width()) + reach;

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
    const i64 m = m0 + (dm > 0 ? i64(lo) : -i64(lo));
    const i64 n = n0 + i64(q);
    LineSteps steps;
    steps.x = std::int32_t(xMajor ? m : n);
    steps.y = std::int32_t(xMajor ? n : m);
    steps.count = std::int32_t(hi - lo) + 1;
    const std::int8_t major = dm > 0 ? 1 : -1;
    const std::int8_t minor = dn < 0 ? -1 : 1;
    (xMajor ? steps.majorX : steps.majorY) = major;
    (xMajor ? steps.minorY : steps.minorX) = minor;
    steps.inc = 2 * (dn < 0 ? -dn : dn);
    steps.dd = dd;
    // A falling minor coordinate runs the remainder mirrored, so both
    // directions share one carry test.
    steps.remainder = i64(num - q * dd);
    if (dn < 0)
        steps.remainder = dd - 1 - steps.remainder;

    const i64 last = steps.count - 1;
    const i64 carries = i64(FloorDiv(i128(steps.remainder) + i128(steps.inc) * last, dd));
    steps.x -= std::int32_t(reach);
    steps.y -= std::int32_t(reach);
    steps.pen = std::int32_t(w);
    const i64 xEnd = steps.x + steps.majorX * last + steps.minorX * carries;
    const i64 yEnd = steps.y + steps.majorY * last + steps.minorY * carries;
    // The squares' bounds, inside the surface.
    const PixelBox box{int(std::max<i64>(std::min<i64>(steps.x, xEnd), 0)),
                       int(std::max<i64>(std::min<i64>(steps.y, yEnd), 0)),
                       int(std::min<i64>(std::max<i64>(steps.x, xEnd) + w, d.Width())),
                       int(std::min<i64>(std::max<i64>(steps.y, yEnd) + w, d.Height()))};
    if (dn == 0) {
        // Across or down: its pixels are its box.
        d.Mark(box.x0, box.y0, box.x1, box.y1, {Paint::Kind::Fill, color});
        FillBox(d.Data(), d.Width(), box, color);
        return;
    }
    d.MarkLine(box, steps, color);
    Pixel* data = d.Data();
    WalkPen(steps, d.Width(), d.Height(), [&](std::ptrdiff_t i, auto, auto) { data[i] = color; });
}

} // namespace

void DrawLine(Surface& s, LONG x0, LONG y0, LONG x1, LONG y1, Pixel color) {
    const ToDevice D(s.scale);
    SurfaceDrawing d(s);
    // The pen is a square of PenWidthAt device pixels from the first one of
    // its logical pixel, put down at every step of the thin line: across the
    // line it covers that many pixels from its logical row's or column's
    // first, and at each end point the whole square, so edges meeting at a
    // corner leave no nick there, whichever way each runs.
    DrawLineSteps(d, D(x0), D(y0), D(x1), D(y1), PenWidthAt(s.scale), color);
}

namespace {

// Glyph `index` drawn whole at (x, y) by copying its pixels blended over a
// solid colour, when every pixel under it has that one colour; false, and
// nothing drawn, when they differ.
bool CopyOverSolid(SurfaceDrawing& d, const Font& font, std::size_t index, i64 x, i64 y,
                   Pixel color) {
    const Glyph& g = font.glyphs[index];
    const auto width = std::size_t(g.width);
    const Pixel under = d.Row(y)[x];
    Pixel differ = 0;
    for (i64 row = 0; row < g.height; ++row) {
        const Pixel* dst = d.Row(y + row) + x;
        for (std::size_t col = 0; col < width; ++col)
            differ |= dst[col] ^ under;
    }
    if (differ != 0)
        return false;
    if (font.solid.size() != font.glyphs.size())
        font.solid.resize(font.glyphs.size());
    Font::Solid& solid = font.solid[index];
    if (solid.pixels.empty() || solid.color != color || solid.under != under) {
        solid.color = color;
        solid.under = under;
        solid.pixels.assign(width * std::size_t(g.height), under);
        BlendRow(solid.pixels.data(), font.coverage.data() + g.offset, solid.pixels.size(), color);
    }
    const Pixel* from = solid.pixels.data();
    for (i64 row = 0; row < g.height; ++row, from += width) {
        Pixel* dst = d.Row(y + row) + x;
        for (std::size_t col = 0; col < width; ++col)
            dst[col] = from[col];
    }
    return true;
}

} // namespace

void DrawText(Surface& s, const Font& font, LONG x, LONG y, std::u16string_view text, Pixel color,
              bool opaque, Pixel background) {
    const ToDevice D(s.scale);
    const i64 cellX = D(x);
    const i64 cellY = D(y);
    SurfaceDrawing d(s);
    if (opaque)
        Fill(d, cellX, cellY, cellX + font.TextWidth(text), cellY + font.height, background);
    // One record for all the glyphs: their bounds, which may take in pixels
    // between them; writing the background back over those is harmless.
    i64 left = s.width, top = s.height, right = 0, bottom = 0;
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
        left = std::min(left, gx + c0);
        top = std::min(top, gy + r0);
        right = std::max(right, gx + c1);
        bottom = std::max(bottom, gy + r1);
        const bool whole = c0 == 0 && r0 == 0 && c1 == g.width && r1 == g.height;
        if (whole && CopyOverSolid(d, font, std::size_t(&g - font.glyphs.data()), gx, gy, color))
            continue;
        for (i64 row = r0; row < r1; ++row) {
            const std::uint8_t* cov = font.coverage.data() + g.offset + row * g.width + c0;
            Pixel* dst = d.Row(gy + row) + (gx + c0);
            BlendRow(dst, cov, std::size_t(c1 - c0), color);
        }
    }
    if (left < right) {
        Paint paint{Paint::Kind::Text, color};
        paint.font = &font;
        paint.x = cellX;
        paint.y = cellY;
        d.Mark(left, top, right, bottom, paint, text);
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
    d.Mark(x + c0, y + r0, x + c1, y + r1, {Paint::Kind::Image});
    for (i64 row = r0; row < r1; ++row) {
        const Pixel* src = image.pixels.data() + row * image.width + c0;
        Pixel* dst = d.Row(y + row) + (x + c0);
        for (i64 col = 0; col < c1 - c0; ++col)
            dst[col] = Blend(dst[col], src[col], src[col] >> 24);
    }
}

} // namespace winsys
