// SPDX-License-Identifier: MIT
#include "view/winsys/raster/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/view/scale_rows.h"
#include "view/winsys/raster/device_scale.h"

namespace {

using winsys::Bitmap;
using winsys::Font;
using winsys::Glyph;
using winsys::Pixel;
using winsys::Surface;

using i64 = std::int64_t;
// The 128-bit type is needed by ReferenceLine. With both ends at the LONG limits a minor delta and
// a step count can each approach 2^32, so their product nears 2^64 and would overflow i64. The
// __extension__ marker keeps pedantic builds from warning about the non-standard type.
__extension__ typedef __int128 i128;

// Cases built from these two make naive coordinate arithmetic overflow: kMax - kMin does not fit
// in a LONG, and neither does kMax plus the width of an image or a text cell.
constexpr LONG kMin = std::numeric_limits<LONG>::min();
constexpr LONG kMax = std::numeric_limits<LONG>::max();

// Alpha is in the top byte, then red, green and blue, with blue lowest. These backgrounds and pens
// are fully opaque, so a changed alpha byte shows up as a wrong pixel too.
constexpr Pixel kWhite = 0xFFFFFFFFu;
constexpr Pixel kBlue = 0xFF0000FFu;
constexpr Pixel kOrange = 0xFFFF7F00u;

// The defaulted comparison orders by x first and then by y, so sorted lists run column by column.
// Lit and the reference functions sort with it, which is what lets their results be compared with
// a plain ==. GoogleTest finds PrintTo by argument-dependent lookup and uses it in failure
// messages.
struct Pt {
    int x = 0;
    int y = 0;
    friend auto operator<=>(const Pt&, const Pt&) = default;
    friend void PrintTo(const Pt& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }
};

// Builds a fresh surface per call, so no pixel or scale carries over from one case to the next.
Surface Make(int w, int h, Pixel fill = kWhite) {
    Surface s;
    s.Resize(w, h, fill);
    return s;
}

// Every pixel that differs from the background, sorted.
std::vector<Pt> Lit(const Surface& s, Pixel background = kWhite) {
    std::vector<Pt> out;
    // The scan runs row by row, which is not Pt's order, so the sort at the end is required before
    // any comparison. A pixel drawn in exactly the background colour is not reported, so callers
    // draw in a colour that differs from it.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) != background)
                out.push_back({x, y});
    std::sort(out.begin(), out.end());
    return out;
}

// The surface as text, one character per pixel, for readable expectations.
std::vector<std::string> Picture(const Surface& s,
                                 const std::vector<std::pair<Pixel, char>>& legend) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.height; ++y) {
        std::string row;
        for (int x = 0; x < s.width; ++x) {
            // A colour outside the legend stays '?', which no expected picture contains, so a
            // wrongly blended or stray colour fails the comparison instead of passing for
            // background.
            char c = '?';
            for (const auto& [p, ch] : legend)
                if (s.At(x, y) == p)
                    c = ch;
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

// Division in C++ truncates towards zero; this rounds towards minus infinity. For -7 / 4 the
// quotient is -1 with remainder -3, the signs differ, and the result becomes -2. For a positive
// divisor the remainder left over is then in 0 to b - 1, which the rounding test in ReferenceLine
// depends on.
i128 FloorDiv(i128 a, i128 b) {
    i128 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The pixels a line lights on a w x h surface, straight from the rule: step i
// along the major axis lights the exact minor position rounded to nearest,
// rounding up only when strictly past halfway. Moderate lines are walked
// whole; long ones are evaluated at each major coordinate of the surface.
std::vector<Pt> ReferenceLine(i64 x0, i64 y0, i64 x1, i64 y1, int w, int h) {
    // The subtraction is done in 64 bits because the ends may be kMin and kMax, whose distance of
    // 4294967295 overflows a 32-bit LONG.
    const i64 dx = x1 - x0;
    const i64 dy = y1 - y0;
    std::vector<Pt> out;
    if (dx == 0 && dy == 0)
        return out;
    // Exact diagonals count as x-major. The choice does not change their pixels, since the minor
    // coordinate then moves by a whole pixel at every step.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // From here on the line is described without regard to its octant: a is the number of major
    // steps, dn the signed minor distance, sm the major direction, and m0 and n0 the start along
    // each axis.
    const i64 a = xMajor ? std::abs(dx) : std::abs(dy);
    const i64 dn = xMajor ? dy : dx;
    const i64 sm = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const i64 m0 = xMajor ? x0 : y0;
    const i64 n0 = xMajor ? y0 : x0;
    // Lights step i if it falls on the surface. For (0,0) to (4,1), a is 4 and dn is 1: at i = 2
    // the remainder is 2, and 4 > 4 is false, so y stays 0; at i = 3 it is 3, and 6 > 4 gives y =
    // 1.
    const auto light = [&](i64 i) {
        const i128 t = i128(dn) * i;
        const i128 q = FloorDiv(t, a);
        const i128 rem = t - q * a;
        // The floor quotient plus a strict comparison sends an exact half to the smaller
        // coordinate whichever way the line runs. From (4,1) to (0,0) at i = 2, t is -2, q is -1
        // and the remainder 2, so there is no rounding up and y is 1 - 1 = 0.
        const i64 n = n0 + i64(q) + (2 * rem > a ? 1 : 0);
        const i64 m = m0 + sm * i;
        const i64 x = xMajor ? m : n;
        const i64 y = xMajor ? n : m;
        if (x >= 0 && x < w && y >= 0 && y < h)
            out.push_back({int(x), int(y)});
    };
    if (a <= 100000) {
        // The loop stops before i = a, so the end point is not lit, and two lines joined end to
        // start do not both light the joint.
        for (i64 i = 0; i < a; ++i)
            light(i);
    } else {
        // A line of up to about four billion steps cannot be walked in a test, so the loop goes
        // over the surface's own major coordinates instead.
        for (i64 c = 0; c < (xMajor ? w : h); ++c) {
            // This inverts m = m0 + sm * i, which works because sm is 1 or -1. The range check
            // below drops coordinates before the start and those at or past the end, the same
            // half-open range as the short walk.
            const i64 i = (c - m0) * sm;
            if (i >= 0 && i < a)
                light(i);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Rectangles -----------------------------------------------------------------

TEST(SurfaceTest, ResizeFillsEveryPixel) {
    Surface s = Make(3, 2, kOrange);
    ASSERT_EQ(s.pixels.size(), 6u);
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), kOrange), 6);
    // The second call shrinks a surface that already holds another colour, so it fails if old
    // pixels survive or the pixel count is not cut from 6 to 4.
    s.Resize(2, 2, kBlue);
    EXPECT_EQ(s.pixels, std::vector<Pixel>(4, kBlue));
}

// A null pen leaves only the fill, whose right and bottom edges are exclusive: (1,1,3,2) covers
// columns 1 and 2 of row 1 alone.
TEST(SurfaceTest, BrushOnlyRectangleFillsClippedToAnyBounds) {
    struct Case {
        LONG l, t, r, b;
        std::vector<std::string> picture;
    };
    // The table covers rectangles inside, partly outside, larger than the surface, empty,
    // inverted, and starting exactly at the first column past the right edge. An inverted
    // rectangle is not normalised: (3,2,1,1) must fill nothing rather than the area between its
    // corners.
    const Case cases[] = {
        {1, 1, 3, 2, {"....", ".BB.", "...."}},
        {-5, -5, 2, 1, {"BB..", "....", "...."}},
        {kMin, kMin, kMax, kMax, {"BBBB", "BBBB", "BBBB"}},
        {3, kMin, kMax, kMax, {"...B", "...B", "...B"}},
        {2, 1, 2, 3, {"....", "....", "...."}},
        {3, 2, 1, 1, {"....", "....", "...."}},
        {kMax, kMax, kMin, kMin, {"....", "....", "...."}},
        {4, 0, kMax, 3, {"....", "....", "...."}},
    };
    for (const Case& c : cases) {
        Surface s = Make(4, 3);
        winsys::DrawRectangle(s, CRect(c.l, c.t, c.r, c.b), nullptr, &kOrange);
        EXPECT_EQ(Picture(s, {{kWhite, '.'}, {kOrange, 'B'}}), c.picture)
            << c.l << "," << c.t << "," << c.r << "," << c.b;
    }
}

// The outline lies inside the rectangle: for (1,1,5,4) the pen takes columns 1 and 4 and rows 1
// and 3, and the brush only what is left between them.
TEST(SurfaceTest, RectangleOutlinesAndFills) {
    struct Case {
        CRect r;
        bool pen;
        bool brush;
        std::vector<std::string> picture; // P pen, B brush on a 6 x 5 surface
    };
    const std::vector<std::string> empty = {"......", "......", "......", "......", "......"};
    // A clipped rectangle keeps its true edges; clipping must not create new ones. For (-1,-1,3,3)
    // the left and top sides are off the surface, so the pen shows only in column 2 and row 2 and
    // the brush reaches the surface's edge. Clipping the rectangle first and outlining the result
    // would draw pen along row 0 and column 0.
    const Case cases[] = {
        {{1, 1, 5, 4}, true, true, {"......", ".PPPP.", ".PBBP.", ".PPPP.", "......"}},
        {{0, 0, 6, 5}, true, true, {"PPPPPP", "PBBBBP", "PBBBBP", "PBBBBP", "PPPPPP"}},
        {{1, 1, 5, 4}, false, true, {"......", ".BBBB.", ".BBBB.", ".BBBB.", "......"}},
        {{1, 1, 5, 4}, true, false, {"......", ".PPPP.", ".P..P.", ".PPPP.", "......"}},
        {{1, 1, 5, 4}, false, false, empty},
        // Thin figures are all outline.
        {{1, 1, 2, 4}, true, true, {"......", ".P....", ".P....", ".P....", "......"}},
        {{1, 1, 3, 4}, true, true, {"......", ".PP...", ".PP...", ".PP...", "......"}},
        {{1, 1, 5, 2}, true, true, {"......", ".PPPP.", "......", "......", "......"}},
        {{1, 1, 5, 3}, true, true, {"......", ".PPPP.", ".PPPP.", "......", "......"}},
        {{2, 2, 3, 3}, true, true, {"......", "......", "..P...", "......", "......"}},
        {{1, 1, 3, 4}, false, true, {"......", ".BB...", ".BB...", ".BB...", "......"}},
        // Empty and inverted rectangles draw nothing.
        {{1, 1, 5, 1}, true, true, empty},
        {{1, 1, 1, 4}, true, true, empty},
        {{5, 1, 1, 4}, true, true, empty},
        {{1, 4, 5, 1}, false, true, empty},
        // Clipped at the surface's edges.
        {{-1, -1, 3, 3}, true, true, {"BBP...", "BBP...", "PPP...", "......", "......"}},
        {{4, 3, 8, 7}, true, true, {"......", "......", "......", "....PP", "....PB"}},
        // At the 32-bit limits.
        {{kMin, kMin, kMax, kMax}, true, true, {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB"}},
        {{kMin, 2, 3, kMax}, true, true, {"......", "......", "PPP...", "BBP...", "BBP..."}},
        {{-1, kMin, kMax, 1}, true, true, {"PPPPPP", "......", "......", "......", "......"}},
        {{kMax - 1, 0, kMax, 5}, true, true, empty},
        {{kMin, kMin, kMin + 1, kMax}, true, true, empty},
        {{kMax, kMax, kMin, kMin}, true, true, empty},
    };
    const Pixel pen = kBlue;
    const Pixel brush = kOrange;
    for (const Case& c : cases) {
        Surface s = Make(6, 5);
        // A null pointer means that part is not drawn, so one table covers pen and brush, each
        // alone, and neither.
        winsys::DrawRectangle(s, c.r, c.pen ? &pen : nullptr, c.brush ? &brush : nullptr);
        EXPECT_EQ(Picture(s, {{kWhite, '.'}, {kBlue, 'P'}, {kOrange, 'B'}}), c.picture)
            << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom << " pen "
            << c.pen << " brush " << c.brush;
    }
}

// The pixels inverted are those on the outline whose x + y is even in surface coordinates, not
// every second pixel counted from a corner. The column (3,0,4,5) shows the difference: its first
// pixel, (3,0), has an odd sum and stays, while (3,1) and (3,3) change.
TEST(SurfaceTest, FocusRectangleInvertsEveryOtherOutlinePixelOnce) {
    struct Case {
        CRect r;
        std::vector<std::string> picture; // X inverted, on a 6 x 5 surface half white, half blue
    };
    const std::vector<std::string> none = {"......", "......", "......", "......", "......"};
    // In (-2,-2,3,3) only the right column 2 and the bottom row 2 are visible. Of these (2,0),
    // (0,2) and (2,2) have an even sum, while (2,1) and (1,2) do not.
    const Case cases[] = {
        {{0, 0, 6, 5}, {"X.X.X.", ".....X", "X.....", ".....X", "X.X.X."}},
        {{1, 1, 5, 4}, {"......", ".X.X..", "....X.", ".X.X..", "......"}},
        // One row or one column: each pixel once, so none is put back.
        {{0, 2, 6, 3}, {"......", "......", "X.X.X.", "......", "......"}},
        {{3, 0, 4, 5}, {"......", "...X..", "......", "...X..", "......"}},
        // Clipped at the surface's edges, and at the 32-bit limits.
        {{-2, -2, 3, 3}, {"..X...", "......", "X.X...", "......", "......"}},
        {{kMin, kMin, kMax, kMax}, none},
        {{kMin, 1, kMax, 2}, {"......", ".X.X.X", "......", "......", "......"}},
        {{1, 1, 1, 4}, none},
        {{5, 1, 1, 4}, none},
    };
    for (const Case& c : cases) {
        Surface s = Make(6, 5);
        // Columns 3 to 5 become blue, so a correct result has to invert whatever is underneath;
        // painting one fixed colour would give '?' on one of the halves.
        winsys::DrawRectangle(s, CRect(3, 0, 6, 5), nullptr, &kBlue);
        const Surface before = s;
        winsys::DrawFocusRectangle(s, c.r);
        std::vector<std::string> changed;
        for (int y = 0; y < 5; ++y) {
            std::string row;
            for (int x = 0; x < 6; ++x) {
                const Pixel was = before.At(x, y);
                // Inversion flips the three colour bytes and leaves alpha alone. Any other change
                // becomes '?', so a pixel that was altered but not inverted cannot pass as
                // untouched.
                row += s.At(x, y) == was ? '.' : s.At(x, y) == (was ^ 0x00FFFFFFu) ? 'X' : '?';
            }
            changed.push_back(row);
        }
        EXPECT_EQ(changed, c.picture)
            << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
        // Drawn again, it takes itself away.
        winsys::DrawFocusRectangle(s, c.r);
        // An exclusive-or applied twice restores the value, provided both calls pick the same
        // pixels and touch each of them once per call.
        EXPECT_EQ(s.pixels, before.pixels);
    }
}

// Lines ----------------------------------------------------------------------

struct LineCase {
    LONG x0, y0, x1, y1;
    // These may be listed in any order, because the test sorts a copy before comparing.
    std::vector<Pt> pixels;
};

// Hand-written pixel lists check both DrawLine and ReferenceLine here. The later line tests have
// no such lists and lean on the reference, so a change to the rounding rule has to be made in this
// table as well.
TEST(SurfaceTest, LinesLightOnePixelPerMajorStepWithoutTheEnd) {
    // For (0,0) to (5,2) the exact y at steps 0 to 4 is 0, 0.4, 0.8, 1.2 and 1.6, which rounds to
    // 0, 0, 1, 1 and 2. The pixel (5,2) itself is left out.
    const LineCase cases[] = {
        {1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {5, 2, 1, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
        {3, 4, 3, 1, {{3, 2}, {3, 3}, {3, 4}}},
        {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
        {4, 1, 1, 4, {{2, 3}, {3, 2}, {4, 1}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {2, 2, 3, 2, {{2, 2}}},
        {2, 2, 3, 3, {{2, 2}}},
        {2, 2, 2, 2, {}},
        // Exactly halfway between two pixels the smaller coordinate wins, so
        // a line and its reverse can differ by more than their end pixels.
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {4, 1, 0, 0, {{1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {0, 1, 4, 0, {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
        {0, 0, 2, 1, {{0, 0}, {1, 0}}},
        {2, 1, 0, 0, {{1, 0}, {2, 1}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {1, 4, 0, 0, {{0, 1}, {0, 2}, {1, 3}, {1, 4}}},
    };
    for (const LineCase& c : cases) {
        Surface s = Make(8, 8);
        winsys::DrawLine(s, c.x0, c.y0, c.x1, c.y1, kBlue);
        std::vector<Pt> want = c.pixels;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Lit(s), want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(ReferenceLine(c.x0, c.y0, c.x1, c.y1, 8, 8), want) << "reference";
        // Lit only tells that a pixel is no longer white; this checks that it got the pen's
        // colour.
        for (const Pt& p : want)
            EXPECT_EQ(s.At(p.x, p.y), kBlue);
    }
}

// The mirror image holds only for deltas without ties. With 5 and 2 the minor position is a
// multiple of 0.4 and never ends in a half, whereas a tie goes to the smaller coordinate and so
// would differ between a line and its reflection.
TEST(SurfaceTest, LinesInAllOctantsMirrorEachOther) {
    // Deltas with no halfway points, so every octant is a mirror image.
    const std::vector<Pt> shallow = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    const std::vector<Pt> steep = {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}};
    // Two signs for each axis and the choice of major axis give the eight octants.
    for (int sx : {1, -1}) {
        for (int sy : {1, -1}) {
            for (bool xMajor : {true, false}) {
                const LONG dx = sx * (xMajor ? 5 : 2);
                const LONG dy = sy * (xMajor ? 2 : 5);
                Surface s = Make(16, 16);
                // Starting at (8,8) on a 16 x 16 surface leaves room for 5 pixels in each
                // direction, so clipping plays no part in this test.
                winsys::DrawLine(s, 8, 8, 8 + dx, 8 + dy, kBlue);
                std::vector<Pt> want;
                for (const Pt& p : xMajor ? shallow : steep)
                    want.push_back({8 + sx * p.x, 8 + sy * p.y});
                std::sort(want.begin(), want.end());
                EXPECT_EQ(Lit(s), want) << "to (" << dx << ", " << dy << ")";
            }
        }
    }
}

// Consecutive segments share a point, which the earlier one leaves out as its end and the later
// one lights as its start. The last point of an open chain therefore stays unlit, and in a closed
// chain the first segment lights it.
TEST(SurfaceTest, ChainLightsEachJointOnceAndNeverTheLastPoint) {
    const std::vector<std::vector<Pt>> chains = {
        {{2, 2}, {7, 2}, {7, 6}, {2, 6}, {2, 2}},
        {{1, 1}, {5, 1}, {8, 4}, {8, 8}},
        {{9, 1}, {3, 3}, {1, 9}, {6, 8}},
    };
    for (const auto& chain : chains) {
        // Each segment is drawn on its own surface and counted here, since on a shared surface a
        // pixel lit twice would look the same as one lit once.
        std::vector<int> hits(10 * 10, 0);
        // Written as k + 1 < size rather than k < size - 1, because the size is unsigned and
        // subtracting from it would wrap for an empty chain.
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            Surface s = Make(10, 10);
            winsys::DrawLine(s, chain[k].x, chain[k].y, chain[k + 1].x, chain[k + 1].y, kBlue);
            for (const Pt& p : Lit(s))
                ++hits[std::size_t(p.y * 10 + p.x)];
        }
        // This bound covers all pixels, not just the joints, so a chain added to the table must
        // not cross or touch itself anywhere except where it closes.
        EXPECT_LE(*std::max_element(hits.begin(), hits.end()), 1);
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
            EXPECT_EQ(hits[std::size_t(chain[k].y * 10 + chain[k].x)], 1) << "joint " << k;
        const Pt last = chain.back();
        // Only the first chain returns to its start, so only there is one hit expected at the last
        // point; in the others it must be zero.
        EXPECT_EQ(hits[std::size_t(last.y * 10 + last.x)], chain.front() == last ? 1 : 0);
    }
    // The closed chain is its rectangle's whole outline.
    Surface s = Make(10, 10);
    const Pt square[] = {{2, 2}, {7, 2}, {7, 6}, {2, 6}, {2, 2}};
    for (int k = 0; k < 4; ++k)
        winsys::DrawLine(s, square[k].x, square[k].y, square[k + 1].x, square[k + 1].y, kBlue);
    Surface outline = Make(10, 10);
    // The chain's corners are pixels, while a rectangle's right and bottom are exclusive, so
    // corners (2,2) and (7,6) correspond to a CRect ending at 8 and 7.
    winsys::DrawRectangle(outline, CRect(2, 2, 8, 7), &kBlue, nullptr);
    EXPECT_EQ(s.pixels, outline.pixels);
}

// Clipping must not shift a line: the pixels on the surface have to be those of the whole line,
// even when its ends lie billions of pixels away. Cutting the line at the surface's edge and
// redrawing from the rounded cut would change the slope and the position of the steps.
TEST(SurfaceTest, FarOffLinesLightExactlyTheirVisiblePixels) {
    struct Case {
        LONG x0, y0, x1, y1;
        bool misses;
    };
    // In the line from (-1000000,15) to (1000000,16) step 1000000 falls at x = 0, where the exact
    // y is 15.5. The tie goes to 15, and from x = 1 onwards the line is on row 16, so a rounding
    // error of a single unit shows up in column 0 or 1.
    const Case cases[] = {
        {kMin, kMin, kMax, kMax, false},
        {kMax, kMax, kMin, kMin, false},
        {10, 10, kMax, kMin, false},
        {kMax, kMin, 10, 10, false},
        {kMin, 5, kMax, 20, false},
        {kMax, 20, kMin, 5, false},
        {5, kMin, 6, kMax, false},
        {kMin, kMax, kMax, kMin + 7, false},
        {1400, -900, 20, 15, false},
        {-1000000, 15, 1000000, 16, false}, // halfway exactly at x = 0
        {39, kMin, 39, kMax, false},
        {kMin, 0, kMax, 0, false},
        {-3, -1, 60, 30, false},
        // These never touch the 40 x 30 surface.
        {kMax, kMin, kMin, kMax, true}, // x + y = -1 throughout
        {kMin, kMax, kMax, kMax, true},
        {40, kMin, 40, kMax, true},
        {-5, -5, -1, 100, true},
        {-10, 5, 5, -10, true},
        {kMin, 30, kMax, 30, true},
        {0, 0, 0, 0, true},
        {kMax, kMax, kMax, kMax, true},
        {kMin, kMin, kMin + 1, kMin, true},
        {1000, 1000, kMax, kMax, true},
    };
    for (const Case& c : cases) {
        Surface s = Make(40, 30);
        winsys::DrawLine(s, c.x0, c.y0, c.x1, c.y1, kBlue);
        const std::vector<Pt> want = ReferenceLine(c.x0, c.y0, c.x1, c.y1, 40, 30);
        // The misses flag checks the reference itself. Without it a reference and a DrawLine that
        // both wrongly produced nothing would agree.
        EXPECT_EQ(want.empty(), c.misses) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(Lit(s), want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(SurfaceTest, RandomLinesMatchTheReference) {
    // The fixed seed makes failures repeatable. The C++ standard defines this engine's output
    // exactly, while the results of its distributions vary between libraries, so the helpers below
    // reduce the raw numbers themselves.
    std::mt19937 rng(20240611);
    // The conversion from unsigned spreads the values over negative and positive coordinates,
    // right up to the 32-bit limits.
    const auto full = [&] { return LONG(std::uint32_t(rng())); };
    // Both bounds are included: near(-20, 60) takes a remainder by 81, giving 0 to 80, and adds it
    // to -20.
    const auto near = [&](int lo, int hi) { return LONG(lo + int(rng() % unsigned(hi - lo + 1))); };
    Surface s;
    for (int n = 0; n < 3000; ++n) {
        LONG x0, y0, x1, y1;
        // The four kinds take turns, so each gets 750 of the 3000 lines. Lines with both ends
        // anywhere rarely cross so small a surface, and the other kinds supply the visible pixels.
        switch (n % 4) {
        case 0: // both ends anywhere
            // The comma operator evaluates left to right, so the numbers are drawn in a fixed
            // order. Passing the four calls directly as function arguments would leave the order
            // to the compiler and change the lines being tested.
            x0 = full(), y0 = full(), x1 = full(), y1 = full();
            break;
        case 1: // from near the surface to anywhere
            x0 = near(-20, 60), y0 = near(-20, 50), x1 = full(), y1 = full();
            break;
        case 2: // moderate, both ends around the surface
            x0 = near(-300, 340), y0 = near(-300, 330), x1 = near(-300, 340), y1 = near(-300, 330);
            break;
        default: // short, mostly inside
            x0 = near(-3, 42), y0 = near(-3, 32), x1 = near(-3, 42), y1 = near(-3, 32);
            break;
        }
        // The surface is shared by all iterations, so it must be refilled with white here or the
        // previous line would be counted again.
        s.Resize(40, 30, kWhite);
        winsys::DrawLine(s, x0, y0, x1, y1, kBlue);
        // The assertion ends the test at the first mismatch, and the message gives the coordinates
        // needed to turn that line into a fixed case.
        ASSERT_EQ(Lit(s), ReferenceLine(x0, y0, x1, y1, 40, 30))
            << "line " << n << ": " << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
}

// Text -----------------------------------------------------------------------

// Two 3 x 3 glyphs: 'a', and a ring as the replacement for anything the font
// lacks. A space only advances.
Font TinyFont() {
    Font f;
    f.height = 5;
    f.ascent = 4;
    // One slot for each character from kFirst to kLast, plus one at the back for the replacement.
    // Slots not set below stay default glyphs.
    f.glyphs.assign(Font::kLast - Font::kFirst + 2, Glyph{});
    // One byte of coverage per pixel, row by row, with the two 3 x 3 masks end to end; the
    // replacement's offset is therefore 9.
    f.coverage = {255, 0,   255, 128, 255, 0,   0,   64,  255,  // 'a'
                  255, 255, 255, 255, 0,   255, 255, 255, 255}; // replacement
    f.glyphs[u' ' - Font::kFirst] = Glyph{2, 0, 0, 0, 0, 0};
    // The values are the advance, the left and top bearing, the size of the mask and its offset.
    // 'a' starts one row below the top of its cell, while the replacement starts in the top row
    // but one column in, so a mix-up of the bearings is visible in the pictures.
    f.glyphs[u'a' - Font::kFirst] = Glyph{4, 0, 1, 3, 3, 0};
    f.glyphs.back() = Glyph{4, 1, 0, 3, 3, 9};
    return f;
}

TEST(SurfaceTest, FontMeasuresAndFallsBackToTheReplacementGlyph) {
    const Font f = TinyFont();
    EXPECT_EQ(f.GlyphFor(u'a').offset, 0u);
    EXPECT_EQ(f.GlyphFor(u'\u0101').offset, 9u);
    // U+001F comes just before the space, so subtracting kFirst without a range check would leave
    // the table.
    EXPECT_EQ(f.GlyphFor(u'\x1f').offset, 9u);
    // 'b' is within the font's range but its slot is blank. It keeps that blank glyph, so the
    // fallback goes by range and not by whether a glyph has pixels.
    EXPECT_EQ(f.GlyphFor(u'b').width, 0);
    // Advances of 4 for 'a', 4 for the replacement and 2 for the space.
    EXPECT_EQ(f.TextWidth(u"a\u0101 "), 10);
    EXPECT_EQ(f.TextWidth(u""), 0);
}

TEST(SurfaceTest, TextBlendsGlyphsAndFillsCellsOnlyWhenOpaque) {
    // Coverage 128 and 64 of blue over orange (1, 2) and over white (3, 4).
    const std::vector<std::pair<Pixel, char>> legend = {
        {kOrange, 'o'},     {kWhite, 'w'},      {kBlue, 'b'},       {0xFF7F3F80u, '1'},
        {0xFFBF5F40u, '2'}, {0xFF7F7FFFu, '3'}, {0xFFBFBFFFu, '4'},
    };
    struct Case {
        LONG x, y;
        bool opaque;
        std::vector<std::string> picture;
    };
    const std::vector<std::string> untouched(7, "oooooooooooo");
    // The opaque text at (1,1) fills columns 1 to 10, the sum of the advances, and rows 1 to 5,
    // the font's height. The fill thus includes the space and the rows that no glyph reaches. Both
    // glyphs then lie over white, which is why the partial pixels turn from '1' and '2' into '3'
    // and '4'.
    const Case cases[] = {
        {1,
         1,
         false,
         {"oooooooooooo", "oooooobbbooo", "oboboobobooo", "o1booobbbooo", "oo2boooooooo",
          "oooooooooooo", "oooooooooooo"}},
        {1,
         1,
         true,
         {"oooooooooooo", "owwwwwbbbwwo", "obwbwwbwbwwo", "o3bwwwbbbwwo", "ow4bwwwwwwwo",
          "owwwwwwwwwwo", "oooooooooooo"}},
        // Clipped at the top-left and at the bottom-right.
        {-1,
         -2,
         false,
         {"booobbbooooo", "2boooooooooo", "oooooooooooo", "oooooooooooo", "oooooooooooo",
          "oooooooooooo", "oooooooooooo"}},
        {-6,
         -2,
         true,
         {"bbwwoooooooo", "wwwwoooooooo", "wwwwoooooooo", "oooooooooooo", "oooooooooooo",
          "oooooooooooo", "oooooooooooo"}},
        {10,
         5,
         true,
         {"oooooooooooo", "oooooooooooo", "oooooooooooo", "oooooooooooo", "oooooooooooo",
          "ooooooooooww", "oooooooooobw"}},
        {kMax, kMax, true, untouched},
        {kMin, kMin, true, untouched},
        {kMax - 3, 0, true, untouched},
    };
    const Font font = TinyFont();
    for (const Case& c : cases) {
        Surface s = Make(12, 7, kOrange);
        // The white background is passed in the transparent cases too, where their pictures
        // contain no 'w': it must have no effect unless opaque is set.
        winsys::DrawText(s, font, c.x, c.y, u"a\u0101 ", kBlue, c.opaque, kWhite);
        EXPECT_EQ(Picture(s, legend), c.picture) << c.x << "," << c.y << " opaque " << c.opaque;
    }
}

// One font drawing the same glyphs over solid colours and over others in
// turn, its blended glyphs kept between the draws: every draw is the blend of
// each mask pixel over what lies under it, channel by channel.
TEST(SurfaceTest, TextIsTheBlendOfWhatIsUnderItEveryTime) {
    // The expected blend for one channel, with 127 added before dividing by 255 to round to
    // nearest. The text colour's own alpha byte is not used. The resulting alpha adds coverage to
    // what remains of the old one: coverage 128 over alpha 128 gives 128 + 64 = 192.
    const auto blend = [](Pixel d, Pixel c, unsigned a) {
        Pixel out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const unsigned dc = (d >> shift) & 0xFFu, cc = (c >> shift) & 0xFFu;
            out |= ((dc * (255 - a) + cc * a + 127) / 255) << shift;
        }
        return out | ((a + ((d >> 24) * (255 - a) + 127) / 255) << 24);
    };
    struct Case {
        const char* name;
        Pixel under;
        Pixel color;
        LONG x, y;
        bool speck; // under the first glyph's coverage 0, one pixel of another colour
    };
    // The order of the cases matters, since they share one font. Each draw follows one with the
    // same or different colours, so blended glyphs kept from an earlier draw would show if reused
    // over the wrong background, in the wrong colour or across a pixel that breaks the uniform
    // background.
    const Case cases[] = {
        {"over orange", kOrange, kBlue, 1, 1, false},
        {"the same again", kOrange, kBlue, 1, 1, false},
        {"elsewhere over the same", kOrange, kBlue, 5, 2, false},
        {"over white", kWhite, kBlue, 1, 1, false},
        {"in another colour", kWhite, 0xFFFF0000u, 1, 1, false},
        {"over a speck", kWhite, 0xFFFF0000u, 1, 1, true},
        {"over orange again", kOrange, kBlue, 1, 1, false},
        {"over a translucent colour", 0x80FF0000u, kBlue, 2, 1, false},
        {"clipped", kOrange, kBlue, -1, -2, false},
    };
    // Declared outside the loop on purpose: a new font for each case would have nothing kept from
    // the draw before, and the test would no longer cover reuse.
    const Font font = TinyFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = Make(12, 7, c.under);
        // One row down and one column right of the text's origin is the second mask pixel of 'a',
        // whose coverage is 0. The blue speck has to come through unchanged, though the pixels
        // around it are white.
        if (c.speck)
            s.pixels[std::size_t(c.y + 1) * 12 + std::size_t(c.x + 1)] = kBlue;
        std::vector<Pixel> expected(s.pixels.begin(), s.pixels.end());
        LONG pen = c.x;
        for (char16_t ch : std::u16string_view(u"a\u0101a")) {
            const Glyph& g = font.GlyphFor(ch);
            for (int row = 0; row < g.height; ++row)
                for (int col = 0; col < g.width; ++col) {
                    const LONG x = pen + g.left + col, y = c.y + g.top + row;
                    // Skipping pixels here leaves the pen position alone, so a glyph that is
                    // partly or wholly off the surface still moves the next one along.
                    if (x < 0 || x >= 12 || y < 0 || y >= 7)
                        continue;
                    Pixel& p = expected[std::size_t(y) * 12 + std::size_t(x)];
                    p = blend(p, c.color,
                              font.coverage[g.offset + std::size_t(row * g.width + col)]);
                }
            pen += g.advance;
        }
        winsys::DrawText(s, font, c.x, c.y, u"a\u0101a", c.color, false, kWhite);
        // Compared as a plain condition, so a failure does not print all 84 pixels; the trace
        // names the case.
        EXPECT_TRUE(s.pixels == expected);
    }
}

// Bitmaps --------------------------------------------------------------------

TEST(SurfaceTest, BitmapBlendsByItsAlphaRoundedToNearest) {
    // The second colour of each pair has alpha 0 because the loop below fills that byte with every
    // value from 0 to 255.
    const std::pair<Pixel, Pixel> pairs[] = {
        {kOrange, 0x000000FFu},
        {0xFF123456u, 0x00FEDCBAu},
        {0xFF000000u, 0x00FFFFFFu},
        {kWhite, 0x00000000u},
    };
    for (const auto& [dst, rgb] : pairs) {
        Bitmap image;
        image.width = 256;
        image.height = 1;
        // The counter is an unsigned Pixel, so shifting values of 128 and above into the top byte
        // does not overflow a signed int.
        for (Pixel a = 0; a < 256; ++a)
            image.pixels.push_back((a << 24) | rgb);
        Surface s = Make(256, 1, dst);
        winsys::DrawBitmap(s, 0, 0, image);
        for (int a = 0; a < 256; ++a) {
            // The destination is opaque in every pair, so the result must stay opaque whatever the
            // image's alpha.
            Pixel want = 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                const double d = double((dst >> shift) & 0xFF);
                const double c = double((rgb >> shift) & 0xFF);
                // The image's colours are weighted by alpha here, so they are not premultiplied.
                // With whole-number channels a fraction of 255 is never exactly one half, so there
                // is no tie to settle: green going from 127 to 0 at alpha 1 is 126.502 and stays
                // 127, and at alpha 2 it is 126.004 and becomes 126.
                want |= Pixel(std::lround(d + (c - d) * a / 255.0)) << shift;
            }
            ASSERT_EQ(s.At(a, 0), want)
                << std::hex << "dst " << dst << " src " << rgb << std::dec << " alpha " << a;
        }
    }
}

TEST(SurfaceTest, BitmapIsClippedToTheSurface) {
    // Opaque 3 x 3 image: 1..9 in the blue channel.
    Bitmap image;
    image.width = 3;
    image.height = 3;
    // Every pixel has its own value, so a picture shows not only where the image was clipped but
    // also which of its pixels landed where.
    for (Pixel v = 1; v <= 9; ++v)
        image.pixels.push_back(0xFF000000u | v);
    struct Case {
        LONG x, y;
        std::vector<std::string> picture;
    };
    // At (2,-2) the first two image rows are above the surface and the third column is past its
    // right edge, so only 7 and 8 remain, in the top right corner. At kMax - 1 the image's right
    // edge would be past the largest LONG.
    const Case cases[] = {
        {0, 0, {"123.", "456.", "789.", "...."}},
        {-1, -1, {"56..", "89..", "....", "...."}},
        {3, 3, {"....", "....", "....", "...1"}},
        {2, -2, {"..78", "....", "....", "...."}},
        {kMin, kMin, {"....", "....", "....", "...."}},
        {kMax, kMax, {"....", "....", "....", "...."}},
        {kMax - 1, 0, {"....", "....", "....", "...."}},
    };
    std::vector<std::pair<Pixel, char>> legend = {{kWhite, '.'}};
    for (Pixel v = 1; v <= 9; ++v)
        legend.push_back({0xFF000000u | v, char('0' + v)});
    for (const Case& c : cases) {
        Surface s = Make(4, 4);
        winsys::DrawBitmap(s, c.x, c.y, image);
        EXPECT_EQ(Picture(s, legend), c.picture) << c.x << "," << c.y;
    }
}

// At a scale ----------------------------------------------------------------

using velmora_test::kScales;
using velmora_test::ScaleRow;

// A logical w x h area at the row's scale, and for each device column and row
// the logical one whose span holds it, found by walking the spans.
struct Scaled {
    Surface s;
    // Both are indexed by device coordinate and hold the logical one, so their sizes match the
    // surface's width and height if ResizeLogical and the row's Device agree.
    std::vector<int> logicalX, logicalY;
};

Scaled MakeScaled(const ScaleRow& row, int w, int h, Pixel fill = kWhite) {
    Scaled out;
    out.s.ResizeLogical(w, h, row.Value(), fill);
    // Logical pixel x owns device pixels Device(x) up to but not including Device(x + 1). If
    // Device(1) is 2 and Device(2) is 3, x = 1 owns device pixel 2 alone. Appending the spans in
    // order makes the vector's index the device coordinate, which relies on Device(0) being 0.
    const auto spans = [&row](int logical) {
        std::vector<int> of;
        for (int x = 0; x < logical; ++x)
            for (i64 p = row.Device(x); p < row.Device(x + 1); ++p)
                of.push_back(x);
        return of;
    };
    out.logicalX = spans(w);
    out.logicalY = spans(h);
    return out;
}

TEST(SurfaceScaleTest, ASurfaceIsItsLogicalAreaInDevicePixels) {
    for (const ScaleRow& row : kScales) {
        Surface s;
        s.ResizeLogical(600, 400, row.Value());
        // The size is the device position of the far edge, so it ends exactly where the last
        // logical pixel's span does.
        EXPECT_EQ(s.width, row.Device(600)) << testing::PrintToString(row);
        EXPECT_EQ(s.height, row.Device(400)) << testing::PrintToString(row);
        EXPECT_EQ(s.scale, row.Value());
        EXPECT_EQ(s.pixels.size(), std::size_t(s.width) * std::size_t(s.height));
    }
    Surface s;
    // An excessive scale is limited to kMaxScale, and the scale stored is the one in force, not
    // the one asked for.
    s.ResizeLogical(600, 400, 1e6);
    EXPECT_EQ(s.scale, winsys::kMaxScale);
    // NaN compares false with everything and would slip through a plain minimum and maximum. The
    // expected result is scale 1, not the scale left from the call before.
    s.ResizeLogical(600, 400, std::nan(""));
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_EQ(s.width, 600);
}

// Where a rectangle's outline lies at a scale, from the rule: inside its
// device box, D(left) to D(right) across and D(top) to D(bottom) down, the
// pen's width from each side of it inwards.
bool OnOutline(const ScaleRow& row, const CRect& r, i64 x, i64 y) {
    const i64 x0 = row.Device(r.left), x1 = row.Device(r.right);
    const i64 y0 = row.Device(r.top), y1 = row.Device(r.bottom);
    // The width is taken inwards from each side, so a box less than two pens across is all
    // outline. An empty or inverted rectangle has no x or y within its half-open range, and the
    // function returns false throughout.
    const int p = row.Pen();
    return x >= x0 && x < x1 && y >= y0 && y < y1 &&
           (x < x0 + p || x >= x1 - p || y < y0 + p || y >= y1 - p);
}

struct RectangleCase {
    CRect r;
    bool pen, brush;
};
// Besides ordinary rectangles the list has a single logical pixel, one crossing each pair of
// opposite corners of the surface, one logical row spanning the LONG limits, and an empty one.
const RectangleCase kScaledRectangles[] = {
    {{1, 1, 9, 7}, true, true},       {{0, 0, 12, 9}, true, true},
    {{2, 1, 10, 8}, false, true},     {{3, 2, 8, 6}, true, false},
    {{4, 4, 5, 5}, true, true},       {{1, 1, 3, 8}, true, true},
    {{-3, -2, 4, 5}, true, true},     {{8, 6, 20, 20}, true, true},
    {{kMin, 3, kMax, 4}, true, true}, {{kMin, kMin, kMax, kMax}, true, true},
    {{5, 5, 5, 8}, true, true},       {{0, 0, 12, 9}, true, false},
};

// A fill covers the spans of its logical pixels, as at scale 1; an outline
// is the pen's width thick on all four sides, the fill taking the rest of
// the rectangle's device box.
TEST(SurfaceScaleTest, RectanglesFillTheirSpansAndOutlineThemWithThePensWidth) {
    const Pixel pen = kBlue, brush = kOrange;
    for (const ScaleRow& row : kScales) {
        for (const RectangleCase& c : kScaledRectangles) {
            // This surface at scale 1 receives only the brush and supplies the expected fill: each
            // device pixel outside the outline must match the logical pixel whose span holds it.
            // The outline cannot be taken from here, as its thickness is the pen's width and not
            // the span of a logical pixel.
            Surface logical = Make(12, 9);
            winsys::DrawRectangle(logical, c.r, nullptr, c.brush ? &brush : nullptr);
            Scaled d = MakeScaled(row, 12, 9);
            winsys::DrawRectangle(d.s, c.r, c.pen ? &pen : nullptr, c.brush ? &brush : nullptr);
            int wrong = 0;
            for (int y = 0; y < d.s.height; ++y) {
                for (int x = 0; x < d.s.width; ++x) {
                    const Pixel want =
                        c.pen && OnOutline(row, c.r, x, y)
                            ? pen
                            : logical.At(d.logicalX[std::size_t(x)], d.logicalY[std::size_t(y)]);
                    // Every mismatch is counted but only the first three are reported one by one,
                    // so a wholly wrong rectangle does not flood the log.
                    if (d.s.At(x, y) != want && ++wrong <= 3)
                        ADD_FAILURE()
                            << testing::PrintToString(row) << " device " << x << "," << y << " of "
                            << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The outline's thickness on each side of a rectangle well inside the
// surface, counted along the row and the column through its middle.
TEST(SurfaceScaleTest, AnOutlineIsThePensWidthOnEverySideAtEveryScale) {
    const Pixel pen = kBlue, brush = kOrange;
    for (const ScaleRow& row : kScales) {
        // Each rectangle keeps at least one logical pixel free on every side, so the checks just
        // outside the left and right edges read pixels that exist.
        for (const CRect& r : {CRect(1, 1, 11, 8), CRect(2, 3, 9, 7), CRect(3, 2, 10, 6)}) {
            Scaled d = MakeScaled(row, 12, 9);
            winsys::DrawRectangle(d.s, r, &pen, &brush);
            const int midX = int(row.Device((r.left + r.right) / 2));
            const int midY = int(row.Device((r.top + r.bottom) / 2));
            // Counts pen pixels from a starting point in one direction until another colour or the
            // surface's edge. The brush inside is what ends the count, so a rectangle without a
            // fill between its sides would give a wrong thickness.
            const auto run = [&](int x, int y, int dx, int dy) {
                int n = 0;
                for (; x >= 0 && y >= 0 && x < d.s.width && y < d.s.height && d.s.At(x, y) == pen;
                     x += dx, y += dy)
                    ++n;
                return n;
            };
            // Right and bottom are exclusive in device pixels too, so one is subtracted to start
            // on the last pixel inside.
            const int left = int(row.Device(r.left)), right = int(row.Device(r.right)) - 1;
            const int top = int(row.Device(r.top)), bottom = int(row.Device(r.bottom)) - 1;
            const std::string at = testing::PrintToString(row) + " rectangle " +
                                   std::to_string(r.left) + "," + std::to_string(r.top);
            EXPECT_EQ(run(left, midY, 1, 0), row.Pen()) << at << ", left";
            EXPECT_EQ(run(right, midY, -1, 0), row.Pen()) << at << ", right";
            EXPECT_EQ(run(midX, top, 0, 1), row.Pen()) << at << ", top";
            EXPECT_EQ(run(midX, bottom, 0, -1), row.Pen()) << at << ", bottom";
            EXPECT_NE(d.s.At(left - 1, midY), pen) << at << ", left of it";
            EXPECT_NE(d.s.At(right + 1, midY), pen) << at << ", right of it";
        }
    }
}

TEST(SurfaceScaleTest, FocusRectangleInvertsItsOutlinesDevicePixelsOfEvenSum) {
    const CRect cases[] = {{1, 1, 9, 7}, {0, 0, 12, 9},  {2, 3, 3, 8},
                           {2, 3, 9, 4}, {-2, -2, 4, 4}, {kMin, kMin, kMax, kMax},
                           {4, 4, 6, 6}};
    for (const ScaleRow& row : kScales) {
        for (const CRect& r : cases) {
            Scaled d = MakeScaled(row, 12, 9);
            // The right half is orange, so the focus rectangles are checked over two colours, as
            // in the test at scale 1.
            winsys::DrawRectangle(d.s, CRect(6, 0, 12, 9), nullptr, &kOrange);
            const Surface before = d.s;
            winsys::DrawFocusRectangle(d.s, r);
            int wrong = 0;
            for (int y = 0; y < d.s.height; ++y) {
                for (int x = 0; x < d.s.width; ++x) {
                    const bool on = OnOutline(row, r, x, y);
                    const Pixel was = before.At(x, y);
                    // The parity is that of device coordinates. Where the pen is wider than one
                    // pixel the outline becomes a checkerboard rather than larger blocks inverted
                    // together.
                    const Pixel want = on && (x + y) % 2 == 0 ? was ^ 0x00FFFFFFu : was;
                    wrong += d.s.At(x, y) != want;
                }
            }
            EXPECT_EQ(wrong, 0) << testing::PrintToString(row) << " focus " << r.left << ","
                                << r.top << "," << r.right << "," << r.bottom;
            winsys::DrawFocusRectangle(d.s, r);
            EXPECT_EQ(d.s.pixels, before.pixels) << "drawn twice, it takes itself away";
        }
    }
}

// A line at a scale, from the rule: the thin line between the device
// positions of its ends, with the pen's square put down right of and below
// each pixel it lights. The thin line is taken on the surface grown by the
// pen's width less one to the left and above, where its squares still reach.
std::vector<Pt> ReferenceScaledLine(const ScaleRow& row, LONG x0, LONG y0, LONG x1, LONG y1, int w,
                                    int h) {
    const int pen = row.Pen();
    // Shifting everything by pen - 1 moves the grown surface's corner to 0,0, where ReferenceLine
    // starts. With a pen of 2, a thin pixel at device x = -1 becomes 0, is kept, and its square
    // still covers column 0 of the real surface.
    const i64 m = pen - 1;
    std::vector<Pt> out;
    for (const Pt& p : ReferenceLine(row.Device(x0) + m, row.Device(y0) + m, row.Device(x1) + m,
                                     row.Device(y1) + m, w + pen - 1, h + pen - 1))
        for (int j = 0; j < pen; ++j)
            for (int k = 0; k < pen; ++k) {
                // The shift is taken off again and the square extends right and down only. The
                // check that follows drops the parts beyond the real surface.
                const Pt q{p.x - int(m) + j, p.y - int(m) + k};
                if (q.x >= 0 && q.y >= 0 && q.x < w && q.y < h)
                    out.push_back(q);
            }
    std::sort(out.begin(), out.end());
    // Squares of neighbouring pixels overlap, while Lit lists a pixel once. std::unique removes
    // only adjacent duplicates, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A line across or down lies on the spans of its logical pixels: at any
// scale it is the pen's width across, from the first device pixel of its
// row or column; at a whole scale it covers the whole span of every logical
// pixel it lights at scale 1, and lights nothing outside those spans but the
// pen's reach into its end point's.
TEST(SurfaceScaleTest, ALineAcrossOrDownLiesOnItsLogicalPixelsSpans) {
    struct Case {
        LONG x0, y0, x1, y1;
    };
    const Case cases[] = {
        {2, 3, 20, 3}, {20, 3, 2, 3}, {5, 1, 5, 14},   {5, 14, 5, 1},
        {0, 7, 24, 7}, {24, 7, 0, 7}, {12, 0, 12, 16}, {12, 16, 12, 0},
    };
    for (const ScaleRow& row : kScales) {
        for (const Case& c : cases) {
            const std::string at = testing::PrintToString(row) + ": " + std::to_string(c.x0) + "," +
                                   std::to_string(c.y0) + " -> " + std::to_string(c.x1) + "," +
                                   std::to_string(c.y1);
            Surface logical = Make(24, 16);
            winsys::DrawLine(logical, c.x0, c.y0, c.x1, c.y1, kBlue);
            Scaled d = MakeScaled(row, 24, 16);
            winsys::DrawLine(d.s, c.x0, c.y0, c.x1, c.y1, kBlue);
            const bool across = c.y0 == c.y1;
            const i64 first = row.Device(across ? c.y0 : c.x0);
            const int extent = across ? d.s.height : d.s.width;
            // Across the line, in the middle: the pen's width from the first device pixel.
            const int along = int(row.Device(across ? (c.x0 + c.x1) / 2 : (c.y0 + c.y1) / 2));
            std::vector<i64> lit, want;
            for (int v = 0; v < extent; ++v)
                if ((across ? d.s.At(along, v) : d.s.At(v, along)) == kBlue)
                    lit.push_back(v);
            // The upper limit cuts the expected run at the surface's edge, since the scan above
            // cannot see further either.
            for (i64 v = first; v < first + row.Pen() && v < extent; ++v)
                want.push_back(v);
            EXPECT_EQ(lit, want) << at;
            // At a fractional scale the spans differ in width while the pen's does not, so a line
            // need not fill them exactly; only the cross-section is checked there.
            if (row.den != 1)
                continue;
            int missing = 0, beside = 0;
            for (int y = 0; y < d.s.height; ++y) {
                for (int x = 0; x < d.s.width; ++x) {
                    const int lx = d.logicalX[std::size_t(x)], ly = d.logicalY[std::size_t(y)];
                    const bool on = logical.At(lx, ly) == kBlue;
                    // The thin line stops one device pixel short of its end, but the pen's square
                    // can carry on into the end point's span. Lit pixels there are accepted, and
                    // unlike the others they are not required.
                    const bool end = lx == c.x1 && ly == c.y1;
                    missing += on && d.s.At(x, y) != kBlue;
                    beside += !on && !end && d.s.At(x, y) == kBlue;
                }
            }
            EXPECT_EQ(missing, 0) << at << ": pixels of its logical pixels' spans left out";
            EXPECT_EQ(beside, 0) << at << ": pixels off its logical pixels' spans";
        }
    }
}

TEST(SurfaceScaleTest, LinesAreDrawnAtDeviceResolutionWithThePensWidth) {
    struct Case {
        LONG x0, y0, x1, y1;
    };
    // The list mixes both directions of straight lines, diagonals, other slopes, a line of no
    // length, which lights nothing, and lines to the LONG limits. Scaled up, those limits pass 32
    // bits, so the reference takes its device positions as 64-bit values.
    const Case cases[] = {
        {2, 3, 20, 3},
        {20, 3, 2, 3},
        {5, 1, 5, 14},
        {5, 14, 5, 1},
        {1, 1, 14, 14},
        {14, 1, 1, 14},
        {0, 0, 20, 7},
        {3, 14, 9, 0},
        {0, 7, 24, 7},
        {12, 0, 12, 16},
        {-5, -5, 30, 9},
        {3, 3, 3, 3},
        {kMin, 5, kMax, 9},
        {8, kMin, 8, kMax},
        {kMin, kMin, kMax, kMax},
        {kMax, kMin, kMin, kMax},
        {1400, -900, 10, 8},
    };
    for (const ScaleRow& row : kScales) {
        for (const Case& c : cases) {
            Scaled d = MakeScaled(row, 24, 16);
            winsys::DrawLine(d.s, c.x0, c.y0, c.x1, c.y1, kBlue);
            EXPECT_EQ(Lit(d.s),
                      ReferenceScaledLine(row, c.x0, c.y0, c.x1, c.y1, d.s.width, d.s.height))
                << testing::PrintToString(row) << ": " << c.x0 << "," << c.y0 << " -> " << c.x1
                << "," << c.y1;
        }
    }
}

TEST(SurfaceScaleTest, RandomLinesAtAScaleMatchTheReference) {
    std::mt19937 rng(20250301);
    const auto full = [&] { return LONG(std::uint32_t(rng())); };
    const auto near = [&](int lo, int hi) { return LONG(lo + int(rng() % unsigned(hi - lo + 1))); };
    for (int n = 0; n < 1200; ++n) {
        // Scales are taken in turn, so every one in the table is used as long as it has no more
        // than 1200 rows.
        const ScaleRow& row = kScales[std::size_t(n) % std::size(kScales)];
        LONG x0, y0, x1, y1;
        x0 = near(-10, 40), y0 = near(-10, 30);
        // One line in three has its far end anywhere in the LONG range; the others stay around the
        // 30 x 20 logical area, where most of them leave visible pixels.
        if (n % 3 == 0)
            x1 = full(), y1 = full();
        else
            x1 = near(-10, 40), y1 = near(-10, 30);
        Scaled d = MakeScaled(row, 30, 20);
        winsys::DrawLine(d.s, x0, y0, x1, y1, kBlue);
        ASSERT_EQ(Lit(d.s), ReferenceScaledLine(row, x0, y0, x1, y1, d.s.width, d.s.height))
            << testing::PrintToString(row) << " line " << n << ": " << x0 << "," << y0 << " -> "
            << x1 << "," << y1;
    }
}

TEST(SurfaceScaleTest, TextAndBitmapsStartAtTheDevicePositionOfTheirLogicalOne) {
    const Font font = TinyFont(); // a font rendered for the scale: its cells are device pixels
    Bitmap image;
    image.width = 2;
    image.height = 2;
    image.pixels.assign(4, kBlue);
    for (const ScaleRow& row : kScales) {
        SCOPED_TRACE(testing::PrintToString(row));
        Scaled text = MakeScaled(row, 12, 8, kOrange);
        // Opaque white over an orange surface makes the cell's extent visible, including the
        // pixels where the glyph has no coverage.
        winsys::DrawText(text.s, font, 3, 2, u"a", kBlue, true, kWhite);
        const i64 x = row.Device(3), y = row.Device(2);
        // The cell, 4 x 5 device pixels, is filled; 'a' sits one row down.
        for (int py = 0; py < text.s.height; ++py) {
            for (int px = 0; px < text.s.width; ++px) {
                // The cell's 4 x 5 size is the advance of 'a' and the font's height, used
                // unscaled. Only its corner goes through Device, so the same size is expected at
                // every scale.
                const bool cell = px >= x && px < x + 4 && py >= y && py < y + 5;
                if (!cell) {
                    ASSERT_EQ(text.s.At(px, py), kOrange) << px << "," << py;
                }
            }
        }
        EXPECT_EQ(text.s.At(int(x), int(y)), kWhite);
        EXPECT_EQ(text.s.At(int(x), int(y) + 1), kBlue) << "the glyph's first pixel";
        EXPECT_EQ(text.s.At(int(x) + 1, int(y) + 1), kWhite) << "coverage 0";

        Scaled picture = MakeScaled(row, 12, 8);
        winsys::DrawBitmap(picture.s, 5, 3, image);
        std::vector<Pt> want;
        // The two loops count device pixels from the scaled corner: the 2 x 2 image covers four
        // pixels at every scale. Multiplying the offsets by the scale would describe a stretched
        // image instead.
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                want.push_back({int(row.Device(5)) + dx, int(row.Device(3)) + dy});
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Lit(picture.s), want) << "image pixels one to one";
    }
}

} // namespace
