// SPDX-License-Identifier: MIT
// The surface's record of its background: sequences of figures and outside
// writes, each applied to a surface that keeps its record and to one whose
// record is dropped before every step, compared after every step; and the
// damage covering each step's changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "view/winsys/raster/surface.h"

namespace {

using winsys::Bitmap;
using winsys::Font;
using winsys::Glyph;
using winsys::Pixel;
using winsys::PixelRect;
using winsys::Surface;
using winsys::SurfaceDamage;

constexpr Pixel kWhite = 0xFFFFFFFFu;
constexpr Pixel kBlack = 0xFF000000u;
constexpr Pixel kBlue = 0xFF0000FFu;
constexpr Pixel kRed = 0xFFFF0000u;

using Step = std::function<void(Surface&)>;

// The rectangle spans the whole logical 200 x 100 area and has a brush, so it hides all that was
// drawn before and begins a new frame. The brush colour and the pen both matter to whether it is
// the same background as last time. A null pen draws no outline. On a smaller surface, such as the
// 150 x 80 one, the right and bottom borders fall outside the picture.
void Background(Surface& s, Pixel brush = kWhite, const Pixel* pen = &kBlack) {
    winsys::DrawRectangle(s, CRect(0, 0, 200, 100), pen, &brush);
}

// Figures that reach past every edge of the 200 x 100 surface.
void Figures(Surface& s, int shift) {
    // With shift 0 this line gains one column for every two rows: it enters the picture through
    // the left edge near row 80 and leaves through the bottom near column 10. A larger shift moves
    // it right, so frames with different shifts differ in pixels as well as in clipping.
    winsys::DrawLine(s, -50 + shift, -20, 30 + shift, 140, kBlue);
    winsys::DrawLine(s, 10, 50 + shift, 260, 40 + shift, kRed);
    const Pixel orange = 0xFFFF7F00u;
    // With shift 0 only columns 0 to 2 and rows 0 to 2 of this rectangle are inside the surface at
    // scale 1, so its right and bottom outline shows but its left and top outline is clipped away.
    winsys::DrawRectangle(s, CRect(-5 + shift, -5, 3 + shift, 3), &kBlue, &orange);
    winsys::DrawRectangle(s, CRect(190, 90 - shift, 230, 130), &kBlue, nullptr);
    winsys::DrawFocusRectangle(s, CRect(150 + shift, -2, 205, 30));
    Bitmap image{4, 4, std::vector<Pixel>(16, 0x80FF0000u)};
    // The 4 x 4 image starts at row 98, so at scale 1 only its first two rows show. Shift 0 leaves
    // columns 198 and 199, and shift 2 leaves 196 to 199.
    winsys::DrawBitmap(s, 198 - shift, 98, image);
}

// One glyph for every character, reaching a pixel left of its pen position
// and past its advance, its coverage every value from 0 to 255 in turn.
const Font& TestFont() {
    // Built once, on the first call, and returned by reference, so every text in these tests is
    // drawn from the same Font object, which lives to the end of the program.
    static const Font font = [] {
        Font f;
        f.height = 10;
        f.ascent = 8;
        f.glyphs.push_back(Glyph{6, -1, 1, 7, 9, 0});
        // The glyph has 7 x 9 = 63 coverage bytes. Steps of 37 modulo 256 give 63 different values
        // from 0 up, but would reach 255 only at i = 83, so byte 7, the first of the second row,
        // is set to 255 to have one fully covered pixel.
        for (int i = 0; i < 7 * 9; ++i)
            f.coverage.push_back(std::uint8_t(i == 7 ? 255 : i * 37 % 256));
        return f;
    }();
    return font;
}

// Four characters with an advance of 6 put the pens at x, x + 6, x + 12 and x + 18. With the
// glyph's offsets the ink at scale 1 lies in columns x - 1 to x + 23 and rows y + 1 to y + 9.
void Text(Surface& s, LONG x, LONG y, bool opaque = false) {
    winsys::DrawText(s, TestFont(), x, y, u"AB C", kBlue, opaque, kWhite);
}

// Lines across the pen's border on every side, straight and slanted, some
// of them wholly on it; at a scale above 1 they are several pixels wide.
void BorderLines(Surface& s, int shift) {
    winsys::DrawLine(s, 0, 0, 0, 100, kRed);                     // down the left border
    winsys::DrawLine(s, 199, 99 - shift, 199, -1, kRed);         // up the right border
    winsys::DrawLine(s, -10, 99, 210, 99, kBlue);                // along the bottom border
    winsys::DrawLine(s, 20 + shift, -5, 20 + shift, 105, kBlue); // down across top and bottom
    winsys::DrawLine(s, -5, 30, 205, 30 + shift, kRed);          // across left and right
    winsys::DrawLine(s, -3, -2, 40, 102, kBlue);          // slanted through two corners' sides
    winsys::DrawLine(s, 201, 50, 150 - shift, 101, kRed); // slanted from outside, over the corner
}

// Forty rectangles over one place, their insides alternately `a` and `b`.
void Stacked(Surface& s, int shift, Pixel a, Pixel b, bool background = true) {
    // Passing false lets the caller draw the background and further figures first. Drawing it here
    // would wipe those figures out of the frame.
    if (background)
        Background(s);
    // The left edges run 50, 51, 52 and round again, plus the shift. The last rectangle, k = 39,
    // has left edge 50 + shift and the inside `b`, so swapping `a` and `b` changes the visible
    // picture as well as each figure.
    for (int k = 0; k < 40; ++k)
        winsys::DrawRectangle(s, CRect(50 + shift + k % 3, 20, 90, 60), &kBlue,
                              k % 2 == 0 ? &a : &b);
}

// Every pixel the damage covers, as a mask over the picture.
std::vector<bool> Covered(const Surface& s, const SurfaceDamage& damage) {
    // The mask has one entry per device pixel, row after row, and starts all false, so empty
    // damage covers nothing. The rectangles exclude their right and bottom edges, and they must
    // lie inside the surface because the indexing below is unchecked.
    std::vector<bool> covered(std::size_t(s.width) * std::size_t(s.height), false);
    for (const PixelRect& r : damage.Rects())
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                covered[std::size_t(y) * std::size_t(s.width) + std::size_t(x)] = true;
    return covered;
}

// Each step is run on two surfaces and must draw the same on both, so it may depend only on the
// surface it is given. Steps run in order on what the earlier ones left, starting from a black 200
// x 100 surface.
struct Case {
    const char* name;
    std::vector<Step> steps;
};

// A plain block with no display reading it, so there is nothing to wait for. The block is public
// so that a step can write a pixel without going through any Surface access.
class Memory : public winsys::SurfaceMemory {
public:
    Pixel* Allocate(std::size_t count) override {
        room.assign(count, 0);
        return room.data();
    }
    void AwaitReaders() override {}
    std::vector<Pixel> room;
};

// A global, so that step lambdas can reach it without a capture and it outlives the surfaces,
// which are local to the tests.
Memory g_memory;

const std::vector<Case>& Cases() {
    // In these sequences a background drawn after figures or an outside write is the critical
    // step: a surface that keeps its record may put back just what it knows was touched, so a
    // write the record missed would stay visible and fail the comparison.
    static const std::vector<Case> cases = {
        {"figures partly outside, then the background again",
         {[](Surface& s) { Background(s); }, [](Surface& s) { Figures(s, 0); },
          [](Surface& s) { Background(s); }, [](Surface& s) { Figures(s, 7); },
          [](Surface& s) { Background(s); }, [](Surface& s) { Background(s); }}},
        {"a background of another colour, then of that one",
         {[](Surface& s) { Background(s); }, [](Surface& s) { Figures(s, 0); },
          [](Surface& s) { Background(s, kBlue); }, [](Surface& s) { Figures(s, 3); },
          [](Surface& s) { Background(s, kBlue); },
          [](Surface& s) { Background(s, kBlue, nullptr); }, [](Surface& s) { Figures(s, 5); },
          [](Surface& s) { Background(s, kBlue, &kBlue); }}},
        {"an outline alone over the whole surface is a figure",
         {[](Surface& s) { Background(s); },
          [](Surface& s) { winsys::DrawRectangle(s, CRect(-1, -1, 300, 300), &kRed, nullptr); },
          [](Surface& s) { Background(s); }}},
        {"outside writes through each kind of non-const access",
         {[](Surface& s) { Background(s); }, [](Surface& s) { s.pixels[5] = kRed; },
          [](Surface& s) { Background(s); }, [](Surface& s) { s.pixels.data()[300] = kRed; },
          [](Surface& s) { Background(s); }, [](Surface& s) { *(s.pixels.end() - 1) = kRed; },
          [](Surface& s) { Background(s); }, [](Surface& s) { s.Row(50)[100] = kRed; },
          [](Surface& s) { Background(s); }}},
        {"resize to the same size and to another",
         {[](Surface& s) { Background(s); }, [](Surface& s) { Figures(s, 0); },
          [](Surface& s) { s.Resize(s.width, s.height, kRed); }, [](Surface& s) { Background(s); },
          [](Surface& s) { s.Resize(150, 80, kRed); }, [](Surface& s) { Background(s); },
          [](Surface& s) { s.ResizeLogical(200, 100, 1.5, kRed); },
          [](Surface& s) { Background(s); }, [](Surface& s) { Figures(s, 2); },
          [](Surface& s) { Background(s); }}},
        {"a change of memory, written from outside",
         {[](Surface& s) { Background(s); }, [](Surface& s) { Figures(s, 0); },
          [](Surface& s) {
              ASSERT_TRUE(s.pixels.UseMemory(&g_memory));
              g_memory.room[42] = kRed;
          },
          [](Surface& s) { Background(s); },
          [](Surface& s) { ASSERT_TRUE(s.pixels.UseMemory(nullptr)); },
          [](Surface& s) { Background(s); }}},
        {"a copy assigned",
         {[](Surface& s) { Background(s); },
          [](Surface& s) {
              // Only the pixels are assigned here, not the surface's width and height, so `red`
              // must have the same size as `s`.
              Surface red;
              red.Resize(s.width, s.height, kRed);
              s.pixels = red.pixels;
          },
          [](Surface& s) { Background(s); },
          [](Surface& s) {
              // The other surface has a background and figures of its own. After the assignment,
              // what `s` recorded earlier no longer describes its pixels, and the next background
              // must still remove the figures that came with the copy.
              Surface other;
              other.Resize(s.width, s.height, kRed);
              Background(other);
              Figures(other, 4);
              s = other;
          },
          [](Surface& s) { Background(s); }}},
        {"lines over the pen's border, the background drawn again",
         {[](Surface& s) { Background(s); }, [](Surface& s) { BorderLines(s, 0); },
          [](Surface& s) { Background(s); }, [](Surface& s) { BorderLines(s, 3); },
          [](Surface& s) { Background(s); }, [](Surface& s) { Background(s); }}},
        {"wide lines and figures at scales 2 and 3, clipped at every edge",
         {[](Surface& s) { s.ResizeLogical(200, 100, 2.0, kRed); },
          [](Surface& s) { Background(s); },
          [](Surface& s) {
              BorderLines(s, 0);
              Figures(s, 1);
          },
          [](Surface& s) { Background(s); },
          [](Surface& s) { s.ResizeLogical(200, 100, 3.0, kRed); },
          [](Surface& s) { Background(s); },
          [](Surface& s) {
              BorderLines(s, 2);
              Figures(s, 0);
              Text(s, 190, 95);
          },
          [](Surface& s) { Background(s); }, [](Surface& s) { Background(s, kBlue); }}},
        {"text clipped at each edge, over figures, transparent and opaque",
         {[](Surface& s) { Background(s); },
          [](Surface& s) {
              // Together these texts meet all four edges. The first has ink in columns -4 to 20
              // and rows -3 to 5, the second in columns 179 to 203 and rows 94 to 102. In the last
              // one, at x = 190, the second character straddles the right edge and the other two
              // after it lie wholly outside.
              Text(s, -3, -4);
              Text(s, 180, 93);
              Figures(s, 0);
              Text(s, 0, 45, true);
              Text(s, 190, 20, true);
          },
          [](Surface& s) { Background(s); },
          [](Surface& s) {
              // Only the last character, with its pen at -2, reaches into the picture, in columns
              // 0 to 3. The other text has ink in rows -7 to 1, so just its two lowest rows show.
              Text(s, -20, 50);
              Text(s, 100, -8, true);
          },
          [](Surface& s) { Background(s); }}},
        {"more figures than the record holds, the last ones unlike the others",
         {[](Surface& s) { Background(s); },
          [](Surface& s) {
              // The short lines use up the record's room, so the ten long lines that follow come
              // after it is full. They cross the whole width far from the short ones, and a
              // background that restored only the recorded figures would leave them standing.
              const std::size_t many = winsys::SurfaceRecord::kMaxFigures;
              for (std::size_t k = 0; k < many; ++k)
                  winsys::DrawLine(s, 5, 5, 6, 5, kRed);
              for (int k = 0; k < 10; ++k)
                  winsys::DrawLine(s, -5, 20 + 7 * k, 205, 30 + 5 * k, kBlue);
          },
          [](Surface& s) { Background(s); }, [](Surface& s) { Figures(s, 0); },
          [](Surface& s) { Background(s); }}},
        {"many frames between two damages taken",
         {[](Surface& s) { Background(s); },
          [](Surface& s) {
              // No damage is taken inside the loop, so all 300 frames fall between two takes. The
              // next damage must still cover the difference between the picture last taken and the
              // final frame, which has shifts 299 % 9 = 2 and 299 % 5 = 4.
              for (int frame = 0; frame < 300; ++frame) {
                  Background(s);
                  Figures(s, frame % 9);
                  BorderLines(s, frame % 5);
              }
          },
          [](Surface& s) {
              Background(s);
              Figures(s, 3);
          },
          [](Surface& s) {
              for (int frame = 0; frame < 3; ++frame) {
                  Background(s);
                  BorderLines(s, frame);
              }
          },
          [](Surface& s) { Background(s); }}},
        // The figures now drawn are matched in order with the presented
        // ones: many alike over one place, more than are looked ahead
        // through, and figures that overdraw the picture several times.
        {"more presented figures over one place than are looked through",
         {[](Surface& s) { Stacked(s, 0, kRed, kWhite); },
          [](Surface& s) {
              // The new line goes in front of all forty rectangles, which is why the background is
              // drawn here and not by Stacked. The rectangles are also moved by one and have their
              // colours swapped, so the order of the presented figures gives no easy match.
              Background(s);
              winsys::DrawLine(s, 40, 10, 100, 70, kBlue);
              Stacked(s, 1, kWhite, kRed, false);
          },
          [](Surface& s) {
              // All forty rectangles are gone and one different line remains, so the damage has to
              // cover the place where the stack stood although nothing is drawn there now.
              Background(s);
              winsys::DrawLine(s, 40, 12, 100, 72, kRed);
          }}},
        {"figures that overdraw more than the picture, then fewer",
         {[](Surface& s) {
              // The outline at -1, 200 and 100 lies just off the surface at scale 1, so each
              // rectangle's inside fills all 20,000 pixels and three of them paint 60,000. The
              // last one's red is what shows.
              Background(s);
              for (int k = 0; k < 3; ++k)
                  winsys::DrawRectangle(s, CRect(-1, -1, 201, 101), &kBlue,
                                        k == 2 ? &kRed : &kWhite);
          },
          [](Surface& s) {
              Background(s);
              for (int k = 0; k < 3; ++k)
                  winsys::DrawRectangle(s, CRect(-1, -1, 201, 101), &kBlue,
                                        k == 2 ? &kRed : &kWhite);
          },
          [](Surface& s) {
              // This rectangle covers 180 x 80 = 14,400 pixels, less than the picture, so the
              // background shows again around it and those pixels must be in the damage.
              Background(s);
              winsys::DrawRectangle(s, CRect(10, 10, 190, 90), &kBlue, &kRed);
              winsys::DrawLine(s, 0, 50, 200, 51, kBlack);
          },
          [](Surface& s) {
              Background(s);
              winsys::DrawRectangle(s, CRect(10, 10, 190, 90), &kBlue, &kWhite);
          }}},
    };
    return cases;
}

TEST(SurfaceRecordTest, EveryStepLeavesThePictureOfAFullRedrawAndDamageCoversItsChanges) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Surface kept, dropped;
        kept.Resize(200, 100, kBlack);
        dropped.Resize(200, 100, kBlack);
        std::vector<Pixel> presented(kept.pixels.begin(), kept.pixels.end());
        // Takes the damage of the initial fill, so that `presented` and the surface's own idea of
        // the last presented picture start out equal.
        kept.TakeDamage();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            c.steps[i](kept);
            dropped.Row(0); // drops its record
            c.steps[i](dropped);
            ASSERT_EQ(kept.width, dropped.width);
            ASSERT_TRUE(kept.pixels == dropped.pixels);

