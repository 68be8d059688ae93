// SPDX-License-Identifier: MIT
// The Wayland presenter's record of what a buffer lacks and what the
// compositor has not been shown: rectangles gathered over frames, each once
// and none inside another, their bounds once there are too many, and
// everything for a buffer whose pixels are unknown, which later rectangles
// add nothing to.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "view/winsys/qt/present/wayland/wayland_presenter.h"

namespace winsys {
// It stands in the rectangle's own namespace because the test library finds it by
// argument-dependent lookup.
void PrintTo(const PixelRect& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
} // namespace winsys

namespace qttest {
namespace {

using winsys::DamageList;
using winsys::PixelRect;
using winsys::SurfaceDamage;

// n disjoint one-pixel rectangles along a row, from column `from`.
std::vector<PixelRect> Dots(int n, int from = 0) {
    // Right and bottom edges are exclusive, and a free column follows each dot: Dots(2) gives {0,
    // 5, 1, 6} and {2, 5, 3, 6}, so no dot touches or contains another.
    std::vector<PixelRect> dots;
    for (int i = 0; i < n; ++i)
        dots.push_back({from + 2 * i, 5, from + 2 * i + 1, 6});
    return dots;
}

// Rectangles go in by index with no check on the count, so a frame must not hold more than
// SurfaceDamage::kMaxRects, the length of the longest ones used here.
SurfaceDamage FrameOf(const std::vector<PixelRect>& rects) {
    SurfaceDamage damage;
    for (const PixelRect& r : rects)
        damage.rects[std::size_t(damage.count++)] = r;
    return damage;
}

// Each inner vector of frames is added in one call, and want is compared in order, so a case also
// fixes where a rectangle that replaces others is put.
struct Case {
    std::string what;
    bool allFirst; // All(600, 400) before the frames
    std::vector<std::vector<PixelRect>> frames;
    std::vector<PixelRect> want;
};

TEST(WaylandDamageTest, GathersFramesUntilTheyAreTooManyAndThenTheirBounds) {
    const int most = DamageList::kMaxRects;
    std::vector<PixelRect> full = Dots(SurfaceDamage::kMaxRects);
    // The first row's last dot ends at column 2 * kMaxRects - 1, so this second row starts just
    // past it and nothing is merged or dropped as a duplicate.
    std::vector<PixelRect> more = Dots(SurfaceDamage::kMaxRects, 2 * SurfaceDamage::kMaxRects);
    std::vector<PixelRect> both = full;
    both.insert(both.end(), more.begin(), more.end());
    // In the case that overflows, the bounds take left 0 and top 5 from the dots, right from the
    // last dot, 2 * kMaxRects + 2 * (kMaxRects - 1) + 1 = 4 * kMaxRects - 1, and bottom 301 from
    // the added rectangle.
    const std::vector<Case> cases = {
        {"nothing", false, {}, {}},
        {"one frame", false, {{{1, 2, 3, 4}, {10, 10, 20, 12}}}, {{1, 2, 3, 4}, {10, 10, 20, 12}}},
        {"empty and inverted rectangles left out", false, {{{5, 5, 5, 9}, {4, 4, 3, 8}}}, {}},
        {"two frames, in order",
         false,
         {{{1, 1, 2, 2}}, {{7, 7, 9, 9}}},
         {{1, 1, 2, 2}, {7, 7, 9, 9}}},
        {"the same rectangle in two frames, once",
         false,
         {{{1, 1, 5, 5}}, {{1, 1, 5, 5}}},
         {{1, 1, 5, 5}}},
        {"one inside an earlier one adds nothing",
         false,
         {{{0, 0, 10, 10}}, {{2, 2, 4, 4}}},
         {{0, 0, 10, 10}}},
        {"one around earlier ones takes their place",
         false,
         {{{2, 2, 4, 4}, {20, 0, 21, 1}, {5, 5, 6, 6}}, {{0, 0, 10, 10}}},
         {{20, 0, 21, 1}, {0, 0, 10, 10}}},
        {"overlapping ones both kept",
         false,
         {{{0, 0, 4, 4}}, {{2, 2, 6, 6}}},
         {{0, 0, 4, 4}, {2, 2, 6, 6}}},
        {"two whole frames of rectangles fill it", false, {full, more}, both},
        {"one more gives the bounds of all",
         false,
         {full, more, {{0, 300, 4, 301}}},
         {{0, 5, 4 * SurfaceDamage::kMaxRects - 1, 301}}},
        {"everything, and nothing added after it",
         true,
         {{{1, 1, 2, 2}}, full},
         {{0, 0, 600, 400}}},
    };
    for (const Case& c : cases) {
        // A new list for each case, so nothing gathered in one reaches the next.
        DamageList list;
        if (c.allFirst)
            list.All(600, 400);
        for (const std::vector<PixelRect>& frame : c.frames)
            list.Add(FrameOf(frame));
        const auto rects = list.Rects();
        EXPECT_EQ(std::vector<PixelRect>(rects.begin(), rects.end()), c.want) << c.what;
        // Empty has to agree with the rectangles given out, also where only empty or inverted ones
        // were added.
        EXPECT_EQ(list.Empty(), c.want.empty()) << c.what;
        EXPECT_LE(int(rects.size()), most) << c.what;
    }
}

// After All, further rectangles add nothing, so Clear has to end that state as well as drop the
// rectangle; otherwise the one added here would be lost.
TEST(WaylandDamageTest, ClearedItGathersAnewAfterEverything) {
    DamageList list;
    list.All(600, 400);
    list.Clear();
    EXPECT_TRUE(list.Empty());
    list.Add(PixelRect{3, 4, 5, 6});
    const auto rects = list.Rects();
    const std::vector<PixelRect> want = {{3, 4, 5, 6}};
    EXPECT_EQ(std::vector<PixelRect>(rects.begin(), rects.end()), want);
}

} // namespace
} // namespace qttest
