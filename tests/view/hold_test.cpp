// SPDX-License-Identifier: MIT
// Press and hold on the manual clock: presses, ticks and releases sent
// through the main dialog's real dispatch.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "tests/support/program_test.h"
#include "tests/view/dialog_events.h"

namespace {

using namespace velmora_test;
using namespace hold_rows;

// Probes ids 0 to 8: the action ids 1 to 6, plus 0, 7 and 8 around them, so a timer started under
// a wrong id close by also makes the comparison fail. Ids above 8 are not looked at.
std::set<UINT_PTR> Running(winsys::ManualTimers& clock, const CWnd& w) {
    std::set<UINT_PTR> ids;
    for (UINT_PTR id = 0; id <= 8; ++id)
        if (clock.IsRunning(w, id))
            ids.insert(id);
    return ids;
}

class HoldTest : public ProgramTest {
protected:
    winsys::ManualTimers& Clock() { return backend.Clock(); }
    // Sends the row's events to a fresh dialog that has the keyboard focus,
    // then checks the running timers, the step and the scene against the row.
    void RunScript(const Row& row);
};

void HoldTest::RunScript(const Row& row) {
    // One test body runs many rows, so the globals are reset here for each row. Otherwise the
    // moves of one row would be the starting scene of the next.
    ResetGlobals();
    Run([&](CMyVelmoraDlg& w) {
        w.SendMessage(WM_SETFOCUS);
        // Taken after the dialog has initialised the shape and before the first event, so any
        // difference at the end comes from the row's events alone.
        const Scene start = Current();
        for (const Event& e : row.events)
            Send(w, backend, e);
        // Checked while the dialog is still open, since its timers end with its window.
        EXPECT_EQ(Running(Clock(), w), row.running);
        EXPECT_EQ(g_step, row.step);
        EXPECT_TRUE(SameScene(Current(), Reference(start, row.applied)));
    });
}

TEST_F(HoldTest, EachStateAndEventGivesItsEffectAndNextState) {
    for (const Row& row : MouseRows()) {
        SCOPED_TRACE(row.name);
        RunScript(row);
    }
}

TEST_F(HoldTest, SpaceHoldsTheFocusedButtonAsTheMouseButtonDoes) {
    for (const Row& row : KeyboardRows()) {
        SCOPED_TRACE(row.name);
        RunScript(row);
    }
}

TEST_F(HoldTest, AKeyThatMovesTheFocusOffTheButtonSpaceHoldsReleasesIt) {
    for (const Row& row : FocusMoveRows()) {
        SCOPED_TRACE(row.name);
        RunScript(row);
    }
}

TEST_F(HoldTest, EveryButtonStartsItsActionWithItsSign) {
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        // The loop opens twelve dialogs in one test, so points, pivots and step must start afresh
        // for each button.
        ResetGlobals();
        Run([&](CMyVelmoraDlg& w) {
            const Scene start = Current();
            const CRect r = g_buttons[i];
            // Any point of the button's hit area, its far corner included.
            Press(w, CPoint(r.right, r.bottom));
            // Buttons come in pairs, even for minus and odd for plus, and each pair shares a timer
            // id. Button 5 gives a step of 10 and id 5 / 2 + 1 = 3; button 4 gives -10 with the
            // same id.
            EXPECT_EQ(g_step, i % 2 == 0 ? -10.0f : 10.0f);
            EXPECT_EQ(Running(Clock(), w), (std::set<UINT_PTR>{UINT_PTR(i / 2 + 1)}));
            Clock().Advance(1000);
            Release(w, kOffPanel);
            const int n = i % 2 == 0 ? -10 : 10;
            EXPECT_TRUE(
                SameScene(Current(), Reference(start, std::vector(10, std::pair(i / 2 + 1, n)))))
                << "ten steps in one second";
        });
    }
}

TEST_F(HoldTest, TheFirstStepComesOnePeriodAfterThePress) {
    Run([&](CMyVelmoraDlg& w) {
        const Scene start = Current();
        // Opening the dialog has already presented at least one frame, so the checks below compare
        // against this count and not against zero.
        const int presents = Window(w).Presents();
        Press(w, Centre(1));
        // One millisecond short of the 100 ms period; the further 1 ms below completes it and
        // brings exactly one tick.
        Clock().Advance(99);
        EXPECT_TRUE(SameScene(Current(), start)) << "nothing moves at the press";
        EXPECT_EQ(Window(w).Presents(), presents);
        Clock().Advance(1);
        for (int k = 0; k < 24; ++k)
            EXPECT_EQ(g_shape[k].x, start[k].x + 10.0f) << k;
        EXPECT_EQ(Window(w).Presents(), presents + 1) << "the step is on screen within the tick";
    });
}

TEST_F(HoldTest, AReleaseBeforeTheFirstTickMovesNothing) {
    Run([&](CMyVelmoraDlg& w) {
        const Scene start = Current();
        Press(w, Centre(1));
        Clock().Advance(99);
        Release(w, Centre(1));
        // Time for a hundred ticks, so a timer that outlived the release would show as movement.
        Clock().Advance(10000);
        EXPECT_TRUE(SameScene(Current(), start));
    });
}

