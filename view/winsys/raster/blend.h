// SPDX-License-Identifier: MIT
// Source over destination with coverage a in 0..255, rounded to nearest per
// channel; the result's alpha is that of "over", so an opaque surface stays
// opaque. One formula serves every coverage, 0 and 255 included, so a row of
// glyph coverage blends two pixels at a time without a branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "view/winsys/raster/surface_pixels.h"

namespace winsys {

// v / 255 rounded down, exact for v < 65535.
template <class T>
constexpr T Div255(T v) {
    return (v + 1 + (v >> 8)) >> 8;
}

// Per channel (d * (255 - a) + c * a + 127) / 255; the alpha channel takes c
// as 255, which makes it a + (d * (255 - a) + 127) / 255.
inline Pixel Blend(Pixel dst, Pixel src, unsigned a) {
    const unsigned ia = 255 - a;
    src |= 0xFF000000u;
    Pixel out = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const unsigned d = (dst >> shift) & 0xFFu;
        const unsigned c = (src >> shift) & 0xFFu;
        out |= Div255(d * ia + c * a + 127) << shift;
    }
    return out;
}

// dst[i] = Blend(dst[i], color, coverage[i]) for i < n.
inline void BlendRow(Pixel* dst, const std::uint8_t* coverage, std::size_t n, Pixel color) {
    using u8x8 = std::uint8_t __attribute__((vector_size(8)));
    using u16x8 = std::uint16_t __attribute__((vector_size(16)));
    // The colour's channels in memory order, twice; its alpha as 255.
    const Pixel opaque = color | 0xFF000000u;
    const Pixel colors[2] = {opaque, opaque};
    u8x8 c8;
    std::memcpy(&c8, colors, sizeof c8);
    const u16x8 c = __builtin_convertvector(c8, u16x8);
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        u8x8 d8;
        std::memcpy(&d8, dst + i, sizeof d8);
        const u16x8 d = __builtin_convertvector(d8, u16x8);
        const std::uint16_t a0 = coverage[i], a1 = coverage[i + 1];
        const u16x8 a = {a0, a0, a0, a0, a1, a1, a1, a1};
        const u16x8 out = Div255(d * (255 - a) + c * a + 127);
        const u8x8 out8 = __builtin_convertvector(out, u8x8);
        std::memcpy(dst + i, &out8, sizeof out8);
    }
    if (i < n)
        dst[i] = Blend(dst[i], color, coverage[i]);
}

} // namespace winsys
