// SPDX-License-Identifier: MIT
// Which of an icon's images a size is drawn from.
#include <gtest/gtest.h>

#include "view/winsys/icon.h"

namespace {

// The program's sizes in the program's order: those of scale 1, largest
// first, then the larger ones.
Icon ProgramSizes() {
    Icon icon;
    for (int size : {48, 32, 24, 16, 128, 96, 64})
        icon.images.push_back({.width = size, .height = size, .pixels = {}});
    return icon;
}

struct Choice {
    int size;
    int best;     // drawn as it is
    int sharpest; // enlarged to the size
};

// Device sizes of a 32-pixel icon at scales 1, 1.25, 1.5, 1.75, 2, 2.5, 3, 5,
// 6, 8 and 9.375.
constexpr Choice kChoices[] = {
    {32, 32, 32}, {40, 48, 48},   {48, 48, 48},   {56, 64, 64},    {64, 64, 64},    {80, 96, 16},
    {96, 96, 96}, {160, 128, 32}, {192, 128, 96}, {256, 128, 128}, {300, 128, 128},
};

TEST(IconTest, ExactSizeElseAWholeMultipleElseTheNearestLarger) {
    const Icon icon = ProgramSizes();
    for (const Choice& c : kChoices) {
        SCOPED_TRACE(c.size);
        ASSERT_NE(icon.Best(c.size), nullptr);
        EXPECT_EQ(icon.Best(c.size)->width, c.best);
        ASSERT_NE(icon.Sharpest(c.size), nullptr);
        EXPECT_EQ(icon.Sharpest(c.size)->width, c.sharpest);
    }
}

TEST(IconTest, AnIconWithoutImagesHasNone) {
    const Icon icon;
    EXPECT_EQ(icon.Best(32), nullptr);
    EXPECT_EQ(icon.Sharpest(32), nullptr);
}

} // namespace
