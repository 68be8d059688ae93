// SPDX-License-Identifier: MIT
// Depth projection of a shape point onto the window's client area. The depth
// only scales x and y about a fixed origin: nearer points (larger z) are drawn
// larger, farther ones smaller. Scene y points up, client y down.
#pragma once

#include "scene/shape.h"

extern int g_depth;     // z is divided by this before the scale is formed
extern float g_originX; // client x of the scene origin
extern float g_originY; // client y of the scene origin

struct ScreenPoint {
    int x;
    int y;
    friend constexpr bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// 0 for +0, -0, NaN and the infinities; otherwise +1 or -1 by the sign of v.
signed char SignOf(float v);

// The scale for depth z: z/depth + 1 in front of the origin, its reciprocal
// counterpart behind it, and 1 at z = 0 and for NaN or infinite z.
float DepthScale(float z);

// Truncates toward zero. Values beyond the 32-bit range saturate to its ends
// and NaN gives 0.
int TruncateToInt(float v);

// The client pixel of p; only the position of p is read.
ScreenPoint ProjectPoint(const CPoint3D& p);
