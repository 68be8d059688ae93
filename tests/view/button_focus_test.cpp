// SPDX-License-Identifier: MIT
// ButtonFocus on its own, against a fake window: the moves and marks the main
// dialog's access test checks through the real dispatch and its pixels.
#include <gtest/gtest.h>

#include <string>

#include "tests/view/fake_panel_window.h"
#include "tests/view/focus_rows.h"
#include "view/button_focus.h"
#include "view/buttons.h"

namespace {

using hold_rows::Centre;
using hold_rows::Event;

class ButtonFocusTest : public ::testing::Test {
protected:
    void SetUp() override { InitButtons(); }

    // What the focus sees of an event: presses as the controller hit-tests
    // them; releases, key-ups, ticks and commands are none of its business.
    static void Send(ButtonFocus& focus, const Event& e) {
        switch (e.kind) {
        case Event::Down:
            focus.MousePress(HitTestButton(e.At().x, e.At().y));
            break;
        case Event::Key:
            focus.KeyDown(e.key, e.shift);
            break;
        case Event::FocusOut:
            focus.FocusLost();
            break;
        case Event::FocusIn:
            focus.FocusGained();
            break;
        default:
            break;
        }
    }
};

TEST_F(ButtonFocusTest, TabAndTheArrowsMoveTheFocusThroughThePanel) {
    panel_fake::FakeWindow window;
    ButtonFocus focus(window);
    focus.FocusGained();
    EXPECT_EQ(focus.Button(), 0) << "the first button has the focus from the start";
    for (const focus_rows::MovesRow& row : focus_rows::kMoves) {
        for (const focus_rows::Move& move : focus_rows::MovesFrom(row)) {
            SCOPED_TRACE(std::string(move.name) + " from " + std::to_string(row.from));
            focus.MousePress(row.from);
            ASSERT_EQ(window.accessibleFocus, row.from);
            focus.KeyDown(move.key, move.shift);
            EXPECT_EQ(focus.Button(), move.to);
            EXPECT_EQ(window.accessibleFocus, move.to);
        }
    }
}

TEST_F(ButtonFocusTest, EachScriptLeavesTheMarkOnItsButtonOrNone) {
    for (const focus_rows::MarkRow& row : focus_rows::MarkRows()) {
        SCOPED_TRACE(row.name);
        panel_fake::FakeWindow window;
        ButtonFocus focus(window);
        focus.FocusGained();
        for (const Event& e : row.events) {
            // The frame is invalidated exactly when the mark it shows changes.
            const int before = focus.MarkedButton();
            const int invalidations = window.invalidations;
            Send(focus, e);
            EXPECT_EQ(window.invalidations > invalidations, focus.MarkedButton() != before)
                << "event " << int(e.kind) << " from mark " << before;
        }
        EXPECT_EQ(focus.MarkedButton(), row.marked);
    }
}

TEST_F(ButtonFocusTest, TheAccessibleFocusMovesOnlyWithTheFocus) {
    // Every move, whether the mark shows or not, and no call without one.
    struct CountingWindow final : ButtonFocus::Window {
        void InvalidateFrame() override {}
        void MoveAccessibleFocus(int button) override { moves.push_back(button); }
        std::vector<int> moves;
    } window;
    ButtonFocus focus(window);
    focus.KeyDown(VK_RIGHT, false); // 0 -> 1, while the window has not the focus
    focus.KeyDown(VK_RIGHT, false); // stays
    focus.KeyDown(VK_SPACE, false); // stays
    focus.MousePress(1);            // stays
    focus.MousePress(-1);           // off the panel
    focus.FocusGained();
    focus.MousePress(10);
    focus.KeyDown(VK_TAB, true);
    EXPECT_EQ(window.moves, (std::vector<int>{1, 10, 9}));
}

} // namespace
