// SPDX-License-Identifier: MIT
// The layer's dispatch and its window timers, through the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/close_ways.h"
#include "view/winsys/framework.h"
#include "view/winsys/headless/headless_backend.h"

namespace {

// One log for every level of the hierarchy, so each test reads which handler
// saw a message and with which arguments.
std::vector<std::string> g_log;

void Log(std::string line) {
    g_log.push_back(std::move(line));
}

// Coordinates are printed as signed decimals, so a point that loses its sign or its high bits on
// the way through the LPARAM shows up as a different log line.
std::string Args(UINT a, CPoint p) {
    return std::to_string(a) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
}

// Middle level of the hierarchy. Its table names only paint and button down, so button up and
// timer messages that climb past it go on to CDialog's table.
class CBaseWnd : public CDialog {
public:
    CBaseWnd() : CDialog(1) {}
    void OnPaint() { Log("base paint"); }
    void OnLButtonDown(UINT flags, CPoint point) {
        Log("base down " + Args(flags, point));
        // Passing the message on is what produces the "default 513" line after the handler's own
        // line.
        CDialog::OnLButtonDown(flags, point);
    }
    // Every level's unhandled messages end here. Only four message kinds are logged, so whatever
    // else a modal run sends cannot disturb the exact log comparisons.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_TIMER ||
            message == WM_SYSCOMMAND)
            Log("default " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                std::to_string(lParam));
        return CDialog::DefWindowProc(message, wParam, lParam);
    }

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;
    static const winsys::MessageEntry messageEntries[];
};

const winsys::MessageEntry CBaseWnd::messageEntries[] = {
    winsys::OnWmPaint<&CBaseWnd::OnPaint>,
    winsys::OnWmLButtonDown<&CBaseWnd::OnLButtonDown>,
};
// The first member links to the parent's table. A lookup that finds no entry here continues there,
// so a wrong link would skip a level's handlers.
const winsys::MessageMap CBaseWnd::messageMap{&CDialog::messageMap, messageEntries};

class CDerivedWnd : public CBaseWnd {
public:
    // This hides the base's OnPaint rather than overriding it, as neither is virtual. Which one
    // runs is decided by the table that is searched first.
    void OnPaint() { Log("derived paint"); }
    void OnLButtonUp(UINT flags, CPoint point) {
        Log("derived up " + Args(flags, point));
        CBaseWnd::OnLButtonUp(flags, point);
    }
    void OnTimer(UINT_PTR id) {
        Log("derived timer " + std::to_string(id));
        CBaseWnd::OnTimer(id);
    }

    // Being virtual, this makes dispatch start at the most derived table even when the call comes
    // through a CWnd or CDialog.
    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;
    static const winsys::MessageEntry messageEntries[];
};

const winsys::MessageEntry CDerivedWnd::messageEntries[] = {
    winsys::OnWmPaint<&CDerivedWnd::OnPaint>,
    winsys::OnWmLButtonUp<&CDerivedWnd::OnLButtonUp>,
    winsys::OnWmTimer<&CDerivedWnd::OnTimer>,
};
const winsys::MessageMap CDerivedWnd::messageMap{&CBaseWnd::messageMap, messageEntries};

winsys::DialogTemplate MakeTemplate() {
    winsys::DialogTemplate t;
    t.id = 1;
    t.style = WS_SYSMENU;
    t.caption = u"Test";
    t.clientWidth = 60;
    t.clientHeight = 40;
    return t;
}
// Must stay above kResources, which is filled from this array: namespace-scope objects in one file
// are initialised in order of definition.
const winsys::DialogTemplate kTemplates[] = {MakeTemplate()};

winsys::ResourceTable MakeResources() {
    winsys::ResourceTable table;
    table.dialogs = kTemplates;
    return table;
}
const winsys::ResourceTable kResources = MakeResources();

