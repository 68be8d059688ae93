// SPDX-License-Identifier: MIT
#include "scene/projection.h"

#include <cmath>
#include <cstdint>
#include <limits>

static_assert(sizeof(int) == 4, "client coordinates are 32-bit");

int g_depth = 300;
float g_originX = 300.0f;
float g_originY = 200.0f;

signed char SignOf(float v) {
    if (v == 0.0f) {
        return 0;
    }
    // |v| / v is +-1 for every finite v, subnormals included, and NaN for an
    // infinite or NaN v, which has no sign to report.
    const float q = std::fabs(v) / v;
    if (std::isnan(q)) {
        return 0;
    }
    return static_cast<signed char>(static_cast<int>(q));
}

float DepthScale(float z) {
    const float c = z / static_cast<float>(g_depth);
    const signed char s = SignOf(c);
    const float b = c + static_cast<float>(s);
    float p = 1.0f;
    if (s > 0) {
        p = b;
    } else if (s < 0) {
        // Here b = c - 1 <= -1, never zero.
        p = 1.0f / b;
    }
    return std::fabs(p);
}

int TruncateToInt(float v) {
    // NaN has no direction to keep. 0 is a defined, harmless choice: an
    // ordinary coordinate on the client area's edge, so line drawing never
    // sees a garbage value.
    if (std::isnan(v)) {
        return 0;
    }
    // Both bounds are exact floats (+-2^31). Anything at or beyond them would
    // not fit, so far-off points saturate and stay far off in the same
    // direction; -2^31 itself fits and converts below.
    if (v >= 2147483648.0f) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v < -2147483648.0f) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<int>(v);
}

ScreenPoint ProjectPoint(const CPoint3D& p) {
    const float k = DepthScale(p.z);
    const float xk = p.x * k;
    const float yk = p.y * k;
    const float fx = xk + g_originX;
    const float fy = g_originY - yk;
    return ScreenPoint{TruncateToInt(fx), TruncateToInt(fy)};
}
