// SPDX-License-Identifier: MIT
// The main dialog shown on a scaled screen: its frame drawn at device
// resolution, read back from the client surface and checked against the
// logical-to-device rule worked out in the test (scale_rows.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "res/resource.h"
#include "tests/support/program_test.h"
#include "tests/view/dialog_events.h"
#include "tests/view/first_frame.h"
#include "tests/view/scale_rows.h"
#include "view/winsys/raster/device_scale.h"
#include "view/winsys/resources.h"

namespace {

using namespace velmora_test;
using winsys::Pixel;
using winsys::Surface;

// Checks the dialog's picture at each scale of the table by reading device pixels from the client
// surface. The fixture sets the window's scale before a test opens its dialog; D turns a logical
// coordinate into a device one and Pen gives the line width, both taken from the table's row.
// Filled shapes are expected to cover whole spans from D(x) up to D(x + 1), while lines are a pen
// wide around a position. The checks run inside the dialog's modal run, when the buttons and the
// scene have been initialised.
class PaintScaleTest : public ProgramTest, public testing::WithParamInterface<ScaleRow> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        backend.SetWindowScale(GetParam().Value());
    }

    // Where logical x begins on the device. Logical pixel x covers D(x) to D(x + 1) - 1, so
    // neighbouring spans leave no gap or overlap. At scale 1.75, 3 goes to 5.25, rounded to 5, and
    // 4 to 7, so logical pixel 3 covers device pixels 5 and 6.
    int D(int x) const { return int(GetParam().Device(x)); }
    int Pen() const { return GetParam().Pen(); }

    // The device pixel at (x, y) is `want`; `what` names it in a failure.
    static void Expect(const Surface& s, int x, int y, Pixel want, const std::string& what) {
        // The assertion leaves only this helper: the pixel off the picture is never read, and the
        // calling test goes on with its next sample.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < s.width && y < s.height) << what << " off the picture";
        EXPECT_EQ(s.At(x, y), want) << std::hex << what << " at device " << std::dec << x << ","
                                    << y << ": " << std::hex << s.At(x, y);
    }
};

INSTANTIATE_TEST_SUITE_P(Screens, PaintScaleTest, testing::ValuesIn(kDialogScales),
                         [](const testing::TestParamInfo<ScaleRow>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // scale is written as a fraction with "by": 5/4 becomes Scale5by4.
                             return "Scale" + std::to_string(info.param.num) + "by" +
                                    std::to_string(info.param.den);
                         });

TEST_P(PaintScaleTest, ThePictureIsTheDeviceSpanOfTheLogicalArea) {
    Run([&](CMyVelmoraDlg& w) {
        const Surface& s = w.ClientSurface();
        EXPECT_EQ(s.scale, GetParam().Value());
        EXPECT_EQ(s.width, D(600));
        EXPECT_EQ(s.height, D(400));
        CRect client;
        w.GetClientRect(&client);
        EXPECT_EQ(client, CRect(0, 0, 600, 400)) << "the dialog still sees logical pixels";
        EXPECT_EQ(Window(w).Scale(), GetParam().Value());
    });
}

