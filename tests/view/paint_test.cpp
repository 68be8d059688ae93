// SPDX-License-Identifier: MIT
// The main dialog's frame, read back from its client surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "scene/projection.h"
#include "scene/transforms.h"
#include "tests/support/program_test.h"
#include "tests/view/first_frame.h"

namespace {

using namespace velmora_test;
using winsys::Pixel;
using winsys::Surface;

using velmora_test::kFirstFrameEdges;
using velmora_test::Segment;

double DistanceToSegment(double px, double py, const Segment& s) {
    const double dx = s.b.x - s.a.x;
    const double dy = s.b.y - s.a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.a.x) * dx + (py - s.a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.a.x + t * dx), py - (s.a.y + t * dy));
}

// Whether the line of `s` is lit in blue where it crosses major coordinate
// `m`: at the nearest minor pixel, or at either one when the line passes
// exactly halfway between two.
bool LitAt(const Surface& surface, const Segment& s, int m) {
    const bool xMajor = std::abs(s.b.x - s.a.x) >= std::abs(s.b.y - s.a.y);
    const double m0 = xMajor ? s.a.x : s.a.y;
    const double m1 = xMajor ? s.b.x : s.b.y;
    const double n0 = xMajor ? s.a.y : s.a.x;
    const double n1 = xMajor ? s.b.y : s.b.x;
    const double n = n0 + (m - m0) * (n1 - n0) / (m1 - m0);
    std::vector<int> candidates;
    if (std::abs(n - std::floor(n) - 0.5) < 1e-9)
        candidates = {int(std::floor(n)), int(std::ceil(n))};
    else
        candidates = {int(std::lround(n))};
    for (int c : candidates) {
        const int x = xMajor ? m : c;
        const int y = xMajor ? c : m;
        if (x >= 0 && y >= 0 && x < surface.width && y < surface.height &&
            surface.At(x, y) == kBlue)
            return true;
    }
    return false;
}

// Whether every pixel strictly between the ends of `s` is lit.
bool SegmentLit(const Surface& surface, const Segment& s) {
    const bool xMajor = std::abs(s.b.x - s.a.x) >= std::abs(s.b.y - s.a.y);
    const int m0 = xMajor ? s.a.x : s.a.y;
    const int m1 = xMajor ? s.b.x : s.b.y;
    const int dir = m1 > m0 ? 1 : -1;
    for (int m = m0 + dir; m != m1; m += dir)
        if (!LitAt(surface, s, m))
            return false;
    return true;
}

