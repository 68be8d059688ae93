// SPDX-License-Identifier: MIT
#include "shape_fixture.h"

#include "scene/projection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Limits = std::numeric_limits<float>;
const float kNaN = Limits::quiet_NaN();
const float kInf = Limits::infinity();
// The smallest positive subnormal float, 2^-149. Dividing it by 300 underflows to zero.
const float kDenorm = Limits::denorm_min();

// The pixel values worked out below rest on these three: depth is divided by 300 and the origin
// projects to (300, 200).
TEST(ProjectionParameters, LoadTimeValues) {
    EXPECT_EQ(g_depth, 300);
    EXPECT_EQ(g_originX, 300.0f);
    EXPECT_EQ(g_originY, 200.0f);
}

// Infinities and NaN count as having no sign, just like both zeros, while a nonzero finite value
// has one however small it is.
TEST(SignOfTest, Cases) {
    const struct {
        float v;
        int sign;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {kDenorm, 1},
        {-kDenorm, -1},
        {Limits::min(), 1},
        {-Limits::min(), -1},
        {0.5f, 1},
        {-1.0f, -1},
        {1e-30f, 1},
        {Limits::max(), 1},
        {-Limits::max(), -1},
        {kNaN, 0},
        {-kNaN, 0},
        {kInf, 0},
        {-kInf, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(SignOf(c.v), c.sign);
    }
}

TEST(DepthScaleTest, IsOneWhereTheDepthHasNoSign) {
    // The denormals do have a sign by SignOf, but kDenorm / 300 rounds to 0 and leaves the scale
    // at 1. The infinities and NaN must not reach the division, or the scale itself would stop
    // being finite.
    for (float z : {0.0f, -0.0f, kDenorm, -kDenorm, kNaN, kInf, -kInf}) {
        SCOPED_TRACE(z);
        EXPECT_EQ(Bits(DepthScale(z)), Bits(1.0f));
    }
}

// In front of the origin the scale is c + 1; behind it, bit for bit, the
// reciprocal of the scale at the mirrored depth. It is positive for every
// finite depth and never falls as z grows.
TEST(DepthScaleTest, MirrorPositivityAndOrder) {
    std::vector<float> depths = {60.0f, 100.0f, 200.0f, 300.0f, 3000.0f, Limits::max()};
    // Stopping below a third of the largest float keeps the last z *= 3 finite. An infinite depth
    // has scale 1 and would break the ordering checked further down.
    for (float z = 1e-30f; z < Limits::max() / 3.0f; z *= 3.0f) {
        depths.push_back(z);
    }
    for (float z : depths) {
        SCOPED_TRACE(z);
        const float k = DepthScale(z);
        EXPECT_EQ(Bits(k), Bits(z / 300.0f + 1.0f));
        // For example, z = 300 gives 2 and z = -300 gives 0.5. At the largest float k is about
        // 1.1e36, whose reciprocal is still well above zero.
        EXPECT_EQ(Bits(DepthScale(-z)), Bits(1.0f / k));
        EXPECT_GT(DepthScale(-z), 0.0f);
    }
    // The count is taken before the loop because the loop appends to the same vector; testing
    // against depths.size() would never end.
    const std::size_t positives = depths.size();
    for (std::size_t i = 0; i < positives; ++i) {
        depths.push_back(-depths[i]);
    }
    depths.push_back(0.0f);
    std::sort(depths.begin(), depths.end());
    for (std::size_t i = 1; i < depths.size(); ++i) {
        SCOPED_TRACE(depths[i]);
        // Neighbours may be equal: below about 1e-5 in magnitude z / 300 is lost beside 1, so all
        // such depths give exactly 1.
        EXPECT_GE(DepthScale(depths[i]), DepthScale(depths[i - 1]));
    }
}

// Fractions are dropped toward zero, not downward, so -1.5 gives -1. C++ leaves a plain cast of
// NaN or an out-of-range float undefined, which is why those results are pinned here.
TEST(TruncateToIntTest, Cases) {
    const struct {
        float v;
        int expected;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {kDenorm, 0},
        {-kDenorm, 0},
        {0.9f, 0},
        {-0.9f, 0},
        {1.5f, 1},
        {-1.5f, -1},
        {433.9f, 433},
        {-433.9f, -433},
        {8388607.5f, 8388607},
        {-8388607.5f, -8388607},
        {16777216.0f, 16777216},
        {2147483520.0f, 2147483520},   // largest float below 2^31
        {-2147483520.0f, -2147483520}, //
        {-2147483648.0f, INT_MIN},     // -2^31 fits exactly
        {2147483648.0f, INT_MAX},      // 2^31 does not: saturates
        {-2147483904.0f, INT_MIN},     // next float below -2^31
        {1e30f, INT_MAX},
        {-1e30f, INT_MIN},
        {Limits::max(), INT_MAX},
        {-Limits::max(), INT_MIN},
        {kInf, INT_MAX},
        {-kInf, INT_MIN},
        {kNaN, 0},
        {-kNaN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(TruncateToInt(c.v), c.expected);
    }
}

// The corners of the starting cube and a few other depths.
TEST(ProjectPointTest, WorkedValues) {
    // Screen y runs downward, so y is subtracted from its origin. At z = 100 the scale is 4/3: 300
    // + 133.33 gives 433 and 200 - 133.33 gives 66. At z = 60 it lies just above 1.2, so 100 * k
    // is 120.0000076 and 200 minus that truncates to 79. At z = -200 it lies just below 0.6, but
    // adding 300 rounds the sum back to 360.
    const struct {
        float z;
        float k;
        ScreenPoint plus;  // (100, 100, z)
        ScreenPoint minus; // (-100, -100, z)
    } cases[] = {
        {100, std::bit_cast<float>(0x3FAAAAABu), {433, 66}, {166, 333}},
        {0, 1.0f, {400, 100}, {200, 300}},
        {-100, std::bit_cast<float>(0x3F400000u), {375, 125}, {225, 275}},
        {300, 2.0f, {500, 0}, {100, 400}},
        {-300, 0.5f, {350, 150}, {250, 250}},
        {-200, std::bit_cast<float>(0x3F199999u), {360, 140}, {240, 260}}, // not 0.6
        {3000, 11.0f, {1400, -900}, {-800, 1300}},
        {-3000, 1.0f / 11.0f, {309, 190}, {290, 209}},
        {60, std::bit_cast<float>(0x3F99999Au), {420, 79}, {180, 320}}, // 80 in double
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(Bits(DepthScale(c.z)), Bits(c.k));
        EXPECT_EQ(ProjectPoint(CPoint3D{100, 100, c.z}), c.plus);
        EXPECT_EQ(ProjectPoint(CPoint3D{-100, -100, c.z}), c.minus);
    }
}

TEST(ProjectPointTest, SinglePrecisionAndTruncationShowInThePixels) {
    // At z = 60, 200 * k comes to 240.000015, and 300 minus that truncates to 59. Truncation
    // toward zero also puts -0.5 in column 0, while -1.5 lands in column -1.
    const struct {
        CPoint3D p;
        ScreenPoint expected;
    } cases[] = {
        {{-200, 0, 60}, {59, 200}}, // not 60
        {{-301.5f, 0, 0}, {-1, 200}},
        {{-300.5f, 0, 0}, {0, 200}},
        {{0, 201.5f, 0}, {300, -1}},
        {{0.9f, -0.9f, -0.0f}, {300, 200}},
        {{-7, 13, 0}, {293, 187}},
        // The pivot plays no part.
        {{100, 100, 100, 1e30f, -5, kNaN}, {433, 66}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << ' ' << c.p.y << ' ' << c.p.z);
        EXPECT_EQ(ProjectPoint(c.p), c.expected);
    }
}

// This holds at infinite and NaN depths only because the scale is 1 there; zero times an infinite
// or NaN scale would be NaN, which truncates to 0 instead of 300.
TEST(ProjectPointTest, TheDepthAxisLandsOnTheOrigin) {
    for (float z : {0.0f, -0.0f, 100.0f, -3000.0f, 1e30f, -1e30f, Limits::max(), -Limits::max(),
                    kInf, -kInf, kNaN}) {
        SCOPED_TRACE(z);
        EXPECT_EQ(ProjectPoint(CPoint3D{0, 0, z}), (ScreenPoint{300, 200}));
    }
}

// At z = -1e30 the scale is about 3e-28, so the offset vanishes when added to 300 or 200. The
// negative corner therefore gives exactly 300 and not 299.
TEST(ProjectPointTest, FarBehindEverythingConvergesOnTheOrigin) {
    for (float z : {-1e30f, -Limits::max()}) {
        EXPECT_EQ(ProjectPoint(CPoint3D{100, 100, z}), (ScreenPoint{300, 200}));
        EXPECT_EQ(ProjectPoint(CPoint3D{-100, -100, z}), (ScreenPoint{300, 200}));
    }
}

// Far-off points are returned unclamped, and beyond the 32-bit range they
// stay far off in their own direction; NaN comes out as 0.
TEST(ProjectPointTest, OutOfRangeSaturatesAndNaNGivesZero) {
    // In the first row the scale is 11, so 1.1e10 passes the int range; y = -1e9 goes to INT_MAX
    // because y is flipped. A NaN in one coordinate leaves the other one intact, and an infinite
    // depth scales by 1, so y = 100 still gives 100.
    const struct {
        CPoint3D p;
        ScreenPoint expected;
    } cases[] = {
        {{1e9f, -1e9f, 3000}, {INT_MAX, INT_MAX}},
        {{-1e9f, 1e9f, 3000}, {INT_MIN, INT_MIN}},
        {{1e30f, 1e30f, 0}, {INT_MAX, INT_MIN}},
        {{kInf, -kInf, 0}, {INT_MAX, INT_MAX}},
        {{kNaN, 100, 0}, {0, 100}},
        {{100, kNaN, 0}, {400, 0}},
        {{kInf, 100, kInf}, {INT_MAX, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << ' ' << c.p.y << ' ' << c.p.z);
        EXPECT_EQ(ProjectPoint(c.p), c.expected);
    }
}

} // namespace
