// SPDX-License-Identifier: MIT
// Puts the global shape back into a known state before each test, since the
// scene lives in plain globals shared by every test of the program.
#pragma once

#include "scene/shape.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

class FreshShape : public ::testing::Test {
protected:
    void SetUp() override {
        for (CPoint3D& p : g_shape) {
            p = CPoint3D{};
        }
        InitShape();
    }
};

inline std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// Bitwise equality of two records, all six fields.
inline bool SameBits(const CPoint3D& a, const CPoint3D& b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z) &&
           Bits(a.pivotX) == Bits(b.pivotX) && Bits(a.pivotY) == Bits(b.pivotY) &&
           Bits(a.pivotZ) == Bits(b.pivotZ);
}
