// SPDX-License-Identifier: MIT
// The shell through the headless backend: the start-up order, the system menu
// and the About box, the end codes, and what InitInstance hands the framework.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/aboutdlg.h"
#include "app/velmora.h"
#include "app/velmoradlg.h"
#include "res/resource.h"
#include "res/resources.h"
#include "tests/support/close_ways.h"
#include "tests/support/program_test.h"

namespace {

using velmora_test::kCloseWays;
using velmora_test::ResetGlobals;

// True when each point is zero in all its bytes, so the pivots count as well as the position and a
// -0.0 would fail. The button rectangles are compared by value.
bool SceneIsZero() {
    static const CPoint3D zeroPoint{};
    static const CRect zeroRect{};
    return std::all_of(
               std::begin(g_shape), std::end(g_shape),
               [](const CPoint3D& p) { return std::memcmp(&p, &zeroPoint, sizeof p) == 0; }) &&
           std::all_of(std::begin(g_buttons), std::end(g_buttons),
                       [](const CRect& r) { return r == zeroRect; });
}

// The scene and the button table as they stand, byte for byte.
std::string SceneBytes() {
    // Copying the raw arrays takes in the pivots too, so two snapshots are equal only if nothing
    // in a record differs, not just the drawn positions.
    std::string bytes(reinterpret_cast<const char*>(g_shape), sizeof g_shape);
    bytes.append(reinterpret_cast<const char*>(g_buttons), sizeof g_buttons);
    return bytes;
}

// What the starting routines write into a zeroed scene.
std::string StartingSceneBytes() {
    // InitShape writes positions but leaves the pivots alone, so pivots moved by an earlier test
    // would get into the snapshot without this reset. The globals are reset again at the end, so
    // the caller does not start with a filled scene.
    ResetGlobals();
    InitShape();
    InitButtons();
    std::string bytes = SceneBytes();
    ResetGlobals();
    return bytes;
}

// A separator alone is enough for true: the separator and the About entry belong together, so one
// left behind without the other is caught as well.
bool HasAboutEntry(const std::vector<CMenu::Item>& menu) {
    return std::any_of(menu.begin(), menu.end(), [](const CMenu::Item& item) {
        return (item.flags & MF_SEPARATOR) != 0 || item.id == IDM_ABOUTBOX;
    });
}

using ShellTest = velmora_test::ProgramTest;

// The two checkpoints are the message box, where the window must still be hidden and the scene
// zero, and the dialog body, where both must be ready. The second run repeats this from reset
// globals in the same process.
TEST_F(ShellTest, EveryStartShowsTheHintAloneThenFillsTheSceneAndShowsTheWindow) {
    const std::string starting = StartingSceneBytes();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ResetGlobals();
        int hints = 0;
        backend.onMessageBox = [&](const winsys::MessageBoxCall& call) {
            ++hints;
            // ASSERT_NE returns from this lambda only, which is enough to keep the next line from
            // dereferencing a null main window.
            ASSERT_NE(theApp.m_pMainWnd, nullptr);
            winsys::HeadlessWindow& main = Window(*theApp.m_pMainWnd);
            EXPECT_EQ(call.text, u"To use the buttons keep those down.");
            EXPECT_EQ(call.caption, u"Velmora");
            EXPECT_EQ(call.type, MB_OK);
            EXPECT_EQ(call.owner, &main);
            EXPECT_FALSE(main.IsVisible());
            EXPECT_TRUE(SceneIsZero());
        };
        std::string shown;
        // Expectations inside the body count for nothing if the body is not called, so the flag is
        // checked after the run. The other tests that use such a flag do so for the same reason.
        bool ran = false;
        EXPECT_EQ(RunApp([&](CMyVelmoraDlg& dlg) {
                      ran = true;
                      EXPECT_EQ(hints, 1);
                      EXPECT_EQ(theApp.m_pMainWnd, &dlg);
                      EXPECT_TRUE(Window(dlg).IsVisible());
                      // The bytes are copied while the dialog runs and compared once RunApp has
                      // returned.
                      shown = SceneBytes();
                  }),
                  FALSE);
        EXPECT_TRUE(ran);
        EXPECT_EQ(hints, 1);
        EXPECT_EQ(shown, starting);
        EXPECT_TRUE(backend.Windows().empty());
    }
    EXPECT_TRUE(trace.empty());
}

