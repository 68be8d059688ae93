// SPDX-License-Identifier: MIT
#include "view/buttons.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

namespace {

// Read during static initialisation, before any test can call InitButtons.
// The table is constant-initialised, so it is already in its load state here.
const bool kAllZeroAtLoad = [] {
    for (const CRect& r : g_buttons) {
        if (!(r == CRect())) {
            return false;
        }
    }
    return true;
}();

class ButtonPanel : public ::testing::Test {
protected:
    void SetUp() override { InitButtons(); }
};

TEST(ButtonTable, IsAllZeroBeforeInitButtons) {
    EXPECT_TRUE(kAllZeroAtLoad);
}

TEST_F(ButtonPanel, InitButtonsStoresTheTwelveRectangles) {
    const CRect expected[12] = {
        {10, 10, 30, 30},   {35, 10, 55, 30},   {10, 35, 30, 55},   {35, 35, 55, 55},
        {10, 60, 30, 80},   {35, 60, 55, 80},   {10, 90, 30, 110},  {35, 90, 55, 110},
        {10, 115, 30, 135}, {35, 115, 55, 135}, {10, 140, 30, 160}, {35, 140, 55, 160},
    };
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_buttons[i], expected[i]);
    }
}

TEST(ButtonMapping, ActionAndStepOfEachButton) {
    static_assert(ActionOfButton(0) == 1 && ActionOfButton(11) == 6);
    static_assert(StepOfButton(0) == -10.0f && StepOfButton(11) == 10.0f);
    const struct {
        int action;
        float step;
    } expected[12] = {{1, -10}, {1, 10}, {2, -10}, {2, 10}, {3, -10}, {3, 10},
                      {4, -10}, {4, 10}, {5, -10}, {5, 10}, {6, -10}, {6, 10}};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ActionOfButton(i), expected[i].action);
        EXPECT_EQ(StepOfButton(i), expected[i].step);
    }
}

TEST_F(ButtonPanel, HitTestCases) {
    const struct {
        int x;
        int y;
        int button;
    } cases[] = {
        // The right and bottom edges belong to the button.
        {30, 30, 0},
        {55, 160, 11},
        {35, 10, 1},
        {10, 140, 10},
        {10, 10, 0},
        {20, 20, 0},
        {45, 125, 9},
        // The gaps between buttons and between the groups.
        {31, 20, -1},
        {34, 20, -1},
        {20, 31, -1},
        {20, 85, -1},
        // Around the panel and in the scene area.
        {9, 10, -1},
        {10, 9, -1},
        {56, 160, -1},
        {55, 161, -1},
        {300, 200, -1},
        {599, 399, -1},
        {0, 0, -1},
        {-20, -20, -1},
        {INT_MIN, INT_MIN, -1},
        {INT_MAX, INT_MAX, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '(' << c.x << ", " << c.y << ')');
        EXPECT_EQ(HitTestButton(c.x, c.y), c.button);
    }
}

// Each corner of each button hits it; one pixel beyond any corner, in any
// direction, does not.
TEST_F(ButtonPanel, CornersAreInsideAndTheirOutsideNeighboursAreNot) {
    for (int i = 0; i < 12; ++i) {
        const CRect& r = g_buttons[i];
        const struct {
            int x;
            int y;
            int dx;
            int dy;
        } corners[] = {{r.left, r.top, -1, -1},
                       {r.right, r.top, 1, -1},
                       {r.left, r.bottom, -1, 1},
                       {r.right, r.bottom, 1, 1}};
        for (const auto& c : corners) {
            SCOPED_TRACE(testing::Message() << i << " at (" << c.x << ", " << c.y << ')');
            EXPECT_EQ(HitTestButton(c.x, c.y), i);
            EXPECT_NE(HitTestButton(c.x + c.dx, c.y), i);
            EXPECT_NE(HitTestButton(c.x, c.y + c.dy), i);
            EXPECT_NE(HitTestButton(c.x + c.dx, c.y + c.dy), i);
        }
    }
}

// Over the whole window, each button owns exactly 21 by 21 pixels.
TEST_F(ButtonPanel, EachHitAreaIs21By21) {
    int area[12] = {};
    for (int y = -1; y <= 400; ++y) {
        for (int x = -1; x <= 600; ++x) {
            const int hit = HitTestButton(x, y);
            ASSERT_GE(hit, -1);
            ASSERT_LT(hit, 12);
            if (hit >= 0) {
                ++area[hit];
            }
        }
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(area[i], 21 * 21) << "button " << i;
    }
}

TEST(ButtonLabels, TextsAndPositions) {
    const struct {
        int x;
        int y;
        std::u16string_view text;
    } expected[6] = {
        {10, 10, u"  -     +  X"},
        {10, 35, u"  -     +  Y   Move"},
        {10, 60, u"  -     +  Z"},
        {10, 90, u"  -     +  XY"},
        {10, 115, u"  -     +  XZ   Rotation"},
        {10, 140, u"  -     +  ZY"},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_labels[i].x, expected[i].x);
        EXPECT_EQ(g_labels[i].y, expected[i].y);
        ASSERT_NE(g_labels[i].text, nullptr);
        EXPECT_TRUE(std::u16string_view(g_labels[i].text) == expected[i].text);
        // Every line starts with the same column heads.
        EXPECT_TRUE(std::u16string_view(g_labels[i].text).starts_with(u"  -     +  "));
    }
}

// Each label sits on its row: at the top of that row's two buttons.
TEST_F(ButtonPanel, LabelsSitOnTheirRows) {
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_labels[i].x, g_buttons[2 * i].left);
        EXPECT_EQ(g_labels[i].y, g_buttons[2 * i].top);
        EXPECT_EQ(g_labels[i].y, g_buttons[2 * i + 1].top);
    }
}

} // namespace
