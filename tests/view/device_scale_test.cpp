// SPDX-License-Identifier: MIT
// The logical-to-device rule and its inverse.
#include "view/winsys/raster/device_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/view/scale_rows.h"

namespace {

using velmora_test::kScales;
using velmora_test::ScaleRow;
using winsys::DeviceOf;
using winsys::LogicalOf;

// Checks the mapping between logical and device pixels against exact expectations, mostly over the
// shared scale rows. The forward mapping is pinned first, then the width of each span it produces,
// then the inverse, which must return the logical pixel whose span holds a given device pixel. The
// last tests cover a scale below one, the pen width and the clamping of scales.
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
// Held in 64 bits so that kMax + 1 and products such as 3 * kMax, 6442450941, don't overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(DeviceScaleTest, DeviceOfRoundsTheExactProductHalvesUp) {
    for (const ScaleRow& row : kScales) {
        SCOPED_TRACE(testing::PrintToString(row));
        const double s = row.Value();
        for (std::int64_t x = -50; x <= 700; ++x)
            ASSERT_EQ(DeviceOf(x, s), row.Device(x)) << "x " << x;
        // kMax + 1 is included because the span of logical pixel kMax ends where the next one
        // would start.
        for (std::int64_t x : {kMin, kMin + 1, kMax - 1, kMax, kMax + 1})
            EXPECT_EQ(DeviceOf(x, s), row.Device(x)) << "x " << x;
    }
    // Halves: 1.5 * 1 = 1.5 goes up to 2, 1.5 * -1 = -1.5 up to -1.
    EXPECT_EQ(DeviceOf(1, 1.5), 2);
    EXPECT_EQ(DeviceOf(-1, 1.5), -1);
    EXPECT_EQ(DeviceOf(3, 2.5), 8);
    // Whole scales are exact at the ends of the 32-bit range.
    EXPECT_EQ(DeviceOf(kMax, 3.0), 3 * kMax);
    EXPECT_EQ(DeviceOf(kMin, 16.0), 16 * kMin);
}

TEST(DeviceScaleTest, SpansTileTheDeviceLineWithoutGapOrOverlap) {
    for (const ScaleRow& row : kScales) {
        SCOPED_TRACE(testing::PrintToString(row));
        const double s = row.Value();
        // Edges lie s apart before rounding, so a span can only be s rounded down or up: at 1.5
        // the edges 0, 2, 3 give spans of 2 and 1. At a whole scale both bounds are equal and
        // every span must match.
        const auto lo = std::int64_t(std::floor(s));
        const auto hi = std::int64_t(std::ceil(s));
        for (std::int64_t x = -20; x < 620; ++x) {
            const std::int64_t span = DeviceOf(x + 1, s) - DeviceOf(x, s);
            ASSERT_TRUE(span == lo || span == hi) << "x " << x << " spans " << span;
        }
    }
}

TEST(DeviceScaleTest, LogicalOfIsTheExactInverseForEveryPixelOfThePicture) {
    for (const ScaleRow& row : kScales) {
        SCOPED_TRACE(testing::PrintToString(row));
        const double s = row.Value();
        // Every device column of the 600-wide picture, and some either side.
        for (std::int64_t p = -40; p < row.Device(600) + 40; ++p) {
            // At 1.5, pixel 1 covers device column 2 alone, since its edges are 2 and 3, so column
            // 2 must give 1.
            const std::int64_t x = LogicalOf(p, s);
            ASSERT_LE(row.Device(x), p) << "device " << p;
            ASSERT_GT(row.Device(x + 1), p) << "device " << p;
        }
        // The first and last device pixel of a span must both lead back to its logical pixel. This
        // needs spans that are never empty, so the rows must hold no scale below one.
        for (std::int64_t x = 0; x < 600; ++x) {
            ASSERT_EQ(LogicalOf(row.Device(x), s), x);
            ASSERT_EQ(LogicalOf(row.Device(x + 1) - 1, s), x);
        }
        for (std::int64_t x : {kMin, kMax}) {
            EXPECT_EQ(LogicalOf(row.Device(x), s), x);
            EXPECT_EQ(LogicalOf(row.Device(x + 1) - 1, s), x);
        }
    }
}

TEST(DeviceScaleTest, AScaleBelowOneGivesSomeLogicalPixelsNoDevicePixel) {
    // Still the inverse: each device pixel in the one span that holds it.
    const double s = 0.75;
    int empty = 0;
    for (std::int64_t x = 0; x < 100; ++x)
        empty += DeviceOf(x + 1, s) == DeviceOf(x, s) ? 1 : 0;
    // At 0.75 the edges for 0 to 4 are 0, 1, 2, 2, 3, so pixel 2 is empty. The pattern repeats
    // every four pixels, giving 25 in 100.
    EXPECT_EQ(empty, 25);
    for (std::int64_t p = -10; p < 100; ++p) {
        // Device pixel 2 must give 3, not the empty 2 that starts at the same edge.
        const std::int64_t x = LogicalOf(p, s);
        ASSERT_LE(DeviceOf(x, s), p);
        ASSERT_GT(DeviceOf(x + 1, s), p);
    }
}

TEST(DeviceScaleTest, PenWidthIsTheRoundedScaleAndNeverZero) {
    struct Row {
        double scale;
        int pen;
    };
    // 2.5 rounds up to 3, while 0.25 would round to 0 and is held at 1.
    const Row rows[] = {{1.0, 1}, {1.25, 1}, {1.49, 1}, {1.5, 2},  {1.75, 2}, {2.0, 2},
                        {2.5, 3}, {3.0, 3},  {0.75, 1}, {0.25, 1}, {3.75, 4}};
    for (const Row& r : rows)
        EXPECT_EQ(winsys::PenWidthAt(r.scale), r.pen) << r.scale;
    for (const ScaleRow& row : kScales)
        EXPECT_EQ(winsys::PenWidthAt(row.Value()), row.Pen()) << testing::PrintToString(row);
}

TEST(DeviceScaleTest, AScaleOutsideTheRangeIsTakenAsItsEnd) {
    EXPECT_EQ(winsys::ClampScale(2.0), 2.0);
    EXPECT_EQ(winsys::ClampScale(0.0), winsys::kMinScale);
    EXPECT_EQ(winsys::ClampScale(-3.0), winsys::kMinScale);
    EXPECT_EQ(winsys::ClampScale(1e9), winsys::kMaxScale);
    // NaN and infinity both become 1.0, so infinity does not end up at kMaxScale as 1e9 does.
    EXPECT_EQ(winsys::ClampScale(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_EQ(winsys::ClampScale(std::numeric_limits<double>::infinity()), 1.0);
}

} // namespace