TEST_F(ShellTest, SystemMenuEndsWithSeparatorAndAboutEntry) {
    RunApp([&](CMyVelmoraDlg& dlg) {
        const std::vector<CMenu::Item>& menu = Window(dlg).Menu();
        ASSERT_GE(menu.size(), 2u);
        // The ASSERT_GE above keeps this index in range; with fewer than two items the subtraction
        // would wrap round or the items would not exist.
        const CMenu::Item& separator = menu[menu.size() - 2];
        const CMenu::Item& about = menu.back();
        EXPECT_EQ(separator.flags, MF_SEPARATOR);
        EXPECT_EQ(separator.id, 0u);
        EXPECT_EQ(separator.flags & MF_SEPARATOR, MF_SEPARATOR);
        EXPECT_EQ(about.flags, MF_STRING);
        EXPECT_EQ(about.id, 0x0010u);
        EXPECT_EQ(about.text, u"&About Velmora...");
        // The entry is appended to the system's own menu, not put in its place.
        ASSERT_NE(dlg.GetSystemMenu(FALSE), nullptr);
        EXPECT_EQ(dlg.GetSystemMenu(FALSE)->Items().size(), menu.size());
        EXPECT_GT(menu.size(), 2u);
        // Leaves off the last two items and searches the rest: the system's own part of the menu
        // must hold neither a separator nor the About id, so the pair was added exactly once.
        EXPECT_FALSE(HasAboutEntry({menu.begin(), menu.end() - 2}));
    });
}

TEST_F(ShellTest, WindowAndDragIconAreTheProgramIcon) {
    RunApp([&](CMyVelmoraDlg& dlg) {
        ASSERT_NE(dlg.m_hIcon, nullptr);
        EXPECT_EQ(dlg.m_hIcon, theApp.LoadIcon(IDR_MAINFRAME));
        EXPECT_EQ(Window(dlg).Icon(true), dlg.m_hIcon);
        EXPECT_EQ(Window(dlg).Icon(false), dlg.m_hIcon);
        // The layer kept both: setting them again hands back the same icon.
        EXPECT_EQ(dlg.SetIcon(dlg.m_hIcon, TRUE), dlg.m_hIcon);
        EXPECT_EQ(dlg.SetIcon(dlg.m_hIcon, FALSE), dlg.m_hIcon);
        EXPECT_EQ(dlg.OnQueryDragIcon(), dlg.m_hIcon);
        // Asks for the same icon by message, which also checks that the message map leads to the
        // handler called directly above. The handle comes back as an LRESULT, hence the cast.
        EXPECT_EQ(dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(dlg.m_hIcon));
    });
}

// A main dialog that records what reaches the default handling of system commands.
class CSpyVelmoraDlg : public CMyVelmoraDlg {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before the base class acts, so the command is in the list even when handling it
        // ends the dialog.
        if (message == WM_SYSCOMMAND)
            defaultSysCommands.emplace_back(wParam, lParam);
        return CMyVelmoraDlg::DefWindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> defaultSysCommands;
};

// What a system command is expected to do. About opens the box and must not reach the default
// handling; the other three must reach it, and Cancel also ends the dialog with IDCANCEL.
enum class Effect { About, Nothing, Minimize, Cancel };