TEST_P(PaintScaleTest, BorderAndAxesLieOnTheDevicePixelsTheRuleGivesThem) {
    Run([&](CMyVelmoraDlg& w) {
        const Surface& s = w.ClientSurface();
        // The border: the pen's width on every side, from the first device
        // pixel of logical column 0 and row 0, up to the last of column 599
        // and row 399, the white field next to it. Sampled clear of the axes
        // and the panel, on the first and last device row or column of a
        // logical one.
        const int p = Pen();
        for (int y : {5, 100, 250, 390}) {
            for (int Y : {D(y), D(y + 1) - 1}) {
                const std::string at = "row " + std::to_string(y);
                for (int X = 0; X < p; ++X)
                    Expect(s, X, Y, kBlack, "left border, " + at);
                Expect(s, p, Y, kWhite, "right of the left border, " + at);
                for (int X = D(600) - p; X < D(600); ++X)
                    Expect(s, X, Y, kBlack, "right border, " + at);
                Expect(s, D(600) - p - 1, Y, kWhite, "left of the right border, " + at);
            }
        }
        for (int x : {100, 250, 500}) {
            for (int X : {D(x), D(x + 1) - 1}) {
                const std::string at = "column " + std::to_string(x);
                for (int Y = 0; Y < p; ++Y)
                    Expect(s, X, Y, kBlack, "top border, " + at);
                Expect(s, X, p, kWhite, "below the top border, " + at);
                for (int Y = D(400) - p; Y < D(400); ++Y)
                    Expect(s, X, Y, kBlack, "bottom border, " + at);
                Expect(s, X, D(400) - p - 1, kWhite, "above the bottom border, " + at);
            }
        }

        // The axes are lines: the pen's width across, from the first device
        // pixel of x 300 and of y 200, end to end.
        const int column = D(300);
        const int row = D(200);
        for (int y : {30, 100, 160, 190, 230, 300, 360, 395}) {
            const std::string at = "vertical axis, row " + std::to_string(y);
            for (int X = column; X < column + Pen(); ++X)
                Expect(s, X, D(y), kOrange, at);
            Expect(s, column - 1, D(y), kWhite, at + ", left of it");
            Expect(s, column + Pen(), D(y), kWhite, at + ", right of it");
        }
        for (int x : {5, 100, 150, 250, 350, 500, 595}) {
            const std::string at = "horizontal axis, column " + std::to_string(x);
            for (int Y = row; Y < row + Pen(); ++Y)
                Expect(s, D(x), Y, kOrange, at);
            Expect(s, D(x), row - 1, kWhite, at + ", above it");
            Expect(s, D(x), row + Pen(), kWhite, at + ", below it");
        }
        for (int k = 0; k < Pen(); ++k) {
            Expect(s, column + k, 0, kOrange, "the vertical axis's first row");
            Expect(s, column + k, D(400) - 1, kOrange, "the vertical axis's last row");
            Expect(s, 0, row + k, kOrange, "the horizontal axis's first column");
            Expect(s, D(600) - 1, row + k, kOrange, "the horizontal axis's last column");
        }
    });
}

TEST_P(PaintScaleTest, EveryButtonsOutlineIsThePensWidthOnEverySideAroundItsFill) {
    Run([&](CMyVelmoraDlg& w) {
        const Surface& s = w.ClientSurface();
        // Along one device row or column through a button from logical `from`
        // to `to`: white, the pen's width of outline from the first device
        // pixel of `from`, the fill, the pen's width of outline up to the last
        // device pixel of `to - 1`, white.
        const int p = Pen();
        const auto profile = [&](bool across, int fixed, int from, int to,
                                 const std::string& name) {
            const auto expect = [&](int v, Pixel want, const char* what) {
                Expect(s, across ? v : fixed, across ? fixed : v, want,
                       name + (across ? ", across: " : ", down: ") + what);
            };
            expect(D(from) - 1, kWhite, "before it");
            for (int v = D(from); v < D(from) + p; ++v)
                expect(v, kBlue, "first outline");
            for (int v = D(from) + p; v < D(to) - p; ++v)
                expect(v, kOrange, "fill");
            for (int v = D(to) - p; v < D(to); ++v)
                expect(v, kBlue, "last outline");
            expect(D(to), kWhite, "after it");
        };
        for (int i = 0; i < 12; ++i) {
            const CRect r = g_buttons[i];
            const std::string name = "button " + std::to_string(i);
            // Across below the label's glyphs, down left of them.
            profile(true, D(r.bottom - 3), r.left, r.right, name);
            profile(false, D(r.left + 2), r.top, r.bottom, name);
        }
    });
}