TEST_F(HoldTest, HoldingForASecondMovesTenStepsAndTurnsTenTimesTenDegrees) {
    Run([&](CMyVelmoraDlg& w) {
        const Scene start = Current();
        const int presents = Window(w).Presents();
        Press(w, Centre(1));
        Clock().Advance(1000);
        Release(w, Centre(1));
        for (int k = 0; k < 24; ++k) {
            EXPECT_EQ(g_shape[k].x, start[k].x + 100.0f) << k;
            // The pivot has to travel with the points, because the turn below starts from the
            // moved shape.
            EXPECT_EQ(g_shape[k].pivotX, start[k].pivotX + 100.0f) << k;
            EXPECT_EQ(g_shape[k].y, start[k].y) << k;
            EXPECT_EQ(g_shape[k].z, start[k].z) << k;
        }
        EXPECT_EQ(Window(w).Presents(), presents + 10) << "one frame per tick";

        // The turn is measured from the moved scene, not from the first one. Button 7 is odd and
        // gives action 7 / 2 + 1 = 4 with a step of +10.
        const Scene moved = Current();
        Press(w, Centre(7));
        Clock().Advance(1000);
        Release(w, Centre(7));
        EXPECT_TRUE(SameScene(Current(), Reference(moved, std::vector(10, std::pair(4, 10)))));
    });
}

// Records what reaches the default handling, and the state at that moment.
class CRecordingDlg : public CMyVelmoraDlg {
public:
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        float x0; // g_shape[0].x when it arrived
        int presents;
    };
    // Notes the message before passing it on, so each entry holds the scene and frame count as the
    // dialog's handler left them. Other messages pass through unrecorded.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
            auto* native = dynamic_cast<winsys::HeadlessWindow*>(Native());
            // A count of -1 means that the native window is not a headless one.
            seen.push_back({message, wParam, lParam, g_shape[0].x,
                            native != nullptr ? native->Presents() : -1});
        }
        return CMyVelmoraDlg::DefWindowProc(message, wParam, lParam);
    }
    std::vector<Seen> seen;
};

TEST_F(HoldTest, EachHandlerEndsInTheDefaultHandlingWithItsArguments) {
    Run<CRecordingDlg>([&](CRecordingDlg& w) {
        const float x0 = g_shape[0].x;
        const int presents = Window(w).Presents();
        const LPARAM down = MakePointLParam(45, 20);
        const LPARAM up = MakePointLParam(-7, 123456);
        w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, down);
        // Exactly one period, so a single tick falls between press and release and three messages
        // are recorded in all.
        Clock().Advance(100);
        w.SendMessage(WM_LBUTTONUP, MK_CONTROL, up);
        ASSERT_EQ(w.seen.size(), 3u);
        EXPECT_EQ(w.seen[0].message, WM_LBUTTONDOWN);
        EXPECT_EQ(w.seen[0].wParam, WPARAM(MK_LBUTTON | MK_SHIFT));
        EXPECT_EQ(w.seen[0].lParam, down);
        // The tick reaches the base after its transform and its frame.
        EXPECT_EQ(w.seen[1].message, WM_TIMER);
        EXPECT_EQ(w.seen[1].wParam, WPARAM(1));
        EXPECT_EQ(w.seen[1].x0, x0 + 10.0f);
        EXPECT_EQ(w.seen[1].presents, presents + 1);
        EXPECT_EQ(w.seen[2].message, WM_LBUTTONUP);
        EXPECT_EQ(w.seen[2].wParam, WPARAM(MK_CONTROL));
        EXPECT_EQ(w.seen[2].lParam, up);
    });
}

TEST_F(HoldTest, ATimerIdOutsideTheActionsRedrawsWithoutATransform) {
    Run<CRecordingDlg>([&](CRecordingDlg& w) {
        // 0 and 7 lie just outside the action ids 1 to 6, and 1000 lies far from them.
        const UINT_PTR ids[] = {0, 7, 1000};
        // The reset leaves the step at zero, with which a transform applied by mistake could go
        // unnoticed.
        g_step = 10.0f;
        for (UINT_PTR id : ids) {
            const Scene start = Current();
            const int presents = Window(w).Presents();
            w.SendMessage(WM_TIMER, id, 0);
            EXPECT_TRUE(SameScene(Current(), start)) << id;
            EXPECT_EQ(Window(w).Presents(), presents + 1) << id;
            ASSERT_FALSE(w.seen.empty());
            EXPECT_EQ(w.seen.back().wParam, id) << "passed on unchanged";
        }
    });
}

TEST_F(HoldTest, TimersDieWithTheWindow) {
    // Built here instead of through Run, because the test needs the result of DoModal and looks at
    // the clock after the window has gone.
    CMyVelmoraDlg dlg;
    backend.QueueModal([&](CWnd& w) {
        Press(w, Centre(1));
        // With no release in between, the second press adds timer 8 / 2 + 1 = 5 to timer 1, so two
        // are running when the dialog closes.
        Press(w, Centre(8));
        EXPECT_EQ(Clock().RunningCount(), 2u);
        w.SendMessage(WM_COMMAND, winsys::MakeCommandWParam(IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Clock().RunningCount(), 0u);
    const Scene after = Current();
    // Long enough for ten ticks of each timer, had either survived the window.
    Clock().Advance(1000);
    EXPECT_TRUE(SameScene(Current(), after));
}

} // namespace