            // Pixels are read through a const reference because non-const access counts as a
            // possible outside write and drops the record. Reading through `kept` would make both
            // surfaces take the same path and leave the record untested.
            const Surface& view = kept;
            const SurfaceDamage damage = kept.TakeDamage();
            const std::vector<bool> covered = Covered(view, damage);
            // With another pixel count, as in 20,000 against 12,000 for the 150 x 80 surface, an
            // index no longer names the same place, so the pixels can't be compared and the damage
            // has to be whole.
            if (presented.size() != view.pixels.size())
                EXPECT_TRUE(damage.whole) << "a new size is damage everywhere";
            else
                for (std::size_t p = 0; p < presented.size(); ++p)
                    ASSERT_TRUE(covered[p] || presented[p] == view.pixels[p])
                        << "pixel " << p << " changed outside the damage";
            // Taking the damage made this picture the reference for the next one, so the copy must
            // follow at every step.
            presented.assign(view.pixels.begin(), view.pixels.end());
        }
    }
}

// The background drawn again over nothing new rewrites nothing and reports
// no damage; a new colour reports the whole surface.
TEST(SurfaceRecordTest, DamageIsEmptyForAnUnchangedBackgroundAndWholeForANewOne) {
    Surface s;
    s.Resize(200, 100);
    Background(s);
    EXPECT_TRUE(s.TakeDamage().whole) << "the first background";
    Background(s);
    const SurfaceDamage same = s.TakeDamage();
    EXPECT_FALSE(same.whole);
    EXPECT_EQ(same.count, 0);
    winsys::DrawLine(s, 20, 10, 21, 90, kBlue);
    const SurfaceDamage line = s.TakeDamage();
    ASSERT_FALSE(line.whole);
    // This must stop the test on failure, since the next check reads the first rectangle.
    ASSERT_EQ(line.count, 1);
    // The line covers columns 20 and 21, hence the right edge 22. Its end point is not drawn, so
    // the last row is 89 and the bottom edge is 90.
    EXPECT_EQ(line.rects[0], (PixelRect{20, 10, 22, 90})) << "a line's damage is its box";
    Background(s, kBlue);
    EXPECT_TRUE(s.TakeDamage().whole);
}

} // namespace