// Distance from (px, py) to the segment from a to b.
double Distance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // How far along the segment the nearest point lies, held within 0 to 1 so that a point beyond
    // an end is measured to that end. For the segment (0,0) to (10,0), the point (3,4) gives t 0.3
    // and distance 4, while (-3,4) gives t 0 and distance 5. A segment of no length uses its
    // start, which avoids a division by zero.
    const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST_P(PaintScaleTest, CubeEdgesRunBetweenTheDevicePositionsOfTheirEnds) {
    Run([&](CMyVelmoraDlg& w) {
        const Surface& s = w.ClientSurface();
        const int pen = Pen();
        const auto blueNear = [&](double x, double y) {
            for (int dy = -pen; dy <= pen; ++dy)
                for (int dx = -pen; dx <= pen; ++dx)
                    if (s.At(int(std::lround(x)) + dx, int(std::lround(y)) + dy) == kBlue)
                        return true;
            return false;
        };
        for (const Segment& e : kFirstFrameEdges) {
            const std::string name = "edge from " + std::to_string(e.a.x) + "," +
                                     std::to_string(e.a.y) + " to " + std::to_string(e.b.x) + "," +
                                     std::to_string(e.b.y);
            // The first pixel is in: exactly where the rule puts the start.
            Expect(s, D(e.a.x), D(e.a.y), kBlue, name + ", its start");
            for (double t : {0.25, 0.5, 0.75, 1.0})
                EXPECT_TRUE(blueNear(D(e.a.x) + t * (D(e.b.x) - D(e.a.x)),
                                     D(e.a.y) + t * (D(e.b.y) - D(e.a.y))))
                    << name << " at " << t;
        }
        // Each corner is the pen's square from its device position, whole:
        // the edges meeting there, whichever way they run, leave no nick.
        for (const Segment& e : kFirstFrameEdges)
            for (int Y = D(e.a.y); Y < D(e.a.y) + pen; ++Y)
                for (int X = D(e.a.x); X < D(e.a.x) + pen; ++X)
                    Expect(s, X, Y, kBlue,
                           "corner " + std::to_string(e.a.x) + "," + std::to_string(e.a.y));
        // No blue outside the panel that is not within the pen of an edge.
        int stray = 0;
        for (int Y = 0; Y < s.height; ++Y) {
            for (int X = 0; X < s.width; ++X) {
                if ((X < D(200) && Y < D(170)) || s.At(X, Y) != kBlue)
                    continue;
                bool near = false;
                for (const Segment& e : kFirstFrameEdges)
                    near =
                        near || Distance(X, Y, D(e.a.x), D(e.a.y), D(e.b.x), D(e.b.y)) <= pen + 0.5;
                if (!near && ++stray <= 5)
                    ADD_FAILURE() << "stray blue at device " << X << "," << Y;
            }
        }
        EXPECT_EQ(stray, 0);
    });
}

TEST_P(PaintScaleTest, LabelsAreDrawnFromGlyphsOfTheDeviceHeight) {
    Run([&](CMyVelmoraDlg& w) {
        const Surface& s = w.ClientSurface();
        const winsys::Font& at1 = backend.DefaultFont(1.0);
        const winsys::Font& font = backend.DefaultFont(GetParam().Value());
        EXPECT_EQ(font.height, D(at1.height)) << "the cell is round(s * h) high";

        // The 'X' of the first label stands on the white field: its column
        // of blue runs from the glyph's top for the glyph's height.
        const ButtonLabel& label = g_labels[0];
        const std::u16string_view text = label.text;
        // The position below is worked out for the last character, so the label has to end in this
        // glyph.
        ASSERT_EQ(text.back(), u'X');
        const winsys::Glyph& g = font.GlyphFor(u'X');
        // The middle column of the glyph: the label's device left, plus the width of the text
        // before it, plus the glyph's own offset and half its width. The text width is already in
        // device pixels, as the font is the scaled one, and must not go through D again.
        const int x =
            D(label.x) + font.TextWidth(text.substr(0, text.size() - 1)) + g.left + g.width / 2;
        int top = -1, rows = 0;
        for (int y = D(label.y); y < D(label.y) + font.height; ++y) {
            if (s.At(x, y) != kBlue)
                continue;
            // Keeps the first blue row only, while `rows` counts them all; a gap in the column
            // would therefore leave the count short of the glyph's height.
            top = top < 0 ? y : top;
            ++rows;
        }
        EXPECT_EQ(top, D(label.y) + g.top) << "the cell's top-left is at (D(x), D(y))";
        EXPECT_EQ(rows, g.height);
        const int rows1 = at1.GlyphFor(u'X').height;
        // One row of difference is allowed because a glyph's height is a whole number and the
        // scaled height need not be.
        EXPECT_LE(std::abs(rows - GetParam().Value() * rows1), 1.0)
            << rows << " rows, against " << rows1 << " at scale 1";
    });
}