class WinsysTest : public ::testing::Test {
protected:
    void SetUp() override {
        winsys::SetBackend(&backend);
        // The log is global and outlives each fixture, so lines from an earlier test would
        // otherwise remain.
        g_log.clear();
    }
    // The backend is a member of the fixture, so the layer has to let go of its address before the
    // fixture is destroyed.
    void TearDown() override { winsys::SetBackend(nullptr); }

    // Runs `body` inside the window's modal run.
    template <class Body>
    void Run(CDialog& wnd, Body body) {
        // Queued before DoModal, which returns only once the modal run is over. That is also why
        // capturing body by reference is sound.
        backend.QueueModal([&](CWnd&) { body(); });
        wnd.DoModal();
    }

    winsys::HeadlessBackend backend;
    winsys::ResourcesInUse resources{kResources};
};

TEST_F(WinsysTest, DispatchWalksFromTheOwnTableThroughTheBasesToTheDefault) {
    CDerivedWnd wnd;
    Run(wnd, [&] {
        // Drops anything logged while the window was being created, leaving only the four messages
        // sent below.
        g_log.clear();
        wnd.SendMessage(WM_PAINT);
        // MK_LBUTTON is 1 and MK_SHIFT is 4, hence the flags value 5 in the log. The x is negative
        // and the y does not fit in 16 bits, so packing into 16-bit halves would fail here.
        wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakePointLParam(-7, 123456));
        // The extremes of a 32-bit int. The minimum is written as a subtraction because 2147483648
        // alone does not fit in an int.
        wnd.SendMessage(WM_LBUTTONUP, MK_CONTROL, MakePointLParam(2147483647, -2147483647 - 1));
        wnd.SendMessage(WM_SYSCOMMAND, SC_MOVE, 42);
    });
    const std::vector<std::string> expected = {
        // The derived entry wins over the base's entry for the same message.
        "derived paint",
        // No derived entry: the base's table, then the default, arguments unchanged.
        "base down 5 -7,123456",
        "default 513 5 " + std::to_string(MakePointLParam(-7, 123456)),
        "derived up 8 2147483647,-2147483648",
        "default 514 8 " + std::to_string(MakePointLParam(2147483647, -2147483647 - 1)),
        // No table names it at all.
        "default 274 61456 42",
    };
    // Comparing the whole vector checks the order too, and that no handler ran twice.
    EXPECT_EQ(g_log, expected);
}

TEST_F(WinsysTest, CommandsReachTheDialogTableAndCloseEndsWithCancel) {
    for (const velmora_test::CloseWay& way : velmora_test::kCloseWays) {
        CDialog wnd(1);
        backend.QueueModal([&](CWnd& w) { way.Close(w); });
        EXPECT_EQ(wnd.DoModal(), way.code) << way.name;
    }
    // The resource table holds only template 1, so id 99 finds nothing and DoModal returns -1.
    CDialog missing(99);
    EXPECT_EQ(missing.DoModal(), -1);
    // Template 1 exists, so the -1 below comes from the failed creation and not from the lookup.
    backend.FailNextCreate();
    CDialog failing(1);
    EXPECT_EQ(failing.DoModal(), -1);
}

