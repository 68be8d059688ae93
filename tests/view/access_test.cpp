// SPDX-License-Identifier: MIT
// The main dialog without a mouse: the keyboard focus among the painted
// buttons, its mark, and the buttons as a screen reader is told of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/program_test.h"
#include "tests/view/dialog_events.h"
#include "tests/view/focus_rows.h"

namespace {

using namespace velmora_test;
using hold_rows::Centre;
using winsys::Pixel;
using winsys::Surface;

class AccessTest : public ProgramTest {
protected:
    void Key(CWnd& w, UINT key) {
        w.SendMessage(WM_KEYDOWN, key, MakeKeyLParam(1, 0));
        w.SendMessage(WM_KEYUP, key, MakeKeyLParam(1, KF_REPEAT | KF_UP));
        backend.PumpPaints();
    }
    void ShiftTab(CWnd& w) {
        backend.SetKeyDown(VK_SHIFT, true);
        Key(w, VK_TAB);
        backend.SetKeyDown(VK_SHIFT, false);
    }
    // Gives the dialog the keyboard focus; its frame then, with no mark yet.
    Surface FocusedFrame(CMyVelmoraDlg& w) {
        w.SendMessage(WM_SETFOCUS);
        backend.PumpPaints();
        return w.ClientSurface();
    }
    void Click(CWnd& w, CPoint p) {
        w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(p.x, p.y));
        w.SendMessage(WM_LBUTTONUP, 0, MakePointLParam(p.x, p.y));
        backend.PumpPaints();
    }
};

TEST_F(AccessTest, TabAndTheArrowsMoveTheFocusThroughThePanel) {
    Run([&](CMyVelmoraDlg& w) {
        w.SendMessage(WM_SETFOCUS);
        EXPECT_EQ(w.AccessibleFocus(), 0) << "the first button has the focus from the start";
        for (const focus_rows::MovesRow& row : focus_rows::kMoves) {
            for (const focus_rows::Move& move : focus_rows::MovesFrom(row)) {
                SCOPED_TRACE(std::string(move.name) + " from " + std::to_string(row.from));
                // A click gives a button the focus.
                Click(w, Centre(row.from));
                ASSERT_EQ(w.AccessibleFocus(), row.from);
                if (move.shift)
                    ShiftTab(w);
                else
                    Key(w, move.key);
                EXPECT_EQ(w.AccessibleFocus(), move.to);
            }
        }
    });
}

// The frame with the mark of `button` drawn over it: every other pixel of the
// outline two pixels outside the button inverted.
Surface WithMark(Surface frame, int button) {
    const CRect& b = g_buttons[button];
    for (int y = b.top - 2; y <= b.bottom + 1; ++y)
        for (int x = b.left - 2; x <= b.right + 1; ++x) {
            const bool outline =
                x == b.left - 2 || x == b.right + 1 || y == b.top - 2 || y == b.bottom + 1;
            if (outline && (x + y) % 2 == 0)
                frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)] ^=
                    0x00FFFFFFu;
        }
    return frame;
}

bool Same(const Surface& a, const Surface& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TEST_F(AccessTest, TheFocusMarkShowsOnlyAfterTheKeyboardIsUsed) {
    Run([&](CMyVelmoraDlg& w) {
        const Surface first = w.ClientSurface();
        w.SendMessage(WM_SETFOCUS);
        backend.PumpPaints();
        EXPECT_TRUE(Same(w.ClientSurface(), first)) << "the focus alone shows no mark";

        // A mouse user's frames stay as they were.
        Click(w, Centre(4));
        Click(w, CPoint(300, 300));
        EXPECT_TRUE(Same(w.ClientSurface(), first));

        // Each button's mark, dotted, one pixel clear of the button, and
        // touching no other button: no lit pixel next to one.
        Click(w, Centre(11));
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE("button " + std::to_string(i));
            Key(w, VK_TAB);
            EXPECT_TRUE(Same(w.ClientSurface(), WithMark(first, i)));
            for (int y = 0; y < first.height; ++y)
                for (int x = 0; x < first.width; ++x) {
                    if (w.ClientSurface().At(x, y) == first.At(x, y))
                        continue;
                    for (int j = 0; j < 12; ++j) {
                        const CRect& b = g_buttons[j];
                        EXPECT_FALSE(x >= b.left - 1 && x <= b.right && y >= b.top - 1 &&
                                     y <= b.bottom)
                            << "mark pixel (" << x << ", " << y << ") at button " << j;
                    }
                }
        }

        // Hidden while the window has not the focus, back with it.
        w.SendMessage(WM_KILLFOCUS);
        backend.PumpPaints();
        EXPECT_TRUE(Same(w.ClientSurface(), first));
        w.SendMessage(WM_SETFOCUS);
        backend.PumpPaints();
        EXPECT_TRUE(Same(w.ClientSurface(), WithMark(first, 11)));

        // A mouse press hides it, wherever it is; the pressed button takes the focus.
        Click(w, CPoint(300, 300));
        EXPECT_TRUE(Same(w.ClientSurface(), first));
        Click(w, Centre(6));
        Key(w, VK_RIGHT);
        EXPECT_TRUE(Same(w.ClientSurface(), WithMark(first, 7)));
    });
}

