// Press and hold on the manual clock: presses, ticks and releases sent
// through the main dialog's real dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "scene/transforms.h"
#include "tests/support/program_test.h"

namespace {

using namespace velmora_test;

using Scene = std::array<CPoint3D, 24>;

Scene Current() {
    Scene s;
    std::copy(std::begin(g_shape), std::end(g_shape), s.begin());
    return s;
}

bool SameScene(const Scene& a, const Scene& b) {
    return std::memcmp(a.data(), b.data(), sizeof(CPoint3D) * a.size()) == 0;
}

void ApplyAction(int action, int n) {
    void (*const transforms[])(int) = {MoveX, MoveY, MoveZ, RotateXY, RotateXZ, RotateZY};
    transforms[action - 1](n);
}

// `start` with the (action, step) pairs applied in order, worked out on the
// global array and then put back.
Scene Reference(const Scene& start, const std::vector<std::pair<int, int>>& applied) {
    const Scene saved = Current();
    std::copy(start.begin(), start.end(), std::begin(g_shape));
    for (const auto& [action, n] : applied)
        ApplyAction(action, n);
    const Scene result = Current();
    std::copy(saved.begin(), saved.end(), std::begin(g_shape));
    return result;
}

CPoint Centre(int button) {
    const CRect& r = g_buttons[button];
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

constexpr CPoint kOffPanel{300, 300};
constexpr CPoint kOutside{-40, 900}; // a release the window system delivers from beyond the window

void Press(CWnd& w, CPoint p) {
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(p.x, p.y));
}
void Release(CWnd& w, CPoint p) {
    w.SendMessage(WM_LBUTTONUP, 0, MakePointLParam(p.x, p.y));
}

std::set<UINT_PTR> Running(winsys::ManualTimers& clock, const CWnd& w) {
    std::set<UINT_PTR> ids;
    for (UINT_PTR id = 0; id <= 8; ++id)
        if (clock.IsRunning(w, id))
            ids.insert(id);
    return ids;
}

// One event of a script: a press or a release (on a button, or at a point
// when `button` is -1), a key going down (flagged as a repeat or not) or up,
// the keyboard focus going or coming, a screen reader's press of a button, or
// the clock moving on.
struct Event {
    enum Kind { Down, Up, Wait, Key, KeyUp, FocusOut, FocusIn, Command } kind;
    int button;
    CPoint point;
    int ms;
    UINT key = 0;
    UINT flags = 0;
};
constexpr Event DownOn(int button) {
    return {Event::Down, button, {}, 0};
}
constexpr Event DownAt(CPoint p) {
    return {Event::Down, -1, p, 0};
}
constexpr Event UpOn(int button) {
    return {Event::Up, button, {}, 0};
}
constexpr Event UpAt(CPoint p) {
    return {Event::Up, -1, p, 0};
}
constexpr Event After(int ms) {
    return {Event::Wait, 0, {}, ms};
}
constexpr Event KeyDown(UINT key) {
    return {Event::Key, 0, {}, 0, key, 0};
}
// What the keyboard's auto-repeat delivers while a key stays down.
constexpr Event KeyRepeat(UINT key) {
    return {Event::Key, 0, {}, 0, key, KF_REPEAT};
}
constexpr Event KeyUp(UINT key) {
    return {Event::KeyUp, 0, {}, 0, key, KF_REPEAT | KF_UP};
}
constexpr Event FocusOut() {
    return {Event::FocusOut, 0, {}, 0};
}
constexpr Event FocusIn() {
    return {Event::FocusIn, 0, {}, 0};
}
constexpr Event PressCommand(int button) {
    return {Event::Command, button, {}, 0};
}

// Space held for `ms` milliseconds, with the keyboard's auto-repeat
// starting half a second in, about 30 times a second.
std::vector<Event> HoldSpace(int ms) {
    std::vector<Event> events{KeyDown(VK_SPACE)};
    int t = 500;
    events.push_back(After(std::min(t, ms)));
    for (; t + 33 <= ms; t += 33) {
        events.push_back(KeyRepeat(VK_SPACE));
        events.push_back(After(33));
    }
    events.push_back(KeyRepeat(VK_SPACE));
    events.push_back(After(ms - t));
    events.push_back(KeyUp(VK_SPACE));
    return events;
}

std::vector<Event> Then(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Row {
    const char* name;
    std::vector<Event> events;
    std::set<UINT_PTR> running; // afterwards
    float step;                 // g_step afterwards
    std::vector<std::pair<int, int>> applied;
};

class HoldTest : public ProgramTest {
protected:
    winsys::ManualTimers& Clock() { return backend.Clock(); }
    // Sends the row's events to a fresh dialog that has the keyboard focus,
    // then checks the running timers, the step and the scene against the row.
    void RunScript(const Row& row);
};

void HoldTest::RunScript(const Row& row) {
    ResetGlobals();
    Run([&](CMyVelmoraDlg& w) {
        w.SendMessage(WM_SETFOCUS);
        const Scene start = Current();
        for (const Event& e : row.events) {
            const CPoint at = e.button >= 0 ? Centre(e.button) : e.point;
            switch (e.kind) {
            case Event::Down:
                Press(w, at);
                break;
            case Event::Up:
                Release(w, at);
                break;
            case Event::Wait:
                Clock().Advance(std::uint64_t(e.ms));
                break;
            case Event::Key:
                w.SendMessage(WM_KEYDOWN, e.key, MakeKeyLParam(1, e.flags));
                break;
            case Event::KeyUp:
                w.SendMessage(WM_KEYUP, e.key, MakeKeyLParam(1, e.flags));
                break;
            case Event::FocusOut:
                w.SendMessage(WM_KILLFOCUS);
                break;
            case Event::FocusIn:
                w.SendMessage(WM_SETFOCUS);
                break;
            case Event::Command:
                w.SendMessage(WM_COMMAND,
                              winsys::MakeCommandWParam(IDC_BUTTON_FIRST + e.button, BN_CLICKED));
                break;
            }
        }
        EXPECT_EQ(Running(Clock(), w), row.running);
        EXPECT_EQ(g_step, row.step);
        EXPECT_TRUE(SameScene(Current(), Reference(start, row.applied)));
    });
}

TEST_F(HoldTest, EachStateAndEventGivesItsEffectAndNextState) {
    const Row rows[] = {
        {"idle, press on a minus button", {DownOn(0)}, {1}, -10.0f, {}},
        {"idle, press on a plus button", {DownOn(9)}, {5}, 10.0f, {}},
        {"idle, press off all buttons", {DownAt(kOffPanel)}, {}, 0.0f, {}},
        {"idle, press in a gap of the panel", {DownAt({32, 20})}, {}, 0.0f, {}},
        {"idle, release", {UpAt(kOffPanel)}, {}, 0.0f, {}},
        {"running, tick", {DownOn(1), After(100)}, {1}, 10.0f, {{1, 10}}},
        {"running, release on the pressed button", {DownOn(3), UpOn(3), After(500)}, {}, 10.0f, {}},
        {"running, release on another button", {DownOn(3), UpOn(10), After(500)}, {}, 10.0f, {}},
        {"running, release off all buttons",
         {DownOn(2), After(100), UpAt(kOffPanel), After(500)},
         {},
         -10.0f,
         {{2, -10}}},
        {"running, release outside the window",
         {DownOn(2), After(100), UpAt(kOutside), After(500)},
         {},
         -10.0f,
         {{2, -10}}},
        {"running, press off all buttons",
         {DownOn(5), After(100), DownAt(kOffPanel), After(100)},
         {3},
         10.0f,
         {{3, 10}, {3, 10}}},
        {"running, press on a second action: both step with the latest sign",
         {DownOn(1), After(50), DownOn(6), After(100)},
         {1, 4},
         -10.0f,
         {{1, -10}, {4, -10}}},
        {"running, press on the other button of the action reverses it",
         {DownOn(1), After(100), DownOn(0), After(200)},
         {1},
         -10.0f,
         {{1, 10}, {1, -10}, {1, -10}}},
        {"running, press on the same button restarts its period",
         {DownOn(7), After(60), DownOn(7), After(99)},
         {4},
         10.0f,
         {}},
        {"two actions running, one release stops both",
         {DownOn(1), DownOn(11), UpAt(kOffPanel), After(500)},
         {},
         10.0f,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunScript(row);
    }
}

TEST_F(HoldTest, SpaceHoldsTheFocusedButtonAsTheMouseButtonDoes) {
    const Row rows[] = {
        {"Space held a second, the auto-repeat ignored: ten steps",
         HoldSpace(1000),
         {},
         -10.0f,
         std::vector(10, std::pair(1, -10))},
        {"Space on the button Tab moved the focus to",
         Then({KeyDown(VK_TAB), KeyUp(VK_TAB)}, HoldSpace(1000)),
         {},
         10.0f,
         std::vector(10, std::pair(1, 10))},
        {"the first step one period after Space goes down",
         {KeyDown(VK_SPACE), After(99)},
         {1},
         -10.0f,
         {}},
        {"Space released before the first tick moves nothing",
         {KeyDown(VK_SPACE), After(99), KeyUp(VK_SPACE), After(500)},
         {},
         -10.0f,
         {}},
        {"a second key-down without the repeat flag does not restart the period",
         {KeyDown(VK_SPACE), After(60), KeyDown(VK_SPACE), After(40)},
         {1},
         -10.0f,
         {{1, -10}}},
        {"moving the focus during a hold leaves the hold on its button",
         {DownOn(3), UpOn(3), KeyDown(VK_SPACE), After(150), KeyDown(VK_DOWN), After(100),
          KeyUp(VK_SPACE), After(500)},
         {},
         10.0f,
         {{2, 10}, {2, 10}}},
        {"losing the focus while Space is held is a release",
         {KeyDown(VK_SPACE), After(250), FocusOut(), After(1000)},
         {},
         -10.0f,
         {{1, -10}, {1, -10}}},
        {"losing the focus during a hold of the mouse button leaves it running",
         {DownOn(5), After(200), FocusOut(), After(300)},
         {3},
         10.0f,
         std::vector(5, std::pair(3, 10))},
        {"the key's auto-repeat after the focus came back starts nothing",
         {KeyDown(VK_SPACE), After(150), FocusOut(), FocusIn(), KeyRepeat(VK_SPACE), After(500),
          KeyUp(VK_SPACE)},
         {},
         -10.0f,
         {{1, -10}}},
        {"Space up stops a hold the mouse began, as any release does",
         {DownOn(5), After(200), KeyUp(VK_SPACE), After(500)},
         {},
         10.0f,
         {{3, 10}, {3, 10}}},
        {"a screen reader's press: one step, no timer",
         {PressCommand(7), After(500)},
         {},
         0.0f,
         {{4, 10}}},
        {"a press during a hold steps once and keeps the hold's sign",
         {DownOn(0), After(100), PressCommand(11), After(100)},
         {1},
         -10.0f,
         {{1, -10}, {6, 10}, {1, -10}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunScript(row);
    }
}

TEST_F(HoldTest, EveryButtonStartsItsActionWithItsSign) {
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        ResetGlobals();
        Run([&](CMyVelmoraDlg& w) {
            const Scene start = Current();
            const CRect r = g_buttons[i];
            // Any point of the button's hit area, its far corner included.
            Press(w, CPoint(r.right, r.bottom));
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
        const int presents = Window(w).Presents();
        Press(w, Centre(1));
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
            EXPECT_EQ(g_shape[k].pivotX, start[k].pivotX + 100.0f) << k;
            EXPECT_EQ(g_shape[k].y, start[k].y) << k;
            EXPECT_EQ(g_shape[k].z, start[k].z) << k;
        }
        EXPECT_EQ(Window(w).Presents(), presents + 10) << "one frame per tick";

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
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
            auto* native = dynamic_cast<winsys::HeadlessWindow*>(Native());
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
        const UINT_PTR ids[] = {0, 7, 1000};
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
    CMyVelmoraDlg dlg;
    backend.QueueModal([&](CWnd& w) {
        Press(w, Centre(1));
        Press(w, Centre(8));
        EXPECT_EQ(Clock().RunningCount(), 2u);
        w.SendMessage(WM_COMMAND, winsys::MakeCommandWParam(IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Clock().RunningCount(), 0u);
    const Scene after = Current();
    Clock().Advance(1000);
    EXPECT_TRUE(SameScene(Current(), after));
}

} // namespace