// The damage is the figures not drawn as they were presented: each row's
// damage covers every pixel that changed and lies inside the boxes of the
// figures it names as changed (none: no damage at all), whatever the frames
// drawn between, and the same frame once more is no damage.
TEST(SurfaceRecordTest, DamageIsTheBoxesOfTheFiguresNotDrawnAsPresented) {
    struct Row {
        const char* name;
        Step presented;                 // drawn, then its damage taken
        Step now;                       // drawn after that, then its damage checked
        std::vector<PixelRect> changed; // the changed figures' boxes, old and new
        // False for the rows that draw an image: with no kept pixels to compare, an image is
        // damage again even when it is drawn the same.
        bool repeats = true;            // drawn once more, the same as now
    };
    const auto line = [](Surface& s) { winsys::DrawLine(s, 20, 10, 120, 70, kBlue); };
    const auto across = [](Surface& s) { winsys::DrawLine(s, 10, 60, 150, 20, kWhite); };
    const auto square = [](Surface& s, int x, Pixel inside) {
        winsys::DrawRectangle(s, CRect(x, 30, x + 20, 50), &kBlue, &inside);
    };
    // These boxes take in the end points, 120 + 1 and 70 + 1 for the first line. They are outer
    // limits that the damage may not leave, so being a pixel larger than the drawn line does no
    // harm.
    const PixelRect lineBox{20, 10, 121, 71}, acrossBox{10, 20, 151, 61};
    const Step figures = [](Surface& s) {
        Background(s);
        Figures(s, 2);
    };
    const Row rows[] = {
        {"the same line again",
         [&](Surface& s) {
             Background(s);
             line(s);
         },
         [&](Surface& s) {
             Background(s);
             line(s);
         },
         {}},
        // Of the figures only the image, whose pixels are not kept, is new.
        {"the same figures and text, after a frame without them that was not presented",
         [&](Surface& s) {
             figures(s);
             Text(s, 50, 40);
         },
         [&](Surface& s) {
             // The first background makes a frame without figures and the second starts the real
             // one. The figures must be matched with those last presented, not with the empty
             // frame between.
             Background(s);
             Background(s);
             Figures(s, 2);
             Text(s, 50, 40);
         },
         {{196, 98, 200, 100}},
         false},
        {"a new line, in the background's own colour",
         [](Surface& s) { Background(s); },
         [&](Surface& s) {
             // White on white changes no pixel, and the line stays clear of the border, yet some
             // damage is expected: it is worked out from the figures, not by comparing pixels.
             Background(s);
             across(s);
         },
         {acrossBox}},
        {"the same line, after a new one across it",
         [&](Surface& s) {
             Background(s);
             line(s);
         },
         [&](Surface& s) {
             // The new line comes first, so matching figures strictly by position would find the
             // old line changed too. It has to be recognised one place later, and damage outside
             // the new line's box fails the row.
             Background(s);
             across(s);
             line(s);
         },
         {acrossBox}},
        {"a line gone from between two that stay",
         [&](Surface& s) {
             Background(s);
             square(s, 40, kRed);
             line(s);
             across(s);
         },
         [&](Surface& s) {
             Background(s);
             square(s, 40, kRed);
             across(s);
         },
         {lineBox}},
        {"two crossing lines drawn in the other order",
         [&](Surface& s) {
             Background(s);
             line(s);
             winsys::DrawLine(s, 10, 60, 150, 20, kRed);
         },
         [&](Surface& s) {
             // Where the lines cross, the one drawn last shows, so swapping them changes pixels
             // though both figures are still there. Either box, or both, may hold the damage.
             Background(s);
             winsys::DrawLine(s, 10, 60, 150, 20, kRed);
             line(s);
         },
         {lineBox, acrossBox}},
        {"a rectangle moved under a line drawn after it",
         [&](Surface& s) {
             Background(s);
             square(s, 40, kRed);
             line(s);
         },
         [&](Surface& s) {
             // The square's columns go from 40-59 to 45-64, and the allowed box spans both places.
             // The line over it is the same figure as before and may add nothing outside that box.
             Background(s);
             square(s, 45, kRed);
             line(s);
         },
         {{40, 30, 65, 50}}},
        {"the same rectangle in another colour",
         [&](Surface& s) {
             Background(s);
             square(s, 40, kRed);
         },
         [&](Surface& s) {
             Background(s);
             square(s, 40, kBlack);
         },
         {{40, 30, 60, 50}}},
        {"a text with one character changed",
         [](Surface& s) {
             Background(s);
             Text(s, 50, 40);
         },
         [](Surface& s) {
             Background(s);
             // The limit is the box of the whole text: the first character's ink starts at 50 - 1
             // = 49, the last one's ends at 68 - 1 + 7 = 74, and the rows run from 41 up to 50.
             winsys::DrawText(s, TestFont(), 50, 40, u"AB D", kBlue, false, kWhite);
         },
         {{49, 41, 74, 50}}},
        {"the focus mark drawn twice",
         [](Surface& s) { Background(s); },
         [](Surface& s) {
             // Whatever the pair leaves in the picture, the row expects some damage, and all of it
             // inside the one box both marks share.
             Background(s);
             winsys::DrawFocusRectangle(s, CRect(30, 20, 90, 60));
             winsys::DrawFocusRectangle(s, CRect(30, 20, 90, 60));
         },
         {{30, 20, 90, 60}}},
        {"an image drawn again",
         [](Surface& s) {
             Background(s);
             winsys::DrawBitmap(s, 100, 50, Bitmap{4, 4, std::vector<Pixel>(16, 0x80FF0000u)});
         },
         [](Surface& s) {
             Background(s);
             winsys::DrawBitmap(s, 100, 50, Bitmap{4, 4, std::vector<Pixel>(16, 0x80FF0000u)});
         },
         {{100, 50, 104, 54}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Surface s;
        s.Resize(200, 100, kBlack);
        row.presented(s);
        s.TakeDamage();
        // The const view keeps this copy from counting as an outside write, which would drop the
        // record and make the next damage whole.
        const std::vector<Pixel> before(std::as_const(s).pixels.begin(),
                                        std::as_const(s).pixels.end());
        row.now(s);
        const Surface& view = s;
        const SurfaceDamage damage = s.TakeDamage();
        ASSERT_FALSE(damage.whole);
        const std::vector<bool> covered = Covered(view, damage);
        std::vector<bool> changed(covered.size(), false);
        for (const PixelRect& r : row.changed)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    changed[std::size_t(y) * std::size_t(view.width) + std::size_t(x)] = true;
        for (std::size_t p = 0; p < before.size(); ++p) {
            // Turns the index back into a place for the messages: on the 200-wide surface p = 8249
            // is x = 49, y = 41.
            const int x = int(p % std::size_t(view.width)), y = int(p / std::size_t(view.width));
            ASSERT_TRUE(covered[p] || before[p] == view.pixels[p])
                << "pixel " << x << "," << y << " changed outside the damage";
            // The other direction of the check: damage may not reach outside the listed boxes, so
            // reporting too much fails as well as too little.
            ASSERT_TRUE(!covered[p] || changed[p])
                << "damage at " << x << "," << y << " outside the changed figures' boxes";
        }
        if (row.changed.empty())
            EXPECT_EQ(damage.count, 0);
        else
            EXPECT_GT(damage.count, 0);
        // The damage just taken made the first drawing of `now` the presented picture, so this
        // repeat is compared with an identical frame.
        row.now(s);
        EXPECT_EQ(s.TakeDamage().count == 0, row.repeats) << "the same frame once more";
    }
}

// The presented picture is refreshed by whole damage however it comes: an
// expose, a new background, an outside write, or damage forgotten by an
// output that shows everything; a partial damage after each still finds
// exactly what changed since.
TEST(SurfaceRecordTest, DamageAfterAWholeOneIsAgainstThePictureThatOneTook) {
    const std::function<void(Surface&)> wholes[] = {
        [](Surface& s) { s.DamageAll(); },
        [](Surface& s) {
            // The red line is drawn between the two calls, so it is in the picture without any
            // damage having been taken for it. The whole damage below has to account for it.
            s.ForgetDamage();
            Background(s);
            winsys::DrawLine(s, 30, 10, 130, 70, kRed);
            s.ForgetDamage();
        },
        [](Surface& s) { Background(s, kBlue); },
        [](Surface& s) {
            // The background that follows has the usual colour and must still paint over the red
            // pixel, which no figure in the record explains.
            s.Row(50)[100] = kRed;
            Background(s);
        },
    };
    for (std::size_t k = 0; k < std::size(wholes); ++k) {
        SCOPED_TRACE("whole damage " + std::to_string(k));
        Surface s;
        s.Resize(200, 100, kBlack);
        Background(s);
        winsys::DrawLine(s, 20, 10, 120, 70, kBlue);
        s.TakeDamage();
        wholes[k](s);
        winsys::DrawLine(s, 20, 10, 120, 70, kBlue);
        // The call is also a needed step: it makes the current picture the one that the partial
        // damage below is measured against.
        EXPECT_TRUE(s.TakeDamage().whole);
        const std::vector<Pixel> before(std::as_const(s).pixels.begin(),
                                        std::as_const(s).pixels.end());
        // The pixel at (1, 1) is just inside the one-pixel border, so it holds the current
        // background colour: blue after the third entry, white after the others. Drawing the
        // background in that same colour keeps the next damage partial, where another colour would
        // make it whole.
        Background(s, s.At(1, 1));
        // The line is two rows lower and red, so the damage must cover both the place the blue
        // line left and the new one.
        winsys::DrawLine(s, 20, 12, 120, 72, kRed);
        const Surface& view = s;
        const SurfaceDamage damage = s.TakeDamage();
        ASSERT_FALSE(damage.whole);
        EXPECT_GT(damage.count, 0);
        const std::vector<bool> covered = Covered(view, damage);
        for (std::size_t p = 0; p < before.size(); ++p)
            ASSERT_TRUE(covered[p] || before[p] == view.pixels[p])
                << "pixel " << p << " changed outside the damage";
    }
}