TEST_F(AccessTest, EachScriptLeavesTheMarkOnItsButtonOrNone) {
    for (const focus_rows::MarkRow& row : focus_rows::MarkRows()) {
        SCOPED_TRACE(row.name);
        ResetGlobals();
        Run([&](CMyVelmoraDlg& w) {
            const Surface first = FocusedFrame(w);
            for (const hold_rows::Event& e : row.events)
                hold_rows::Send(w, backend, e);
            backend.PumpPaints();
            EXPECT_TRUE(
                Same(w.ClientSurface(), row.marked < 0 ? first : WithMark(first, row.marked)));
        });
    }
}

TEST_F(AccessTest, TheMarkIsPartOfEveryFrameOfAHold) {
    // Space shows the button it holds also as the first key in the window,
    // when it holds the first button.
    const struct {
        const char* name;
        std::vector<UINT> before;
        int button;
        int action;
    } cases[] = {
        {"Space alone", {}, 0, 1},
        {"Space after Down", {VK_DOWN}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        Run([&](CMyVelmoraDlg& w) {
            const Surface first = FocusedFrame(w);
            for (UINT key : c.before)
                Key(w, key);
            const hold_rows::Scene start = hold_rows::Current();
            w.SendMessage(WM_KEYDOWN, VK_SPACE, MakeKeyLParam(1, 0));
            backend.Clock().Advance(100);
            // The tick's own frame, with the cube moved, shows the mark.
            EXPECT_TRUE(hold_rows::SameScene(hold_rows::Current(),
                                             hold_rows::Reference(start, {{c.action, -10}})));
            const Surface marked = WithMark(first, c.button);
            const CRect& b = g_buttons[c.button];
            for (int y = b.top - 2; y <= b.bottom + 1; ++y)
                for (int x = b.left - 2; x <= b.right + 1; ++x)
                    ASSERT_EQ(w.ClientSurface().At(x, y), marked.At(x, y))
                        << "(" << x << ", " << y << ")";
            w.SendMessage(WM_KEYUP, VK_SPACE, MakeKeyLParam(1, KF_REPEAT | KF_UP));
        });
    }
}

TEST_F(AccessTest, TheButtonsAreDescribedAsTwelvePushButtonsInPanelOrder) {
    const char16_t* const names[] = {
        u"Move along x, minus", u"Move along x, plus",  u"Move along y, minus",
        u"Move along y, plus",  u"Move along z, minus", u"Move along z, plus",
        u"Rotate in xy, minus", u"Rotate in xy, plus",  u"Rotate in xz, minus",
        u"Rotate in xz, plus",  u"Rotate in zy, minus", u"Rotate in zy, plus",
    };
    Run([&](CMyVelmoraDlg& w) {
        const std::vector<winsys::AccessiblePart>& parts = w.AccessibleParts();
        ASSERT_EQ(parts.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE("button " + std::to_string(i));
            EXPECT_EQ(parts[i].role, winsys::AccessibleRole::PushButton);
            EXPECT_EQ(parts[i].name, names[i]);
            // The painted square: blue outline on its edges, orange inside.
            const CRect& r = parts[i].rect;
            EXPECT_EQ(r, g_buttons[i]);
            EXPECT_EQ(w.ClientSurface().At(r.left, r.top), kBlue);
            EXPECT_EQ(w.ClientSurface().At(r.right - 1, r.bottom - 1), kBlue);
            EXPECT_EQ(w.ClientSurface().At(r.right, r.bottom), kWhite);
            EXPECT_EQ(parts[i].commandId, IDC_BUTTON_FIRST + UINT(i));
        }
    });
}

} // namespace