bool InRect(int x, int y, const CRect& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The text cells of the six labels, in the context's default font.
std::vector<CRect> LabelCells(const winsys::Font& font) {
    std::vector<CRect> cells;
    for (const ButtonLabel& label : g_labels)
        cells.emplace_back(label.x, label.y, label.x + font.TextWidth(label.text),
                           label.y + font.height);
    return cells;
}

bool InPanel(int x, int y, const std::vector<CRect>& labelCells) {
    for (const CRect& r : g_buttons)
        if (InRect(x, y, r))
            return true;
    for (const CRect& r : labelCells)
        if (InRect(x, y, r))
            return true;
    return false;
}

class PaintTest : public ProgramTest {};

TEST_F(PaintTest, FirstFrameShowsTheStartingCubeOverTheAxesOnAWhiteField) {
    Run([&](CMyVelmoraDlg& w) {
        const Surface& s = w.ClientSurface();
        ASSERT_EQ(s.width, 600);
        ASSERT_EQ(s.height, 400);

        for (const Segment& e : kFirstFrameEdges) {
            EXPECT_EQ(s.At(e.a.x, e.a.y), kBlue) << "corner " << e.a.x << "," << e.a.y;
            EXPECT_TRUE(SegmentLit(s, e))
                << e.a.x << "," << e.a.y << " to " << e.b.x << "," << e.b.y;
        }
        // Edge 0 in full, from its start down to the corner where it ends.
        for (int y = 66; y <= 333; ++y)
            EXPECT_EQ(s.At(433, y), kBlue) << y;

        // The axes cover y 0 to 399 and x 0 to 599, the border included; the
        // edges that cross them are drawn over them.
        for (int y = 0; y < 400; ++y) {
            const bool crossing = y == 66 || y == 125 || y == 275 || y == 333;
            EXPECT_EQ(s.At(300, y), crossing ? kBlue : kOrange) << "x 300, y " << y;
        }
        for (int x = 0; x < 600; ++x) {
            const bool crossing = x == 166 || x == 225 || x == 375 || x == 433;
            EXPECT_EQ(s.At(x, 200), crossing ? kBlue : kOrange) << "x " << x << ", y 200";
        }

        // Outside the panel every pixel is accounted for: blue only on an
        // edge, orange on the axes, black on the border, white elsewhere.
        const std::vector<CRect> labelCells = LabelCells(backend.DefaultFont());
        int wrong = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 600; ++x) {
                if (InPanel(x, y, labelCells))
                    continue;
                const Pixel p = s.At(x, y);
                if (p == kBlue) {
                    bool onEdge = false;
                    for (const Segment& e : kFirstFrameEdges)
                        onEdge = onEdge || DistanceToSegment(x, y, e) <= 1.0;
                    if (!onEdge && ++wrong <= 5)
                        ADD_FAILURE() << "stray blue at " << x << "," << y;
                    continue;
                }
                const bool border = x == 0 || y == 0 || x == 599 || y == 399;
                const Pixel expected = x == 300 || y == 200 ? kOrange : border ? kBlack : kWhite;
                if (p != expected && ++wrong <= 5)
                    ADD_FAILURE() << std::hex << "pixel " << std::dec << x << "," << y << " is "
                                  << std::hex << p << ", not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    });
}

TEST_F(PaintTest, ButtonsAreOrangeSquaresOutlinedInBlueUnderBlueLabels) {
    Run([&](CMyVelmoraDlg& w) {
        const Surface& s = w.ClientSurface();
        for (int i = 0; i < 12; ++i) {
            const CRect& r = g_buttons[i];
            ASSERT_EQ(r.Width(), 20);
            ASSERT_EQ(r.Height(), 20);
            for (int y = r.top - 1; y <= r.bottom; ++y) {
                for (int x = r.left - 1; x <= r.right; ++x) {
                    const bool outside = x < r.left || y < r.top || x >= r.right || y >= r.bottom;
                    const bool outline = !outside && (x == r.left || y == r.top ||
                                                      x == r.right - 1 || y == r.bottom - 1);
                    const Pixel p = s.At(x, y);
                    if (outside)
                        EXPECT_EQ(p, kWhite) << "button " << i << " at " << x << "," << y;
                    else if (outline)
                        EXPECT_EQ(p, kBlue) << "button " << i << " at " << x << "," << y;
                    else
                        EXPECT_TRUE(p == kOrange || p == kBlue)
                            << "button " << i << " at " << x << "," << y;
                }
            }
            // Below the label's glyphs the fill shows.
            EXPECT_EQ(s.At(r.left + 2, r.bottom - 3), kOrange) << "button " << i;
        }

        // Each glyph is blue; around the glyphs the buttons show through,
        // since the labels are drawn transparently.
        const winsys::Font& font = backend.DefaultFont();
        for (const ButtonLabel& label : g_labels) {
            std::vector<CRect> glyphs;
            int pen = label.x;
            for (const char16_t* c = label.text; *c != 0; ++c) {
                const winsys::Glyph& g = font.GlyphFor(*c);
                glyphs.emplace_back(pen + g.left, label.y + g.top, pen + g.left + g.width,
                                    label.y + g.top + g.height);
                pen += g.advance;
            }
            const CRect cell(label.x, label.y, pen, label.y + font.height);
            int glyphPixels = 0;
            for (int y = cell.top; y < cell.bottom; ++y) {
                for (int x = cell.left; x < cell.right; ++x) {
                    const bool underGlyph =
                        std::any_of(glyphs.begin(), glyphs.end(),
                                    [&](const CRect& g) { return InRect(x, y, g); });
                    if (underGlyph) {
                        ++glyphPixels;
                        EXPECT_EQ(s.At(x, y), kBlue) << "glyph pixel " << x << "," << y;
                        continue;
                    }
                    for (const CRect& r : g_buttons) {
                        if (x > r.left && y > r.top && x < r.right - 1 && y < r.bottom - 1) {
                            EXPECT_EQ(s.At(x, y), kOrange) << "behind the text " << x << "," << y;
                        }
                    }
                }
            }
            EXPECT_GT(glyphPixels, 0) << "a label with no visible glyph";
        }
    });
}

TEST_F(PaintTest, ButtonsCoverAnEdgeThatRunsThroughThePanelAndEdgesCoverTheAxes) {
    Run([&](CMyVelmoraDlg& w) {
        // Edge 0 becomes a vertical line at x 20 from y 20 down to y 300,
        // through the minus column and across the horizontal axis.
        g_shape[0].Set(-280.0f, 180.0f, 0.0f);
        g_shape[1].Set(-280.0f, -100.0f, 0.0f);
        w.SendMessage(WM_PAINT);
        const Surface& s = w.ClientSurface();
        EXPECT_EQ(s.At(20, 25), kOrange) << "inside button 0";
        EXPECT_EQ(s.At(20, 29), kBlue) << "button 0's outline";
        EXPECT_EQ(s.At(20, 32), kBlue) << "the gap between buttons 0 and 2";
        EXPECT_EQ(s.At(20, 150), kOrange) << "inside button 10";
        EXPECT_EQ(s.At(20, 170), kBlue) << "below the panel";
        EXPECT_EQ(s.At(20, 200), kBlue) << "over the horizontal axis";
        EXPECT_EQ(s.At(20, 300), kWhite) << "the end point";
    });
}

TEST_F(PaintTest, EachFrameWipesThePreviousOneInsideTheField) {
    Run([&](CMyVelmoraDlg& w) {
        const winsys::SurfacePixels first = w.ClientSurface().pixels;
        MoveX(50);
        w.SendMessage(WM_PAINT);
        const winsys::SurfacePixels moved = w.ClientSurface().pixels;
        EXPECT_NE(moved, first);
        EXPECT_EQ(first[150 * 600 + 166], kBlue);
        EXPECT_EQ(moved[150 * 600 + 166], kWhite) << "the old left edge is gone";

        // Back where it was, the picture is the first frame again, pixel
        // for pixel: nothing of the moved cube is left.
        MoveX(-50);
        w.SendMessage(WM_PAINT);
        EXPECT_EQ(w.ClientSurface().pixels, first);
    });
}

TEST_F(PaintTest, AFarCornerGetsItsLineAndWhatLeavesTheFieldStays) {
    Run([&](CMyVelmoraDlg& w) {
        // A larger client area shows what the frame draws beyond 600 x 400.
        Window(w).SetClientSize(1500, 1000);
        const float nearZ = g_shape[0].z;
        g_shape[0].z = 3000.0f;
        const ScreenPoint far = ProjectPoint(g_shape[0]);
        ASSERT_EQ(far, (ScreenPoint{1400, -900}));
        const Segment edge{far, ProjectPoint(g_shape[1])};
        w.SendMessage(WM_PAINT);
        const Surface& s = w.ClientSurface();
        EXPECT_TRUE(LitAt(s, edge, 300)) << "inside the field";
        EXPECT_TRUE(LitAt(s, edge, 100)) << "beyond x 599";
        EXPECT_TRUE(LitAt(s, edge, 0)) << "where it enters the surface";
        EXPECT_EQ(s.At(600, 200), kWhite) << "the axis stops at x 599";
        EXPECT_EQ(s.At(300, 400), kWhite) << "the axis stops at y 399";
        EXPECT_EQ(s.At(600, 0), kWhite) << "the background stops at x 599";

        g_shape[0].z = nearZ;
        w.SendMessage(WM_PAINT);
        EXPECT_FALSE(LitAt(s, edge, 300)) << "wiped by the next background";
        EXPECT_TRUE(LitAt(s, edge, 100)) << "outside the field, left as it was";
    });
}

// Records what reaches the default handling while painting.
class CIconEraseDlg : public CMyVelmoraDlg {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ICONERASEBKGND) {
            ++erases;
            fromPaintContext = dynamic_cast<CPaintDC*>(reinterpret_cast<HDC>(wParam)) != nullptr;
            secondParam = lParam;
            paintBegun = !NeedsPaint();
        }
        return CMyVelmoraDlg::DefWindowProc(message, wParam, lParam);
    }
    int erases = 0;
    bool fromPaintContext = false;
    LPARAM secondParam = -1;
    bool paintBegun = false;
};

TEST_F(PaintTest, MinimisedTheIconIsErasedAndCentredThenTheFrameFollows) {
    Run<CIconEraseDlg>([&](CIconEraseDlg& w) {
        winsys::HeadlessWindow& native = Window(w);
        const Surface& s = w.ClientSurface();

        int presents = native.Presents();
        w.SendMessage(WM_PAINT);
        EXPECT_EQ(native.Presents() - presents, 1) << "one context, released once";
        EXPECT_EQ(w.erases, 0) << "no icon to erase while the window is open";

        // A client 36 wide centres the 32-pixel icon at x 2; the height puts
        // it below the field, where the frame does not paint over it.
        native.SetMinimized(true);
        native.SetClientSize(36, 1000);
        w.Invalidate();
        presents = native.Presents();
        backend.PumpPaints();
        EXPECT_EQ(native.Presents() - presents, 2) << "the paint context, then the frame's";
        EXPECT_EQ(w.erases, 1);
        EXPECT_TRUE(w.fromPaintContext);
        EXPECT_EQ(w.secondParam, 0);
        EXPECT_TRUE(w.paintBegun) << "the update region is valid once the context is made";

        const int top = (1000 - 32 + 1) / 2;
        for (int y = top - 1; y <= top + 32; ++y) {
            for (int x = 0; x < 36; ++x) {
                const bool icon = x >= 2 && x < 34 && y >= top && y < top + 32;
                EXPECT_EQ(s.At(x, y) == kIcon, icon) << x << "," << y;
            }
        }
        EXPECT_EQ(s.At(0, 0), kBlack) << "the frame is drawn too";

        // A client of no width puts the icon at x -15; nothing is left to
        // show, and nothing breaks.
        native.SetClientSize(0, 0);
        w.SendMessage(WM_PAINT);
        EXPECT_EQ(w.erases, 2);
    });
}

// Reports a larger icon size than the icon images have, so that a centred
// icon can hang over the left edge and still show its right side.
class WideIconBackend : public winsys::HeadlessBackend {
public:
    int SystemMetric(int index) override {
        if (index == SM_CXICON || index == SM_CYICON)
            return 200;
        return HeadlessBackend::SystemMetric(index);
    }
};

class PaintIconTest : public ProgramTestOn<WideIconBackend> {};

TEST_F(PaintIconTest, TheIconPositionTruncatesTowardZero) {
    Run([&](CMyVelmoraDlg& w) {
        winsys::HeadlessWindow& native = Window(w);
        native.SetMinimized(true);
        native.SetClientSize(100, 1000);
        w.SendMessage(WM_PAINT);
        // x = (100 - 200 + 1) / 2 = -49 (not -50): the largest image, of 128
        // pixels, covers columns -49 to 78. y = (1000 - 200 + 1) / 2 = 400.
        const Surface& s = w.ClientSurface();
        EXPECT_EQ(s.At(78, 410), kIcon);
        EXPECT_NE(s.At(79, 410), kIcon);
        EXPECT_NE(s.At(10, 399), kIcon);
        EXPECT_EQ(s.At(10, 400), kIcon);
    });
}

} // namespace
