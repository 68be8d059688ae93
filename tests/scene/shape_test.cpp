// SPDX-License-Identifier: MIT
#include "shape_fixture.h"

#include "scene/transforms.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

namespace {

using Corner = std::tuple<float, float, float>;

// Leaves the pivot out, and gives the sets below a tuple they can order and compare.
Corner PositionOf(const CPoint3D& p) {
    return {p.x, p.y, p.z};
}

using InitShapeTest = FreshShape;

TEST(CPoint3DTest, DefaultIsAllZero) {
    const CPoint3D p;
    EXPECT_TRUE(SameBits(p, CPoint3D{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
}

// Six different values make a write to the wrong field, or to any pivot field, show up.
TEST(CPoint3DTest, SetWritesThePositionOnly) {
    CPoint3D p{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    p.Set(-7.0f, 8.5f, 0.25f);
    EXPECT_TRUE(SameBits(p, CPoint3D{-7.0f, 8.5f, 0.25f, 4.0f, 5.0f, 6.0f}));
}

// Records 2k and 2k + 1 are the ends of edge k: records 0 to 7 go round the face at z = 100, 8 to
// 15 round the one at z = -100, and 16 to 23 join the two. The bitwise comparison also requires
// zero pivots.
TEST_F(InitShapeTest, WritesTheStartingCubeInIndexOrder) {
    static constexpr float kPositions[24][3] = {
        {100, 100, 100},    {100, -100, 100},   {100, -100, 100},  {-100, -100, 100},
        {-100, -100, 100},  {-100, 100, 100},   {-100, 100, 100},  {100, 100, 100},
        {100, 100, -100},   {100, -100, -100},  {100, -100, -100}, {-100, -100, -100},
        {-100, -100, -100}, {-100, 100, -100},  {-100, 100, -100}, {100, 100, -100},
        {100, 100, 100},    {100, 100, -100},   {-100, 100, 100},  {-100, 100, -100},
        {-100, -100, 100},  {-100, -100, -100}, {100, -100, 100},  {100, -100, -100},
    };
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const CPoint3D expected{kPositions[i][0], kPositions[i][1], kPositions[i][2]};
        EXPECT_TRUE(SameBits(g_shape[i], expected));
    }
}

// Three edges meet at each of the 8 corners, which accounts for all 24 records.
TEST_F(InitShapeTest, EachCornerIsInExactlyThreeRecords) {
    std::multiset<Corner> corners;
    for (const CPoint3D& p : g_shape) {
        corners.insert(PositionOf(p));
    }
    const std::set<Corner> distinct(corners.begin(), corners.end());
    EXPECT_EQ(distinct.size(), 8u);
    for (const Corner& c : distinct) {
        EXPECT_EQ(corners.count(c), 3u);
        for (float v : {std::get<0>(c), std::get<1>(c), std::get<2>(c)}) {
            EXPECT_EQ(std::fabs(v), 100.0f);
        }
    }
}

TEST_F(InitShapeTest, TwelveDistinctEdgesOfLength200AlongOneAxis) {
    std::set<std::pair<Corner, Corner>> edges;
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const CPoint3D& a = g_shape[2 * k];
        const CPoint3D& b = g_shape[2 * k + 1];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float dz = b.z - a.z;
        EXPECT_EQ(dx * dx + dy * dy + dz * dz, 200.0f * 200.0f);
        EXPECT_EQ((dx != 0) + (dy != 0) + (dz != 0), 1);
        // Ordering the two ends makes A-B and B-A the same edge, so a duplicate would lower the
        // count. std::minmax returns references to the temporaries here, so its result must be
        // copied into the set within this one expression.
        edges.insert(std::minmax(PositionOf(a), PositionOf(b)));
    }
    EXPECT_EQ(edges.size(), 12u);
}

TEST_F(InitShapeTest, LeavesEveryPivotAtTheOrigin) {
    for (const CPoint3D& p : g_shape) {
        EXPECT_EQ(p.pivotX, 0.0f);
        EXPECT_EQ(p.pivotY, 0.0f);
        EXPECT_EQ(p.pivotZ, 0.0f);
    }
}

// The two moves bring every pivot to (10, 0, -20), and Set must not pull record 5's back.
TEST_F(InitShapeTest, SetAfterATranslationKeepsTheMovedPivot) {
    MoveX(10);
    MoveZ(-20);
    g_shape[5].Set(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(SameBits(g_shape[5], CPoint3D{1.0f, 2.0f, 3.0f, 10.0f, 0.0f, -20.0f}));
}

// InitShape alone is no full reset, which is why FreshShape clears the records before calling it.
// The turn leaves positions that are no longer 100, so the exact values show that they were
// rewritten.
TEST_F(InitShapeTest, RunningItAgainRestoresPositionsButNotPivots) {
    MoveY(30);
    RotateXZ(10);
    InitShape();
    for (const CPoint3D& p : g_shape) {
        EXPECT_EQ(std::fabs(p.x), 100.0f);
        EXPECT_EQ(std::fabs(p.y), 100.0f);
        EXPECT_EQ(std::fabs(p.z), 100.0f);
        EXPECT_EQ(p.pivotY, 30.0f);
    }
}

} // namespace
