// SPDX-License-Identifier: MIT
// A rectangle of a surface's device pixels.
#pragma once

#include <cstdint>

namespace winsys {

// Device pixels [x0, x1) x [y0, y1), inside the surface and not empty.
struct PixelBox {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

} // namespace winsys
