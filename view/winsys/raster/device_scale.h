// SPDX-License-Identifier: MIT
// Logical pixels to device pixels and back, for a window shown at scale s
// (device pixels per logical pixel, as the screen says: 1, 1.25, 2, ...).
//
// Logical pixel x covers the device pixels from D(x) = round(s * x) up to,
// not including, D(x + 1), halves rounding up (towards +infinity). D never
// decreases, so the spans of neighbouring logical pixels tile the device
// line: a figure covers exactly the device pixels of its logical pixels, and
// no gap or overlap shows between neighbours. The product is taken in long
// double, whose 64-bit mantissa holds s * x exactly for any 32-bit x when s
// is an integer or a short binary fraction (1.25, 1.5, 1.75); for other
// scales the rounding error is far below a device pixel and D stays monotone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace winsys {

// Scales outside this range are taken as its ends, so that every device
// coordinate of a 32-bit logical one fits 64-bit arithmetic with room to spare.
inline constexpr double kMinScale = 1.0 / 16;
inline constexpr double kMaxScale = 16.0;

inline double ClampScale(double s) {
    return std::isfinite(s) ? std::clamp(s, kMinScale, kMaxScale) : 1.0;
}

// D(x): the first device pixel of logical pixel x.
inline std::int64_t DeviceOf(std::int64_t logical, double s) {
    if (s == 1.0)
        return logical;
    return std::int64_t(std::floor((long double)s * (long double)logical + 0.5L));
}

// The logical pixel whose span [D(x), D(x + 1)) holds device pixel p; the
// exact inverse of DeviceOf.
inline std::int64_t LogicalOf(std::int64_t device, double s) {
    if (s == 1.0)
        return device;
    auto x = std::int64_t(std::floor((long double)device / (long double)s));
    while (DeviceOf(x, s) > device)
        --x;
    while (DeviceOf(x + 1, s) <= device)
        ++x;
    return x;
}

// Width in device pixels of a cosmetic (1-pixel) pen: max(1, round(s)).
inline int PenWidthAt(double s) {
    return std::max(1, int(std::floor(s + 0.5)));
}

} // namespace winsys
