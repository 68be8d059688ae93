// SPDX-License-Identifier: MIT
// A window's persistent client-area picture and the rasteriser that draws into
// it. Lines and rectangle outlines follow pixel rules that the toolkit's
// painter does not (a line leaves out its end point, an outline lies inside
// its rectangle), so they are drawn here, pixel by pixel.
//
// The picture is in device pixels; the figures take logical coordinates and
// the surface's scale maps them (device_scale.h). At scale 1 the two are one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "view/winsys/raster/surface_pixels.h"
#include "view/winsys/raster/surface_record.h"
#include "view/winsys/types.h"

namespace winsys {

constexpr Pixel PixelFromColor(COLORREF c) {
    return 0xFF000000u | (Pixel(GetRValue(c)) << 16) | (Pixel(GetGValue(c)) << 8) | GetBValue(c);
}

// A rectangle of device pixels, [left, right) x [top, bottom).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The pixels that may differ from the picture last presented: a few
// rectangles, which may overlap, or the whole surface.
struct SurfaceDamage {
    static constexpr int kMaxRects = 64;
    bool whole = false;
    int count = 0;
    std::array<PixelRect, kMaxRects> rects{};

    std::span<const PixelRect> Rects() const { return {rects.data(), std::size_t(count)}; }
};

// The surface records the rectangle figure that last covered all of it, its
// background, and what each figure wrote since (surface_record.h). The same
// background drawn again rewrites only those pixels, so a frame that redraws
// everything over it costs what it draws, and the picture stays byte for
// byte that of a full redraw: every pixel no recorded figure wrote holds the
// background's value. Any write the figures did not make (non-const
// access to the pixels, Resize, a change of memory, an assigned copy) drops
// the record, and the next background is drawn whole.
class Surface {
public:
    int width = 0; // in device pixels
    int height = 0;
    double scale = 1.0;   // device pixels per logical pixel
    SurfacePixels pixels; // row-major, width * height

    // Device pixels, the scale left as it is.
    void Resize(int w, int h, Pixel fill = 0xFFFFFFFFu);
    // The device span of a logical w x h area at `s`: D(w) x D(h).
    void ResizeLogical(int w, int h, double s, Pixel fill = 0xFFFFFFFFu);
    Pixel At(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    // An outside write, as non-const access to the pixels is.
    Pixel* Row(int y) { return pixels.data() + std::size_t(y) * std::size_t(width); }

    // For the backend as it presents: what changed since the last call, and
    // from then on nothing. The whole surface when the record was dropped or
    // a new background drawn since, or after DamageAll. Else the boxes of
    // the figures that changed: a figure drawn again as it was presented is
    // no damage, and a changed, new or gone one damages its old box and its
    // new one.
    SurfaceDamage TakeDamage();
    // For a backend that shows the whole picture each time: as TakeDamage
    // from then on, without keeping the figures presented, and the next
    // damage taken is whole.
    void ForgetDamage() {
        m_damageWhole = false;
        m_record.ForgetDamage();
    }
    // The presented picture is lost (an expose): the next damage is whole.
    void DamageAll() { m_damageWhole = true; }

private:
    friend class SurfaceDrawing;

    SurfaceRecord m_record; // describes the pixels while SurfaceDrawing::Holds
    bool m_damageWhole = true;
};

// An image with straight (not premultiplied) alpha, 0xAARRGGBB.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
};

// One glyph's coverage mask inside Font::coverage (8-bit alpha, row-major).
struct Glyph {
    std::int16_t advance = 0; // pen advance in pixels
    std::int16_t left = 0;    // mask offset from the pen position
    std::int16_t top = 0;     // mask offset from the top of the text cell
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::uint32_t offset = 0; // first byte of the mask in Font::coverage
};

// A font rendered by the backend into coverage masks, so that text out
// costs a blit per glyph and never sets up a toolkit painter.
struct Font {
    static constexpr char16_t kFirst = 0x20;
    static constexpr char16_t kLast = 0xFF;
    int height = 0; // height of a text cell
    int ascent = 0;
    mutable std::vector<Glyph> glyphs; // kFirst..kLast, then one replacement glyph
    mutable std::vector<std::uint8_t> coverage;
    // Where set, each glyph is rendered as it is first asked for, its mask
    // appended to the coverage; `rendered` tells which are, by index.
    std::function<Glyph(char16_t ch, std::vector<std::uint8_t>& coverage)> render;
    mutable std::vector<bool> rendered;

    const Glyph& GlyphFor(char16_t ch) const;
    int TextWidth(std::u16string_view text) const;

    // Each glyph as last drawn whole over one solid colour, blended once:
    // drawn again in the same colour over the same one, its pixels are
    // copied. Figures are drawn on one thread, as the windows are.
    struct Solid {
        Pixel color = 0;
        Pixel under = 0;
        std::vector<Pixel> pixels; // empty until the glyph is drawn so
    };
    mutable std::vector<Solid> solid; // by glyph
};

// A rectangle figure: the outline (when pen is non-null) on logical columns
// left and right - 1 and rows top and bottom - 1, the inside (when brush is
// non-null) filled. The figure covers the device span of its logical pixels,
// D(left) to D(right) and D(top) to D(bottom); its outline is PenWidthAt(s)
// device pixels thick on every side, the left and top ones from the first
// device pixel of their logical pixel, the right and bottom ones up to the
// last, and the brush fills the rest. Empty or inverted rectangles draw
// nothing.
void DrawRectangle(Surface& s, const CRect& r, const Pixel* pen, const Pixel* brush);

// The focus mark: a dotted outline on the same device pixels as a
// rectangle's, each one whose device x + y is even inverted, so it shows on
// any background and drawing it twice takes it away.
void DrawFocusRectangle(Surface& s, const CRect& r);

// A cosmetic line from (x0, y0) up to, not including, (x1, y1), drawn at
// device resolution between the end points' device positions with a square
// pen of PenWidthAt(s) device pixels: at every pixel the thin line lights,
// the pen covers that many pixels right of and below it, so the line lies
// on its logical row's or column's span from its first device pixel on, and
// its start point's pen is whole. Any 32-bit end points are accepted; the
// line is clipped to the surface without changing which visible pixels it
// lights.
void DrawLine(Surface& s, LONG x0, LONG y0, LONG x1, LONG y1, Pixel color);

// Text with its cell's top-left at the device position of logical (x, y),
// in a font rendered for the surface's scale. In opaque mode the cells are
// first filled with the background colour.
void DrawText(Surface& s, const Font& font, LONG x, LONG y, std::u16string_view text, Pixel color,
              bool opaque, Pixel background);

// Draws an image, device pixel for image pixel, with its top-left at the
// device position of logical (x, y), blended by its alpha.
void DrawBitmap(Surface& s, LONG x, LONG y, const Bitmap& image);

} // namespace winsys