struct SysCommandCase {
    UINT id;
    Effect effect;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter,
// so a failing case is named by its id in hex, such as 0x1f.
void PrintTo(const SysCommandCase& c, std::ostream* os) {
    *os << "0x" << std::hex << c.id;
}

std::vector<SysCommandCase> SysCommandCases() {
    std::vector<SysCommandCase> cases;
    // The sixteen ids that become 0x0010 once the low four bits are masked off, for example 0x0013
    // & 0xFFF0 = 0x0010.
    for (UINT id = 0x0010; id <= 0x001F; ++id)
        cases.push_back({id, Effect::About});
    // 0x000F and 0x0020 lie just outside the About range. 0x0110 and 0x1010 share its low byte but
    // differ higher up, so a comparison of the low byte alone would fail here. The last case shows
    // that low bits do not matter to closing either: 0xF062 & 0xFFF0 = 0xF060, which is SC_CLOSE.
    const SysCommandCase others[] = {
        {0x0000, Effect::Nothing},        {0x000F, Effect::Nothing},
        {0x0020, Effect::Nothing},        {0x0110, Effect::Nothing},
        {0x1010, Effect::Nothing},        {SC_MOVE, Effect::Nothing},
        {SC_MINIMIZE, Effect::Minimize},  {SC_CLOSE, Effect::Cancel},
        {SC_CLOSE | 0x2, Effect::Cancel},
    };
    cases.insert(cases.end(), std::begin(others), std::end(others));
    return cases;
}

class SysCommandTest : public ShellTest, public ::testing::WithParamInterface<SysCommandCase> {};

TEST_P(SysCommandTest, AboutRangeOpensTheBoxAndTheRestTakeTheBasePath) {
    const SysCommandCase c = GetParam();
    constexpr LPARAM kLParam = 0x00640032; // where the menu was opened

    // The dialog is built by hand instead of through RunApp, so that the recording subclass can
    // take the place of the program's own. The main window pointer must then be set here too.
    CSpyVelmoraDlg dlg;
    theApp.m_pMainWnd = &dlg;
    int aboutRuns = 0;
    bool stillRunning = false;
    bool minimized = false;
    // The outer body runs in the main dialog's modal loop, and the inner one is queued there for
    // the About box. When the command opens no box, the inner body does not run and aboutRuns
    // stays 0.
    backend.QueueModal([&](CWnd&) {
        backend.QueueModal([&](CWnd& box) {
            ++aboutRuns;
            winsys::HeadlessWindow& window = Window(box);
            EXPECT_NE(dynamic_cast<CAboutDlg*>(&box), nullptr);
            EXPECT_EQ(window.Template().id, IDD_ABOUTBOX);
            EXPECT_EQ(window.Owner(), &Window(dlg));
            EXPECT_TRUE(window.IsVisible());
            EXPECT_FALSE(Window(dlg).IsEnabled());
            EXPECT_EQ(backend.ModalDepth(), 2);
            box.SendMessage(WM_COMMAND, winsys::MakeCommandWParam(IDOK));
        });
        // The call returns only after a box opened by it has closed, so the lines below see the
        // main dialog on its own again.
        dlg.SendMessage(WM_SYSCOMMAND, c.id, kLParam);
        stillRunning = dlg.IsModalRunning();
        // After a closing command the dialog is already ending. Sending IDOK as well would blur
        // the result, which has to be IDCANCEL, so the body stops here.
        if (!stillRunning)
            return;
        EXPECT_TRUE(Window(dlg).IsEnabled());
        EXPECT_EQ(backend.Windows().size(), 1u);
        // Read before IDOK ends the dialog and stored, because the window is no longer there to
        // ask after DoModal.
        minimized = dlg.IsIconic() != FALSE;
        dlg.SendMessage(WM_COMMAND, winsys::MakeCommandWParam(IDOK));
    });
    const auto code = dlg.DoModal();

    if (c.effect == Effect::About) {
        EXPECT_EQ(aboutRuns, 1);
        EXPECT_TRUE(dlg.defaultSysCommands.empty());
    } else {
        EXPECT_EQ(aboutRuns, 0);
        ASSERT_FALSE(dlg.defaultSysCommands.empty());
        // The id must arrive with its low bits intact, so 0xF062 is recorded as 0xF062 and not as
        // 0xF060. Only the first entry is compared; further system commands raised while handling
        // it do not disturb the test.
        EXPECT_EQ(dlg.defaultSysCommands.front(), std::make_pair(WPARAM(c.id), kLParam));
    }
    EXPECT_EQ(stillRunning, c.effect != Effect::Cancel);
    EXPECT_EQ(minimized, c.effect == Effect::Minimize);
    EXPECT_EQ(code, c.effect == Effect::Cancel ? IDCANCEL : IDOK);
}

// Gives 25 tests: the sixteen About ids and the nine others.
INSTANTIATE_TEST_SUITE_P(Ids, SysCommandTest, ::testing::ValuesIn(SysCommandCases()));

TEST_F(ShellTest, AboutBoxOpensAgainAfterEveryWayOfClosingIt) {
    int aboutRuns = 0;
    RunApp([&](CMyVelmoraDlg& dlg) {
        // A second round lets the first way of closing follow the last one too, so state left
        // behind by either would show.
        for (int round = 0; round < 2; ++round) {
            for (const velmora_test::CloseWay& way : kCloseWays) {
                SCOPED_TRACE(way.name);
                // The body has to be queued before the command is sent, since SendMessage runs the
                // box to its end.
                backend.QueueModal([&](CWnd& box) {
                    ++aboutRuns;
                    EXPECT_EQ(Window(box).Template().id, IDD_ABOUTBOX);
                    EXPECT_EQ(backend.Windows().size(), 2u);
                    way.Close(box);
                    // Checked inside the body: closing must end the modal run at once, not merely
                    // by the time the command returns.
                    EXPECT_FALSE(static_cast<CDialog&>(box).IsModalRunning());
                });
                dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
                EXPECT_TRUE(dlg.IsModalRunning());
                EXPECT_TRUE(Window(dlg).IsEnabled());
                EXPECT_EQ(backend.Windows().size(), 1u);
            }
        }
    });
    EXPECT_EQ(aboutRuns, 2 * int(std::size(kCloseWays)));
}

TEST_F(ShellTest, DialogsEndWithTheCodeOfTheWayTheyAreClosed) {
    for (const velmora_test::CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        auto close = [&way](CWnd& wnd) { way.Close(wnd); };
        {
            CMyVelmoraDlg dlg;
            theApp.m_pMainWnd = &dlg;
            backend.QueueModal(close);
            EXPECT_EQ(dlg.DoModal(), way.code);
            // Cleared before the dialog goes out of scope, so the application does not keep a
            // pointer to a destroyed window while the About box runs next.
            theApp.m_pMainWnd = nullptr;
        }
        {
            CAboutDlg box;
            backend.QueueModal(close);
            EXPECT_EQ(box.DoModal(), way.code);
        }
    }
}

TEST_F(ShellTest, FailedDialogCreationTracesTwoWarningsAndEndsNormally) {
    // A count taken beforehand makes the later comparison independent of blocks that were alive
    // before this test.
    const std::size_t tagged = winsys::LiveTaggedBlocks();
    backend.FailNextCreate();
    bool ran = false;
    EXPECT_EQ(RunApp([&](CMyVelmoraDlg&) { ran = true; }), FALSE);
    EXPECT_FALSE(ran);
    // No message box means that start-up stopped before the hint, and the zero scene below means
    // that it stopped before the shape and buttons were filled.
    EXPECT_TRUE(backend.MessageBoxes().empty());
    EXPECT_TRUE(SceneIsZero());
    EXPECT_EQ(winsys::LiveTaggedBlocks(), tagged);
#if defined(VELMORA_DEBUG)
    const std::regex kLines[] = {
        std::regex(R"(velmora\.cpp\((\d+)\): Warning: dialog creation failed, so application is )"
                   R"(terminating unexpectedly\.\n)"),
        std::regex(R"(velmora\.cpp\((\d+)\): Warning: if you are using MFC controls on the )"
                   R"(dialog, you cannot #define _AFX_NO_MFC_CONTROLS_IN_DIALOGS\.\n)"),
    };
    ASSERT_EQ(trace.size(), 2u);
    // The matches refer to the strings in trace, so trace must not change while they are in use.
    std::smatch first;
    std::smatch second;
    ASSERT_TRUE(std::regex_match(trace[0], first, kLines[0])) << trace[0];
    ASSERT_TRUE(std::regex_match(trace[1], second, kLines[1])) << trace[1];
    // Compared as numbers, because as text "100" would sort before "99". The first warning must
    // come from an earlier source line than the second.
    EXPECT_LT(std::stoi(first[1]), std::stoi(second[1]));
#else
    EXPECT_TRUE(trace.empty());
#endif
}

// One altered string table; asserts says whether a debug build is expected to trace a failed
// assertion for it.
struct StringTableCase {
    const char* name;
    std::vector<winsys::StringResource> strings;
    bool asserts;
};

TEST_F(ShellTest, AboutEntryIsLeftOutWhenItsStringCannotBeLoadedOrIsEmpty) {
    // In the first case the text exists, but under the next id, so looking up IDS_ABOUTBOX finds
    // nothing. In the second the id is found and its text is empty, which leaves the entry out
    // without an assertion.
    const StringTableCase cases[] = {
        {"string missing", {{IDS_ABOUTBOX + 1, u"&About Velmora..."}}, true},
        {"string empty", {{IDS_ABOUTBOX, u""}}, false},
    };
    const std::string starting = StartingSceneBytes();
    for (const StringTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        ResetGlobals();
        // A copy, so the program's shared table keeps its strings. The replacement strings belong
        // to cases, which outlives the table, and the copy is put in use for this round of the
        // loop only.
        winsys::ResourceTable table = res::ProgramResources();
        table.strings = c.strings;
        winsys::ResourcesInUse resources(table);

        bool ran = false;
        RunApp([&](CMyVelmoraDlg& dlg) {
            ran = true;
            EXPECT_FALSE(HasAboutEntry(Window(dlg).Menu()));
            EXPECT_EQ(Window(dlg).Icon(true), dlg.m_hIcon);
            EXPECT_EQ(SceneBytes(), starting);
        });
        EXPECT_TRUE(ran);
#if defined(VELMORA_DEBUG)
        if (c.asserts) {
            ASSERT_EQ(trace.size(), 1u);
            EXPECT_TRUE(std::regex_match(
                trace[0], std::regex(R"(velmoradlg\.cpp\(\d+\): assertion failed.*\n)")))
                << trace[0];
            // The one expected line has been checked, so this skips the test for an empty trace
            // below, which still holds for the other case and for builds without VELMORA_DEBUG.
            continue;
        }
#endif
        EXPECT_TRUE(trace.empty());
    }
}

TEST_F(ShellTest, InitInstanceHoldsTheShellManagerForTheRunAndReleasesIt) {
    EXPECT_EQ(theApp.m_dwRestartManagerSupportFlags, 1u);
    EXPECT_EQ(theApp.m_dwRestartManagerSupportFlags, AFX_RESTART_MANAGER_SUPPORT_RESTART);
    const std::size_t tagged = winsys::LiveTaggedBlocks();

    bool ran = false;
    EXPECT_EQ(
        RunApp([&](CMyVelmoraDlg& dlg) {
            ran = true;
            EXPECT_EQ(theApp.m_pMainWnd, &dlg);
            // Exactly one tagged block more than before the run is alive while the dialog is up.
            // The next check ties it to app/velmora.cpp by the end of the path, whatever directory
            // the build was started from.
            EXPECT_EQ(winsys::LiveTaggedBlocks(), tagged + 1);
            EXPECT_TRUE(
                std::string_view(winsys::LastTaggedAllocation().file).ends_with("app/velmora.cpp"));
        }),
        FALSE);
    EXPECT_TRUE(ran);
    EXPECT_EQ(winsys::LiveTaggedBlocks(), tagged);
    EXPECT_EQ(theApp.m_dwRestartManagerSupportFlags, AFX_RESTART_MANAGER_SUPPORT_RESTART);
}

TEST_F(ShellTest, StartUpGoesOnWithoutAShellManagerWhenTheHeapHasNone) {
    const std::size_t tagged = winsys::LiveTaggedBlocks();
    // Makes the allocation that the previous test counts fail. The count then stays at its
    // starting value during the run, yet the hint and the window must still appear.
    winsys::FailNextTaggedAllocation();
    bool ran = false;
    EXPECT_EQ(RunApp([&](CMyVelmoraDlg& dlg) {
                  ran = true;
                  EXPECT_EQ(winsys::LiveTaggedBlocks(), tagged);
                  EXPECT_TRUE(Window(dlg).IsVisible());
              }),
              FALSE);
    EXPECT_TRUE(ran);
    EXPECT_EQ(backend.MessageBoxes().size(), 1u);
    EXPECT_EQ(winsys::LiveTaggedBlocks(), tagged);
}

TEST_F(ShellTest, FrameworkMainRunsTheDialogAndReturnsZero) {
    bool ran = false;
    // Queued directly, because AfxWinMain starts the application itself and so takes the place of
    // RunApp.
    backend.QueueModal([&](CWnd& wnd) {
        ran = true;
        EXPECT_EQ(&wnd, theApp.m_pMainWnd);
        EXPECT_NE(dynamic_cast<CMyVelmoraDlg*>(&wnd), nullptr);
    });
    EXPECT_EQ(AfxWinMain(), 0);
    EXPECT_TRUE(ran);
}

TEST_F(ShellTest, ApplicationTableRoutesTheHelpCommandOnly) {
    // The ids on either side of ID_HELP must be refused, which shows that the table matches a
    // single id and not a range.
    EXPECT_TRUE(theApp.OnCmdMsg(ID_HELP));
    EXPECT_FALSE(theApp.OnCmdMsg(ID_HELP - 1));
    EXPECT_FALSE(theApp.OnCmdMsg(ID_HELP + 1));
    EXPECT_FALSE(theApp.OnCmdMsg(ID_HELP, 1)); // a notification, not a plain command
    EXPECT_FALSE(theApp.OnCmdMsg(IDOK));
    // The main window hands the help command on to the application and goes on.
    RunApp([](CMyVelmoraDlg& dlg) {
        dlg.SendMessage(WM_COMMAND, winsys::MakeCommandWParam(ID_HELP));
        EXPECT_TRUE(dlg.IsModalRunning());
    });
}

TEST_F(ShellTest, TablesChainToTheirBasesAndListTheMainHandlersInOrder) {
    EXPECT_EQ(CMyVelmoraApp::messageMap.base, &CWinApp::messageMap);
    EXPECT_EQ(CMyVelmoraDlg::messageMap.base, &CDialogEx::messageMap);
    EXPECT_EQ(CAboutDlg::messageMap.base, &CDialogEx::messageMap);
    // Equal ends make an empty range: the About box has no handlers of its own and leaves every
    // message to its base.
    EXPECT_EQ(CAboutDlg::messageMap.first, CAboutDlg::messageMap.last);

    std::vector<UINT> messages;
    for (const winsys::MessageEntry* e = CMyVelmoraDlg::messageMap.first;
         e != CMyVelmoraDlg::messageMap.last; ++e)
        messages.push_back(e->message);
    // The whole list is compared in order, so adding, removing or moving an entry in the dialog's
    // message map means changing this list too.
    const std::vector<UINT> expected = {
        WM_SYSCOMMAND, WM_PAINT, WM_QUERYDRAGICON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_TIMER,
        WM_KEYDOWN,    WM_KEYUP, WM_SETFOCUS,      WM_KILLFOCUS,   WM_COMMAND};
    EXPECT_EQ(messages, expected);
}

} // namespace
