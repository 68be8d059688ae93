// SPDX-License-Identifier: MIT
#include "shape_fixture.h"

#include "scene/transforms.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Operation = void (*)(int);

struct Call {
    Operation op;
    int arg;
    int times = 1;
};

// Only record 0 is compared; the other records are covered by the random sequences at the end.
struct Case {
    const char* name;
    std::vector<Call> calls;
    CPoint3D expected; // g_shape[0] afterwards, all six fields bit-exact
};

using TransformTest = FreshShape;

TEST(PiTest, IsTheDoubleNearestPi) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(g_pi), 0x400921FB54442D18u);
}

// The starting point (100, 100, 100) with pivot (0, 0, 0), values to the bit.
TEST_F(TransformTest, WorkedValuesOnTheStartingCorner) {
    // Turning the corner by 10 degrees gives a = 100 cos 10 + 100 sin 10 = 98.48 + 17.36 and b =
    // 100 cos 10 - 100 sin 10 = 98.48 - 17.36.
    const float a = std::bit_cast<float>(0x42E7B0F2u); // 115.84559631347656
    const float b = std::bit_cast<float>(0x42A23B5Eu); // 81.11595153808594
    // After MoveX(10) the offset from the pivot is still 100, so the turn gives x = 10 + 115.8456.
    // A turn and its reverse, or 36 turns of 10 degrees, do not come back to exactly 100, because
    // each result is rounded to float. Any change in the arithmetic or its precision can therefore
    // show here.
    const Case cases[] = {
        {"RotateXY(10)", {{RotateXY, 10}}, {a, b, 100, 0, 0, 0}},
        {"RotateXZ(10)", {{RotateXZ, 10}}, {a, 100, b, 0, 0, 0}},
        {"RotateZY(10)", {{RotateZY, 10}}, {100, a, b, 0, 0, 0}},
        {"MoveX(10)", {{MoveX, 10}}, {110, 100, 100, 10, 0, 0}},
        {"MoveY(-10)", {{MoveY, -10}}, {100, 90, 100, 0, -10, 0}},
        {"MoveZ(10)", {{MoveZ, 10}}, {100, 100, 110, 0, 0, 10}},
        {"MoveX(10) RotateXY(10)", {{MoveX, 10}, {RotateXY, 10}}, {125.845596f, b, 100, 10, 0, 0}},
        {"RotateXY(10) RotateXY(-10)", {{RotateXY, 10}, {RotateXY, -10}}, {100, 99.9999924f, 100}},
        {"36 x RotateXY(10)", {{RotateXY, 10, 36}}, {99.9999237f, 99.9998703f, 100}},
        {"36 x RotateXZ(10)", {{RotateXZ, 10, 36}}, {99.9999237f, 100, 99.9998703f}},
        {"36 x RotateZY(10)", {{RotateZY, 10, 36}}, {100, 99.9999237f, 99.9998703f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp once per test, not once per row, so each case has to restore the
        // cube and its zero pivot itself.
        SetUp();
        for (const Call& call : c.calls) {
            for (int n = 0; n < call.times; ++n) {
                call.op(call.arg);
            }
        }
        const CPoint3D& p = g_shape[0];
        EXPECT_TRUE(SameBits(p, c.expected)) << p.x << ' ' << p.y << ' ' << p.z << " pivot "
                                             << p.pivotX << ' ' << p.pivotY << ' ' << p.pivotZ;
    }
}

// Which way a positive argument turns: one record on one side of its pivot.
TEST_F(TransformTest, SenseOfTurn) {
    struct Turn {
        const char* name;
        Operation op;
        CPoint3D start;
        float CPoint3D::*moved;
        float sign; // of the change in that coordinate for a positive argument
    };
    // Each start lies on one axis with the pivot at the origin. RotateXY(10) takes (100, 0, 0) to
    // y = -17.36, hence the sign -1.
    const Turn turns[] = {
        {"RotateXY", RotateXY, {100, 0, 0}, &CPoint3D::y, -1},
        {"RotateXZ", RotateXZ, {0, 0, 100}, &CPoint3D::x, +1},
        {"RotateXZ", RotateXZ, {100, 0, 0}, &CPoint3D::z, -1},
        {"RotateZY", RotateZY, {0, 0, 100}, &CPoint3D::y, +1},
        {"RotateZY", RotateZY, {0, 100, 0}, &CPoint3D::z, -1},
    };
    for (const Turn& t : turns) {
        for (int arg : {10, -10}) {
            SCOPED_TRACE(testing::Message() << t.name << '(' << arg << ')');
            // Assigning the whole record also zeroes the pivot, as the starts name only a
            // position.
            for (CPoint3D& p : g_shape) {
                p = t.start;
            }
            t.op(arg);
            const float change = g_shape[0].*t.moved - t.start.*t.moved;
            // The product is positive when the change has the expected direction for either sign
            // of argument: -17.36 * -1 * 10 and 17.36 * -1 * -10 are both 173.6.
            EXPECT_GT(change * t.sign * static_cast<float>(arg), 0.0f);
        }
    }
}

// The coordinates a and b are the two that turn, with pa and pb their pivot fields. Member
// pointers let one loop check all three planes.
struct Rotation {
    const char* name;
    Operation op;
    float CPoint3D::*a;
    float CPoint3D::*pa;
    float CPoint3D::*b;
    float CPoint3D::*pb;
    float CPoint3D::*untouched;
};

// Which of the two turning coordinates comes first does not matter, since they are only combined
// into a distance.
const Rotation kRotations[] = {
    {"RotateXY", RotateXY, &CPoint3D::x, &CPoint3D::pivotX, &CPoint3D::y, &CPoint3D::pivotY,
     &CPoint3D::z},
    {"RotateXZ", RotateXZ, &CPoint3D::z, &CPoint3D::pivotZ, &CPoint3D::x, &CPoint3D::pivotX,
     &CPoint3D::y},
    {"RotateZY", RotateZY, &CPoint3D::z, &CPoint3D::pivotZ, &CPoint3D::y, &CPoint3D::pivotY,
     &CPoint3D::x},
};

// Degrees, reaching past a full turn in both directions. INT_MIN + 1 is the most negative angle
// that can still be negated in an int.
const int kAngles[] = {10, -10, 1, 45, 90, 180, 359, 720, -100000, INT_MAX, INT_MIN, INT_MIN + 1};

// Turning keeps the distance to the pivot up to rounding and leaves the third
// coordinate and the pivot bit for bit alone, for any angle, including the
// most negative one, whose negation does not fit an int.
TEST_F(TransformTest, RotationsKeepPivotsThirdCoordinateAndRadius) {
    for (const Rotation& r : kRotations) {
        for (int angle : kAngles) {
            SCOPED_TRACE(testing::Message() << r.name << '(' << angle << ')');
            SetUp();
            // Moves the pivot to (30, -20, 10), so that a turn made about the origin instead of
            // the pivot would change the measured radius.
            MoveX(30);
            MoveY(-20);
            MoveZ(10);
            CPoint3D before[24];
            std::copy(std::begin(g_shape), std::end(g_shape), before);
            r.op(angle);
            const auto radius = [&r](const CPoint3D& p) {
                return std::hypot(double(p.*r.a - p.*r.pa), double(p.*r.b - p.*r.pb));
            };
            for (int i = 0; i < 24; ++i) {
                const CPoint3D& p = g_shape[i];
                const CPoint3D& q = before[i];
                EXPECT_EQ(Bits(p.*r.untouched), Bits(q.*r.untouched));
                EXPECT_EQ(Bits(p.pivotX), Bits(q.pivotX));
                EXPECT_EQ(Bits(p.pivotY), Bits(q.pivotY));
                EXPECT_EQ(Bits(p.pivotZ), Bits(q.pivotZ));
                // The radius is about 141.42, where neighbouring floats lie 1.5e-5 apart, so the
                // tolerance leaves room for only a few roundings.
                EXPECT_NEAR(radius(p), radius(q), 1e-4);
            }
        }
    }
}

// The offset from the pivot is zero, and it stays zero whatever the sine and cosine are. Adding
// the pivot back then gives its exact bits.
TEST_F(TransformTest, APointOnItsPivotStaysPut) {
    MoveX(37);
    MoveY(-12);
    MoveZ(5);
    for (CPoint3D& p : g_shape) {
        p.Set(p.pivotX, p.pivotY, p.pivotZ);
    }
    // The shape is not reset between turns: each one must leave it unchanged, so the next starts
    // from the same point.
    for (const Rotation& r : kRotations) {
        for (int angle : kAngles) {
            SCOPED_TRACE(testing::Message() << r.name << '(' << angle << ')');
            r.op(angle);
            for (const CPoint3D& p : g_shape) {
                EXPECT_TRUE(SameBits(p, CPoint3D{37, -12, 5, 37, -12, 5}));
            }
        }
    }
}

// Steps of +-10 keep the cube's values whole, so the pivot is exactly the sum
// of the steps and each coordinate its start plus that sum.
TEST_F(TransformTest, TranslationsMoveCoordinateAndPivotTogether) {
    struct Move {
        Operation op;
        float CPoint3D::*coordinate;
        float CPoint3D::*pivot;
    };
    const Move moves[] = {{MoveX, &CPoint3D::x, &CPoint3D::pivotX},
                          {MoveY, &CPoint3D::y, &CPoint3D::pivotY},
                          {MoveZ, &CPoint3D::z, &CPoint3D::pivotZ}};
    CPoint3D start[24];
    std::copy(std::begin(g_shape), std::end(g_shape), start);
    // The standard fixes the output of mt19937 for a given seed, and taking remainders directly
    // avoids the library's distributions, whose results may differ between implementations.
    std::mt19937 rng(7);
    int sums[3] = {};
    for (int n = 0; n < 3000; ++n) {
        const int which = int(rng() % 3);
        const int step = rng() % 2 ? 10 : -10;
        moves[which].op(step);
        sums[which] += step;
    }
    for (int i = 0; i < 24; ++i) {
        for (int m = 0; m < 3; ++m) {
            // After 3000 steps a sum is at most 30000 in magnitude, far below 2^24, so float holds
            // it exactly and plain equality is right. With a sum of -120, a coordinate that
            // started at 100 must be -20.
            const float sum = static_cast<float>(sums[m]);
            EXPECT_EQ(g_shape[i].*moves[m].pivot, sum);
            EXPECT_EQ(g_shape[i].*moves[m].coordinate, start[i].*moves[m].coordinate + sum);
        }
    }
}

// Any sequence of operations keeps the shape's structure: one pivot shared by
// all 24 records, the three records of each cube corner bit-identical, and the
// fields an operation does not own untouched.
TEST_F(TransformTest, RandomSequencesKeepTheShapeConsistent) {
    // Lists the fields the operation must leave bit for bit alone; those it may change are simply
    // absent.
    struct Op {
        Operation op;
        std::vector<float CPoint3D::*> untouched;
    };
    const Op ops[] = {
        {MoveX, {&CPoint3D::y, &CPoint3D::z, &CPoint3D::pivotY, &CPoint3D::pivotZ}},
        {MoveY, {&CPoint3D::x, &CPoint3D::z, &CPoint3D::pivotX, &CPoint3D::pivotZ}},
        {MoveZ, {&CPoint3D::x, &CPoint3D::y, &CPoint3D::pivotX, &CPoint3D::pivotY}},
        {RotateXY, {&CPoint3D::z, &CPoint3D::pivotX, &CPoint3D::pivotY, &CPoint3D::pivotZ}},
        {RotateXZ, {&CPoint3D::y, &CPoint3D::pivotX, &CPoint3D::pivotY, &CPoint3D::pivotZ}},
        {RotateZY, {&CPoint3D::x, &CPoint3D::pivotX, &CPoint3D::pivotY, &CPoint3D::pivotZ}},
    };
    // The records of each corner, found from the starting cube.
    int firstOfCorner[24];
    // Maps each record to the earliest one with the same bits: records 0, 7 and 16 all start at
    // (100, 100, 100), so all three map to 0. This is done before the first operation, when equal
    // bits mean the same corner.
    for (int i = 0; i < 24; ++i) {
        firstOfCorner[i] = i;
        for (int j = 0; j < i; ++j) {
            if (SameBits(g_shape[i], g_shape[j])) {
                firstOfCorner[i] = j;
                break;
            }
        }
    }
    std::mt19937 rng(20261222);
    for (int n = 0; n < 2000; ++n) {
        const Op& op = ops[rng() % 6];
        const std::uint32_t kind = rng() % 4;
        // A quarter of the calls use 10, a quarter -10, and the rest any value from -1000 to 1000.
        // The cast comes before the subtraction because the generator's result is unsigned and
        // would wrap below zero.
        const int arg = kind == 0 ? 10 : kind == 1 ? -10 : static_cast<int>(rng() % 2001) - 1000;
        CPoint3D before[24];
        std::copy(std::begin(g_shape), std::end(g_shape), before);
        op.op(arg);
        for (int i = 0; i < 24; ++i) {
            SCOPED_TRACE(testing::Message() << "call " << n << ", record " << i);
            for (float CPoint3D::*f : op.untouched) {
                ASSERT_EQ(Bits(g_shape[i].*f), Bits(before[i].*f));
            }
            ASSERT_EQ(Bits(g_shape[i].pivotX), Bits(g_shape[0].pivotX));
            ASSERT_EQ(Bits(g_shape[i].pivotY), Bits(g_shape[0].pivotY));
            ASSERT_EQ(Bits(g_shape[i].pivotZ), Bits(g_shape[0].pivotZ));
            // The records of a corner stay identical only if each goes through exactly the same
            // arithmetic, so even a difference in the last bit counts as a break.
            ASSERT_TRUE(SameBits(g_shape[i], g_shape[firstOfCorner[i]]));
        }
    }
}

} // namespace