TEST_F(WinsysTest, TimersTickEveryPeriodRestartAndStopHarmlessly) {
    CDerivedWnd wnd;
    winsys::ManualTimers& clock = backend.Clock();
    Run(wnd, [&] {
        g_log.clear();
        wnd.SetTimer(1, 100);
        clock.Advance(99);
        EXPECT_TRUE(g_log.empty()) << "a tick before its period";
        clock.Advance(1);
        // The first tick came at 100; this step passes 200 and 300, making three.
        clock.Advance(200);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "derived timer 1"), 3);

        // Starting a running id starts its period afresh.
        clock.Advance(50);
        // Time is 350 and the old tick was due at 400. The restart moves it to 450, so advancing
        // 99 to 449 must stay silent.
        wnd.SetTimer(1, 100);
        g_log.clear();
        clock.Advance(99);
        EXPECT_TRUE(g_log.empty());
        clock.Advance(1);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "derived timer 1"), 1);

        // Several ids at once tick in time order; stopping one leaves the others.
        wnd.SetTimer(2, 30);
        wnd.SetTimer(3, 250);
        g_log.clear();
        // Timer 2 ticks after 30, 60 and 90, timer 1 after 100, and timer 3 is still 150 short of
        // its period.
        clock.Advance(100);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "derived timer 2"), 3);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "derived timer 1"), 1);
        EXPECT_EQ(g_log.front(), "derived timer 2");
        EXPECT_TRUE(wnd.KillTimer(2));
        EXPECT_FALSE(wnd.KillTimer(2)) << "stopping a stopped id";
        EXPECT_FALSE(wnd.KillTimer(77)) << "stopping an id that never ran";
        g_log.clear();
        // Timer 3 has now run for 300 in all, passing 250 once; its next tick would be at 500.
        clock.Advance(200);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "derived timer 2"), 0);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "derived timer 3"), 1);
        // Each tick also reaches the default handling with its id.
        EXPECT_NE(std::find(g_log.begin(), g_log.end(), "default 275 3 0"), g_log.end());
    });
    // Timers 1 and 3 were still running when the body ended, so a count of zero shows that closing
    // the window stopped them.
    EXPECT_EQ(clock.RunningCount(), 0u) << "timers die with their window";
}

TEST_F(WinsysTest, SystemMenuStartsWithCloseAndReportsAppends) {
    CDialog wnd(1);
    Run(wnd, [&] {
        CMenu* menu = wnd.GetSystemMenu(FALSE);
        // A failed ASSERT returns from the lambda only, so the modal run still finishes normally.
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu, wnd.GetSystemMenu(FALSE)) << "the same menu, not a reset";
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 0x10, u"&Item");
        // Read from the backend's window rather than from the CMenu, to show that the appends
        // arrived there.
        const auto& shown = backend.WindowOf(wnd)->Menu();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].id, SC_CLOSE);
        EXPECT_EQ(shown[1].flags, MF_SEPARATOR);
        EXPECT_EQ(shown[2].text, u"&Item");
    });
}

TEST_F(WinsysTest, IconsAreTheWindowsAndGoWithIt) {
    // SetIcon hands back the icon it replaces: that is what the window holds.
    const Icon first;
    const Icon second;
    CDialog wnd(1);
    // Called before any window exists. The null returned by the same call inside the run shows
    // that this icon was not stored.
    EXPECT_EQ(wnd.SetIcon(&first, TRUE), nullptr);
    Run(wnd, [&] {
        EXPECT_EQ(wnd.SetIcon(&first, TRUE), nullptr) << "no window, no icon kept";
        EXPECT_EQ(wnd.SetIcon(&first, FALSE), nullptr);
        // TRUE and FALSE select separate slots: replacing the small icon returns first, while the
        // big one stays as it was.
        EXPECT_EQ(wnd.SetIcon(&second, FALSE), &first);
        EXPECT_EQ(backend.WindowOf(wnd)->Icon(true), &first);
        EXPECT_EQ(backend.WindowOf(wnd)->Icon(false), &second);
        EXPECT_EQ(wnd.SetIcon(&first, TRUE), &first);
        EXPECT_EQ(wnd.SetIcon(&second, FALSE), &second);
    });
    // A window made anew starts without them, as its native window does.
    Run(wnd, [&] {
        // The same CDialog object runs a second time, so an icon cached in it instead of in the
        // window would show up here.
        EXPECT_EQ(backend.WindowOf(wnd)->Icon(true), nullptr);
        EXPECT_EQ(wnd.SetIcon(&first, TRUE), nullptr);
        EXPECT_EQ(wnd.SetIcon(&second, FALSE), nullptr);
    });
}

} // namespace