TEST_P(PaintScaleTest, APressOnEitherSideOfAButtonsEdgeHitsWhatItsLogicalPixelHits) {
    Run([&](CMyVelmoraDlg& w) {
        const double scale = GetParam().Value();
        // Converts a device position to a logical one, presses there and reports whether a timer
        // started. The release stops that timer, so each probe begins with none running; otherwise
        // a miss after a hit would count as held.
        const auto press = [&](int deviceX, int deviceY) {
            const CPoint p(int(winsys::LogicalOf(deviceX, scale)),
                           int(winsys::LogicalOf(deviceY, scale)));
            hold_rows::Press(w, p);
            const bool held = backend.Clock().RunningCount() > 0;
            hold_rows::Release(w, p);
            return held;
        };
        // Even numbers only, the minus button of each action.
        for (int i = 0; i < 12; i += 2) {
            const CRect r = g_buttons[i];
            const std::string name = "button " + std::to_string(i);
            // Middles of the button, so that a probe across one edge is well inside in the other
            // direction and only that edge decides the result.
            const int midX = D((r.left + r.right) / 2), midY = D((r.top + r.bottom) / 2);
            // The painted edges are in; the hit area takes in one logical
            // pixel more on the right and at the bottom, and no more.
            EXPECT_FALSE(press(D(r.left) - 1, midY)) << name << ", left of it";
            EXPECT_TRUE(press(D(r.left), midY)) << name << ", its left edge";
            EXPECT_TRUE(press(D(r.right) - 1, midY)) << name << ", its right edge";
            EXPECT_TRUE(press(D(r.right + 1) - 1, midY)) << name << ", the hit area's right";
            EXPECT_FALSE(press(D(r.right + 1), midY)) << name << ", right of it";
            EXPECT_FALSE(press(midX, D(r.top) - 1)) << name << ", above it";
            EXPECT_TRUE(press(midX, D(r.top))) << name << ", its top edge";
            EXPECT_TRUE(press(midX, D(r.bottom) - 1)) << name << ", its bottom edge";
            EXPECT_TRUE(press(midX, D(r.bottom + 1) - 1)) << name << ", the hit area's bottom";
            EXPECT_FALSE(press(midX, D(r.bottom + 1))) << name << ", below it";
        }
    });
}

TEST_P(PaintScaleTest, MinimisedTheIconNearestTheDeviceSizeIsDrawnAtItsDevicePosition) {
    Run([&](CMyVelmoraDlg& w) {
        winsys::HeadlessWindow& native = Window(w);
        native.SetMinimized(true);
        // Logical pixels, only 4 more than the icon's 32 in width but far more in height, which
        // gives the two directions different offsets.
        native.SetClientSize(36, 1000);
        w.SendMessage(WM_PAINT);
        // The smallest image at least round(32 s) pixels wide.
        int size = 0;
        for (const winsys::IconImage& image : winsys::FindIcon(IDR_MAINFRAME)->images)
            if (image.size >= D(32) && (size == 0 || image.size < size))
                size = image.size;
        // Stops here if no image is large enough, as the scan below needs a real size.
        ASSERT_GT(size, 0);
        // The icon is centred by its logical 32 pixels, whatever image is drawn: (36 - 32 + 1) / 2
        // = 2 across and 969 / 2 = 484 down, and only then scaled.
        const int x = D(2), y = D((1000 - 32 + 1) / 2);
        const Surface& s = w.ClientSurface();
        for (int Y = y - 1; Y <= y + size; ++Y) {
            // Takes in one pixel around the image but stops at the picture's right edge, which a
            // larger image can cross: at scale 1.25 the client is 45 pixels wide, less than a
            // 48-pixel image.
            for (int X = x - 1; X <= std::min(x + size, s.width - 1); ++X) {
                const bool icon = X >= x && X < x + size && Y >= y && Y < y + size;
                // Compares two truths, so it fails both for a missing icon pixel inside the square
                // and for an icon pixel outside it.
                ASSERT_EQ(s.At(X, Y) == kIcon, icon) << X << "," << Y << ", image of " << size;
            }
        }
    });
}

TEST_P(PaintScaleTest, BackAtScaleOneThePictureIsTheUnscaledOneBitForBit) {
    if (GetParam().Value() == 1.0)
        GTEST_SKIP() << "already at scale 1";
    winsys::SurfacePixels unscaled;
    backend.SetWindowScale(1.0);
    Run([&](CMyVelmoraDlg& w) { unscaled = w.ClientSurface().pixels; });
    ResetGlobals();
    backend.SetWindowScale(GetParam().Value());
    Run([&](CMyVelmoraDlg& w) {
        ASSERT_NE(w.ClientSurface().pixels.size(), unscaled.size());
        Window(w).SetScale(1.0);
        w.SendMessage(WM_PAINT);
        EXPECT_EQ(w.ClientSurface().pixels, unscaled);
        Window(w).SetScale(GetParam().Value());
        EXPECT_EQ(w.ClientSurface().width, D(600));
    });
}

} // namespace
