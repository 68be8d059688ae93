// SPDX-License-Identifier: MIT
// HoldController on its own, against a fake window: the rows the main
// dialog's hold test runs through the real dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "scene/shape.h"
#include "tests/view/fake_panel_window.h"
#include "tests/view/hold_rows.h"
#include "view/buttons.h"
#include "view/hold_controller.h"

namespace {

using namespace hold_rows;

class HoldControllerTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }

    // The globals as the dialog's initialisation leaves them.
    static void Reset() {
        std::fill(std::begin(g_shape), std::end(g_shape), CPoint3D{});
        InitShape();
        InitButtons();
        g_step = 0.0f;
    }

    // Sends the row's events to a fresh controller whose window has the
    // keyboard focus, then checks the running timers, the step and the scene
    // against the row, and that every tick and every Press drew one frame.
    static void RunScript(const Row& row) {
        Reset();
        panel_fake::FakeWindow window;
        ButtonFocus focus(window);
        HoldController hold(window, focus);
        focus.FocusGained();
        const Scene start = Current();
        int commands = 0;
        for (const Event& e : row.events) {
            switch (e.kind) {
            case Event::Down:
                hold.MouseDown(e.At().x, e.At().y);
                break;
            case Event::Up:
                hold.MouseUp();
                break;
            case Event::Wait:
                window.Advance(std::uint64_t(e.ms), [&](UINT_PTR id) { hold.Tick(id); });
                break;
            case Event::Key:
                hold.KeyDown(e.key, e.flags, e.shift);
                break;
            case Event::KeyUp:
                hold.KeyUp(e.key);
                break;
            case Event::FocusOut:
                hold.FocusLost();
                break;
            case Event::FocusIn:
                focus.FocusGained();
                break;
            case Event::Command:
                hold.Press(e.button);
                ++commands;
                break;
            }
        }
        EXPECT_EQ(window.Running(), row.running);
        EXPECT_EQ(g_step, row.step);
        EXPECT_TRUE(SameScene(Current(), Reference(start, row.applied)));
        EXPECT_EQ(window.frames, window.ticks + commands);
    }
};

TEST_F(HoldControllerTest, EachStateAndEventGivesItsEffectAndNextState) {
    for (const Row& row : MouseRows()) {
        SCOPED_TRACE(row.name);
        RunScript(row);
    }
}

TEST_F(HoldControllerTest, SpaceHoldsTheFocusedButtonAsTheMouseButtonDoes) {
    for (const Row& row : KeyboardRows()) {
        SCOPED_TRACE(row.name);
        RunScript(row);
    }
}

TEST_F(HoldControllerTest, AKeyThatMovesTheFocusOffTheButtonSpaceHoldsReleasesIt) {
    for (const Row& row : FocusMoveRows()) {
        SCOPED_TRACE(row.name);
        RunScript(row);
    }
}

TEST_F(HoldControllerTest, ATickStepsBeforeItDrawsAndAnyIdDraws) {
    // The frame a tick draws shows the tick's own step; an id of no action
    // draws the scene as it is.
    panel_fake::FakeWindow window;
    ButtonFocus focus(window);
    HoldController hold(window, focus);
    g_step = 10.0f;
    const struct {
        UINT_PTR id;
        float dx;
    } ticks[] = {{1, 10.0f}, {0, 0.0f}, {7, 0.0f}, {1000, 0.0f}};
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.id);
        const float x0 = g_shape[0].x;
        const int frames = window.frames;
        hold.Tick(t.id);
        EXPECT_EQ(g_shape[0].x, x0 + t.dx);
        EXPECT_EQ(window.frames, frames + 1);
        EXPECT_EQ(window.drawnX0, x0 + t.dx);
    }
}

} // namespace
