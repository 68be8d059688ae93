// SPDX-License-Identifier: MIT
// The damage joined into the puts that present it: every damaged pixel stays
// covered, no two boxes left would join, and the joins are the cheap ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "view/winsys/raster/damage_puts.h"

namespace {

using winsys::CoalesceDamage;
using winsys::PixelRect;
using winsys::SurfaceDamage;

// The array is filled in list order and `count` tracks its length. Nothing here grows `d.rects`,
// so a list must fit in it; the longest in the table has 64 rectangles.
SurfaceDamage Damage(const std::vector<PixelRect>& rects, bool whole = false) {
    SurfaceDamage d;
    d.whole = whole;
    for (const PixelRect& r : rects)
        d.rects[std::size_t(d.count++)] = r;
    return d;
}

// One factor is widened first, so the product is taken in 64 bits. Right and bottom are exclusive:
// {3, 4, 3, 12} has area 0.
std::int64_t Area(const PixelRect& r) {
    return std::int64_t(r.right - r.left) * (r.bottom - r.top);
}

// A set, so a pixel under two overlapping rectangles counts once, and an empty rectangle adds
// nothing that would then have to be covered.
std::set<std::pair<int, int>> Pixels(std::span<const PixelRect> rects) {
    std::set<std::pair<int, int>> out;
    for (const PixelRect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.insert({x, y});
    return out;
}

struct Case {
    const char* name;
    std::vector<PixelRect> in;
    // The most extra pixels a join may put, inclusive: a join costing 100 happens at 100 but not
    // at 99.
    long join;
    // The boxes expected, in any order; none: only the invariants are checked.
    std::optional<std::vector<PixelRect>> out;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Rectangles four pixels high, one every `width + gap`. Row(64, 4, 1) ends at 63 * 5 + 4 = 319,
// and each gap costs 1 * 4 = 4 pixels to join, just the limit its case sets.
std::vector<PixelRect> Row(int count, int width, int gap) {
    std::vector<PixelRect> out;
    for (int i = 0; i < count; ++i)
        out.push_back({i * (width + gap), 0, i * (width + gap) + width, 4});
    return out;
}

// In the last case the two side pieces join across the line: 2400 - 1184 - 1184 = 32 extra pixels.
// Joining the upright line to the result would add 240000 - 3200 - 2400 = 234400, so these two
// boxes stay, overlapping where they cross.
const Case kCases[] = {
    {"nothing", {}, 4096, std::vector<PixelRect>{}},
    {"one rectangle", {{3, 4, 10, 12}}, 4096, std::vector<PixelRect>{{3, 4, 10, 12}}},
    {"empty rectangles go",
     {{3, 4, 3, 12}, {5, 5, 9, 5}, {1, 1, 2, 2}},
     0,
     std::vector<PixelRect>{{1, 1, 2, 2}}},
    {"side by side join at no cost",
     {{0, 0, 16, 8}, {16, 0, 32, 8}},
     0,
     std::vector<PixelRect>{{0, 0, 32, 8}}},
    {"one above the other join at no cost",
     {{0, 0, 16, 8}, {0, 8, 16, 20}},
     0,
     std::vector<PixelRect>{{0, 0, 16, 20}}},
    // The box around these two adds a 10 x 10 gap: 100 pixels.
    {"a gap just within the cost joins",
     {{0, 0, 10, 10}, {20, 0, 30, 10}},
     100,
     std::vector<PixelRect>{{0, 0, 30, 10}}},
    {"a gap just past the cost does not",
     {{0, 0, 10, 10}, {20, 0, 30, 10}},
     99,
     std::vector<PixelRect>{{0, 0, 10, 10}, {20, 0, 30, 10}}},
    // Diagonal neighbours: the box adds two 10 x 10 corners.
    {"diagonal neighbours cost their corners",
     {{0, 0, 10, 10}, {10, 10, 20, 20}},
     199,
     std::vector<PixelRect>{{0, 0, 10, 10}, {10, 10, 20, 20}}},
    {"far apart rectangles stay apart",
     {{0, 0, 16, 16}, {400, 300, 416, 316}},
     4096,
     std::vector<PixelRect>{{0, 0, 16, 16}, {400, 300, 416, 316}}},
    // The box adds 200 pixels to the two, but their 100 shared ones count
    // against that.
    {"overlapping boxes join sooner",
     {{0, 0, 20, 20}, {10, 10, 30, 30}},
     100,
     std::vector<PixelRect>{{0, 0, 30, 30}}},
    {"overlapping boxes still cost their corners",
     {{0, 0, 20, 20}, {10, 10, 30, 30}},
     99,
     std::vector<PixelRect>{{0, 0, 20, 20}, {10, 10, 30, 30}}},
    // The third joins the box around the first two, though it is too far
    // from the first alone.
    {"joins go on from a joined box",
     {{0, 0, 10, 40}, {10, 0, 20, 40}, {20, 0, 30, 39}},
     10,
     std::vector<PixelRect>{{0, 0, 30, 40}}},
    {"a full row of close rectangles is one box", Row(64, 4, 1), 4,
     std::vector<PixelRect>{{0, 0, 64 * 5 - 1, 4}}},
    {"a full row of distant rectangles stays as it is", Row(64, 4, 20), 4, std::nullopt},
    {"a thin line down the picture and one across",
     {{296, 0, 304, 400}, {0, 198, 296, 202}, {304, 198, 600, 202}},
     4096,
     std::vector<PixelRect>{{296, 0, 304, 400}, {0, 198, 600, 202}}},
};

class CoalesceDamageTest : public testing::TestWithParam<Case> {};

TEST_P(CoalesceDamageTest, CoversTheDamageWithBoxesThatNoCheapJoinLeft) {
    const Case& c = GetParam();
    const SurfaceDamage in = Damage(c.in);
    const SurfaceDamage out = CoalesceDamage(in, c.join);
    EXPECT_FALSE(out.whole);
    // Fatal, because the loops below index `out.rects` up to this count.
    ASSERT_LE(out.count, in.count);

    // Checked one way only: the puts may cover undamaged pixels too, since a join fills the gap
    // between its boxes.
    const auto damaged = Pixels(in.Rects());
    const auto put = Pixels(out.Rects());
    for (const auto& p : damaged)
        ASSERT_TRUE(put.count(p)) << "pixel " << p.first << "," << p.second << " is not put";
    for (const PixelRect& r : out.Rects())
        ASSERT_TRUE(r.left < r.right && r.top < r.bottom) << "an empty put";
    for (int i = 0; i < out.count; ++i)
        for (int j = i + 1; j < out.count; ++j) {
            const PixelRect& a = out.rects[std::size_t(i)];
            const PixelRect& b = out.rects[std::size_t(j)];
            const PixelRect box{std::min(a.left, b.left), std::min(a.top, b.top),
                                std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
            // The cost of a join is the box's area less both areas, so shared pixels lower it and
            // a box inside another costs less than zero. The comparison is strict because a pair
            // costing exactly `join` should have joined: 300 - 100 - 100 = 100 fails at a limit of
            // 100.
            EXPECT_GT(Area(box) - Area(a) - Area(b), c.join)
                << "boxes " << i << " and " << j << " were left apart";
        }
    // An empty list still demands that no box is left; only nullopt skips the exact comparison.
    if (c.out) {
        std::vector<PixelRect> got(out.Rects().begin(), out.Rects().end());
        // Compares all four edges, so equal sets of boxes sort alike whatever order they came out
        // in.
        const auto order = [](const PixelRect& a, const PixelRect& b) {
            return std::tie(a.top, a.left, a.bottom, a.right) <
                   std::tie(b.top, b.left, b.bottom, b.right);
        };
        std::vector<PixelRect> want = *c.out;
        std::sort(got.begin(), got.end(), order);
        std::sort(want.begin(), want.end(), order);
        EXPECT_EQ(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoalesceDamageTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so "one
                             // rectangle" becomes "one_rectangle". Case names must still differ
                             // after this replacement, as GoogleTest rejects duplicates.
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The flag has to survive along with its single rectangle; the table cases all start with it
// unset.
TEST(CoalesceDamage, KeepsWholeDamageWhole) {
    const SurfaceDamage whole = Damage({{0, 0, 600, 400}}, true);
    const SurfaceDamage out = CoalesceDamage(whole, 4096);
    EXPECT_TRUE(out.whole);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.rects[0], (PixelRect{0, 0, 600, 400}));
}

} // namespace
