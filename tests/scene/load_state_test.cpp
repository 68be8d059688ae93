// SPDX-License-Identifier: MIT
#include "scene/shape.h"

#include <gtest/gtest.h>

// Nothing in this program calls InitShape, so the shape is as the program's
// static initialisation left it.
TEST(ShapeAtLoad, AllRecordsAreZero) {
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const CPoint3D& p = g_shape[i];
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.pivotX, 0.0f);
        EXPECT_EQ(p.pivotY, 0.0f);
        EXPECT_EQ(p.pivotZ, 0.0f);
    }
    // So every edge has length zero: both ends are the same point.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(g_shape[2 * k].x, g_shape[2 * k + 1].x);
        EXPECT_EQ(g_shape[2 * k].y, g_shape[2 * k + 1].y);
        EXPECT_EQ(g_shape[2 * k].z, g_shape[2 * k + 1].z);
    }
}
