#include "view/winsys/surface.h"

#include <algorithm>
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

// Fills x in [left, right) and y in [top, bottom); the bounds are 64-bit so
// that callers may add or subtract one at the 32-bit limits.
void Fill(Surface& s, i64 left, i64 top, i64 right, i64 bottom, Pixel color) {
    left = std::max<i64>(left, 0);
    top = std::max<i64>(top, 0);
    right = std::min<i64>(right, s.width);
    bottom = std::min<i64>(bottom, s.height);
    if (left >= right || top >= bottom)
        return;
    const auto count = std::size_t(right - left);
    for (i64 y = top; y < bottom; ++y)
        std::fill_n(s.Row(int(y)) + left, count, color);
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
}

void Surface::ResizeLogical(int w, int h, double s, Pixel fill) {
    scale = ClampScale(s);
    Resize(int(DeviceOf(std::max(w, 0), scale)), int(DeviceOf(std::max(h, 0), scale)), fill);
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

void DrawRectangle(Surface& s, const CRect& r, const Pixel* pen, const Pixel* brush) {
    const i64 l = r.left, t = r.top, rt = r.right, b = r.bottom;
    if (rt <= l || b <= t)
        return;
    const double scale = s.scale;
    const auto D = [scale](i64 v) { return DeviceOf(v, scale); };
    if (!pen) {
        if (brush)
            Fill(s, D(l), D(t), D(rt), D(b), *brush);
        return;
    }
    if (brush)
        Fill(s, D(l + 1), D(t + 1), D(rt - 1), D(b - 1), *brush);
    Fill(s, D(l), D(t), D(rt), D(t + 1), *pen);
    if (b - t > 1)
        Fill(s, D(l), D(b - 1), D(rt), D(b), *pen);
    Fill(s, D(l), D(t + 1), D(l + 1), D(b - 1), *pen);
    if (rt - l > 1)
        Fill(s, D(rt - 1), D(t + 1), D(rt), D(b - 1), *pen);
}

namespace {

// Inverts the pixels of [left, right) x [top, bottom) whose x + y is even.
void InvertDotted(Surface& s, i64 left, i64 top, i64 right, i64 bottom) {
    left = std::max<i64>(left, 0);
    top = std::max<i64>(top, 0);
    right = std::min<i64>(right, s.width);
    bottom = std::min<i64>(bottom, s.height);
    for (i64 y = top; y < bottom; ++y) {
        Pixel* row = s.Row(int(y));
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
    // Four disjoint bands, so each pixel of the outline is inverted once, or
    // the inversion would undo itself.
    InvertDotted(s, D(l), D(t), D(rt), D(t + 1));
    if (b - 1 > t)
        InvertDotted(s, D(l), D(b - 1), D(rt), D(b));
    InvertDotted(s, D(l), D(t + 1), D(l + 1), D(b - 1));
    if (rt - 1 > l)
        InvertDotted(s, D(rt - 1), D(t + 1), D(rt), D(b - 1));
}

namespace {

// Step i of a line lights major coordinate m0 + i * sign and minor coordinate
// n0 + floor((2 * dn * i + a - 1) / (2 * a)), a being the major length: the
// exact position rounded to nearest, halfway cases to the smaller coordinate.
// Clipping solves that formula for the first and last visible step, so only
// visible steps are walked and they light what the whole line would. The end
// points are device pixels, within 16 times the 32-bit range.
void DrawThinLine(Surface& s, i64 x0, i64 y0, i64 x1, i64 y1, Pixel color) {
    const i64 dx = x1 - x0;
    const i64 dy = y1 - y0;
    if ((dx == 0 && dy == 0) || s.width <= 0 || s.height <= 0)
        return;
    const i64 adx = dx < 0 ? -dx : dx;
    const i64 ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const i64 m0 = xMajor ? x0 : y0;
    const i64 n0 = xMajor ? y0 : x0;
    const i64 dm = xMajor ? dx : dy;
    const i64 dn = xMajor ? dy : dx;
    const i64 mExtent = xMajor ? s.width : s.height;
    const i64 nExtent = xMajor ? s.height : s.width;
    const std::ptrdiff_t mStride = xMajor ? 1 : s.width;
    const std::ptrdiff_t nStride = xMajor ? s.width : 1;

    const i64 a = dm < 0 ? -dm : dm;
    const i64 d = 2 * a;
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
        const i128 below = -i128(n0) * d - a + 1;
        const i128 above = i128(nExtent - n0) * d - a;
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
    const i128 q = FloorDiv(num, d);
    i64 r = i64(num - q * d); // in [0, d)
    const i64 m = m0 + (dm > 0 ? i64(lo) : -i64(lo));
    const i64 n = n0 + i64(q);
    const i64 x = xMajor ? m : n;
    const i64 y = xMajor ? n : m;
    Pixel* p = s.pixels.data() + std::ptrdiff_t(y) * s.width + std::ptrdiff_t(x);
    const std::ptrdiff_t majorStep = dm > 0 ? mStride : -mStride;
    const std::ptrdiff_t minorStep = dn < 0 ? -nStride : nStride;
    const i64 inc = 2 * (dn < 0 ? -dn : dn);
    // A falling minor coordinate runs the remainder mirrored, so both
    // directions share one carry test.
    if (dn < 0)
        r = d - 1 - r;
    for (i64 count = i64(hi - lo) + 1;;) {
        *p = color;
        if (--count == 0)
            break;
        p += majorStep;
        r += inc;
        if (r >= d) {
            r -= d;
            p += minorStep;
        }
    }
}

} // namespace

void DrawLine(Surface& s, LONG x0, LONG y0, LONG x1, LONG y1, Pixel color) {
    const double scale = s.scale;
    const i64 dx0 = DeviceOf(x0, scale), dy0 = DeviceOf(y0, scale);
    const i64 dx1 = DeviceOf(x1, scale), dy1 = DeviceOf(y1, scale);
    const int w = PenWidthAt(scale);
    if (w == 1) {
        DrawThinLine(s, dx0, dy0, dx1, dy1, color);
        return;
    }
    // The same line shifted across its minor axis lights each step's pixel
    // shifted, and clips as the thin one does.
    const bool xMajor = std::abs(dx1 - dx0) >= std::abs(dy1 - dy0);
    for (i64 k = -(w - 1) / 2; k <= w / 2; ++k) {
        if (xMajor)
            DrawThinLine(s, dx0, dy0 + k, dx1, dy1 + k, color);
        else
            DrawThinLine(s, dx0 + k, dy0, dx1 + k, dy1, color);
    }
}

void DrawText(Surface& s, const Font& font, LONG x, LONG y, std::u16string_view text, Pixel color,
              bool opaque, Pixel background) {
    const i64 cellX = DeviceOf(x, s.scale);
    const i64 cellY = DeviceOf(y, s.scale);
    if (opaque)
        Fill(s, cellX, cellY, cellX + font.TextWidth(text), cellY + font.height, background);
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
        for (i64 row = r0; row < r1; ++row) {
            const std::uint8_t* cov = font.coverage.data() + g.offset + row * g.width + c0;
            Pixel* dst = s.Row(int(gy + row)) + (gx + c0);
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
    for (i64 row = r0; row < r1; ++row) {
        const Pixel* src = image.pixels.data() + row * image.width + c0;
        Pixel* dst = s.Row(int(y + row)) + (x + c0);
        for (i64 col = 0; col < c1 - c0; ++col)
            BlendInto(dst[col], src[col], src[col] >> 24);
    }
}

} // namespace winsys
