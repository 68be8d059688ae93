// SPDX-License-Identifier: MIT
// The Qt backend on the offscreen platform: modal runs, the message box, mouse
// input in client pixels, the system menu bar, keys and closing, layout,
// presentation, the default font and timer bookkeeping.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "tests/qt/qt_support.h"
#include "view/winsys/icon.h"
#include "view/winsys/message_map.h"
#include "view/winsys/qt/present/picture_output_factory.h"
#include "view/winsys/qt/windows/convert.h"
#include "view/winsys/qt/windows/glyphs.h"
#include "view/winsys/raster/surface.h"
#include "view/winsys/resources.h"
#include "view/winsys/trace.h"

namespace qttest {
namespace {

using QtBackendTest = QtFixture;

constexpr UINT kAboutCommand = 0x0010;

// Mouse events as the toolkit delivers them to the client widget, at exact
// positions: the scene position is the window's.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapTo(widget->window(), at)),
                      widget->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}
void SendButton(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                Qt::KeyboardModifiers modifiers) {
    SendMouse(widget, type, at, Qt::LeftButton, buttons, modifiers);
}
void Press(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendButton(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
}
void Release(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendButton(widget, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

CPoint PointOf(const Message& m) {
    return PointFromLParam(m.lParam);
}

// Mouse input the way the platform delivers it, through the dialog's window,
// so that the toolkit records the buttons and applies its modality.
QWindow* WindowOf(TestDlg& d) {
    return d.Window().Widget()->windowHandle();
}
QPoint InWindow(TestDlg& d, QPoint client) {
    return d.Window().Client()->mapTo(d.Window().Widget(), client);
}

// One turn of a nested loop, with everything a turn does before it waits.
void Spin() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// Modal runs.

TEST_F(QtBackendTest, EndDialogEndsTheModalRunWithItsCode) {
    for (int code : {IDOK, IDCANCEL}) {
        TestDlg dlg(kMainId);
        QPointer<QWidget> widget;
        std::intptr_t result = RunModal(dlg, [&](TestDlg& d) {
            widget = d.Window().Widget();
            EXPECT_TRUE(d.Window().IsVisible());
            // The modal run is the layer's; the application's window blocks
            // no other window of the program.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            d.EndDialog(code);
        });
        EXPECT_EQ(result, code);
        // The window went with the modal run.
        EXPECT_TRUE(widget.isNull());
        EXPECT_FALSE(dlg.HasWindow());
    }
}

TEST_F(QtBackendTest, MissingTemplateGivesMinusOne) {
    TestDlg dlg(kMissingId);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(dlg.messages.empty());
}

TEST_F(QtBackendTest, ModalRunsNestAndTheOwnerGoesOnPainting) {
    TestDlg outer(kMainId);
    std::intptr_t innerResult = 0;
    bool checked = false;
    std::intptr_t outerResult = RunModal(outer, [&](TestDlg& o) {
        QWidget* outerWidget = o.Window().Widget();
        TestDlg inner(kBoxId, &o);
        innerResult = RunModal(inner, [&](TestDlg& i) {
            QWidget* innerWidget = i.Window().Widget();
            // The box is modal; the application's window under it is not.
            EXPECT_EQ(innerWidget->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(outerWidget->windowModality(), Qt::NonModal);
            EXPECT_EQ(QApplication::activeModalWidget(), innerWidget);
            EXPECT_FALSE(outerWidget->isEnabled());
            EXPECT_TRUE(innerWidget->isEnabled());
            ASSERT_NE(innerWidget->windowHandle(), nullptr);
            EXPECT_EQ(innerWidget->windowHandle()->transientParent(), outerWidget->windowHandle());
            // A repaint of the owner asked for now arrives through the inner loop.
            const std::size_t paints = o.Received(WM_PAINT).size();
            o.Invalidate();
            Later([&, paints] {
                EXPECT_EQ(o.Received(WM_PAINT).size(), paints + 1);
                checked = true;
                i.EndDialog(IDOK);
            });
        });
        EXPECT_TRUE(outerWidget->isEnabled());
        o.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_EQ(outerResult, IDCANCEL);
}

// The message box.

QMessageBox* RunningBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// The desktop's style where it gives the buttons of dialogs pictures, as the
// desktop's own theme does on X11, while the object lives. It counts the
// pictures it is asked for, each a look-up in the desktop's icon theme.
class ButtonIconStyle {
public:
    ButtonIconStyle() : m_name(QApplication::style()->name()) {
        QApplication::setStyle(new Style(QStyleFactory::create(m_name), m_pictures));
    }
    ~ButtonIconStyle() { QApplication::setStyle(m_name); }
    ButtonIconStyle(const ButtonIconStyle&) = delete;
    ButtonIconStyle& operator=(const ButtonIconStyle&) = delete;

    int ButtonPicturesAskedFor() const { return m_pictures; }

private:
    class Style : public QProxyStyle {
    public:
        Style(QStyle* base, int& pictures) : QProxyStyle(base), m_pictures(pictures) {}
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* answer) const override {
            if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
                return 1;
            return QProxyStyle::styleHint(hint, option, widget, answer);
        }
        QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                           const QWidget* widget) const override {
            if (icon == SP_DialogOkButton)
                ++m_pictures;
            return QProxyStyle::standardIcon(icon, option, widget);
        }

    private:
        int& m_pictures;
    };
    QString m_name;
    int m_pictures = 0;
};

TEST_F(QtBackendTest, MessageBoxHasOneOkButtonNoIconAndPlainText) {
    const ButtonIconStyle style;
    bool seen = false;
    Later([&] {
        QMessageBox* box = RunningBox();
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->text(), QStringLiteral("Keep <b>this</b> & that down."));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Caption"));
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButton(box->buttons().front()), QMessageBox::Ok);
        // Plain, as the dialogs' own buttons are.
        EXPECT_TRUE(box->buttons().front()->icon().isNull());
        box->buttons().front()->click();
    });
    EXPECT_EQ(backend.MessageBox(nullptr, u"Keep <b>this</b> & that down.", u"Caption", MB_OK),
              IDOK);
    EXPECT_TRUE(seen);
    // Not even looked up: the icon theme's look-up is most of the box's start.
    EXPECT_EQ(style.ButtonPicturesAskedFor(), 0);
    EXPECT_EQ(RunningBox(), nullptr);
}

TEST_F(QtBackendTest, MessageBoxOfAShownWindowIsOwnedByItAndPaintsGoOn) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [&](TestDlg& d) {
        const std::size_t paints = d.Received(WM_PAINT).size();
        Later([&] {
            QMessageBox* box = RunningBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->parentWidget(), d.Window().Widget());
            // Without a caption of its own the box takes the application's name.
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Velmora"));
            d.Invalidate();
            Later([&, box] {
                EXPECT_EQ(d.Received(WM_PAINT).size(), paints + 1);
                box->buttons().front()->click();
            });
        });
        EXPECT_EQ(d.MessageBox(u"Hint"), IDOK);
        d.EndDialog(IDOK);
    });
}

// Mouse input.

TEST_F(QtBackendTest, ClientMappingIsTheIdentityAtScaleOne) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        winsys::QtClientWidget* client = d.Window().Client();
        ASSERT_EQ(client->devicePixelRatioF(), 1.0);
        EXPECT_EQ(client->Scale(), 1);
        for (QPoint p : {QPoint(0, 0), QPoint(1, 2), QPoint(599, 399), QPoint(300, 200)}) {
            EXPECT_EQ(client->ToClient(QPointF(p)), p);
            // A position inside a pixel belongs to that pixel.
            EXPECT_EQ(client->ToClient(QPointF(p) + QPointF(0.75, 0.25)), p);
        }
        EXPECT_EQ(client->ToClient(QPointF(-0.5, -3.0)), QPoint(-1, -3));
        d.EndDialog(IDOK);
    });
}

TEST_F(QtBackendTest, PressAndReleaseArriveWithClientPointsAndKeyFlags) {
    struct Case {
        QPoint press;
        QPoint release;
        Qt::KeyboardModifiers modifiers;
        UINT extraFlags;
    };
    const Case cases[] = {
        {{10, 20}, {10, 20}, Qt::NoModifier, 0},
        {{0, 0}, {599, 399}, Qt::ShiftModifier, MK_SHIFT},
        {{599, 399}, {599, 399}, Qt::ControlModifier, MK_CONTROL},
        // The release goes to the window that got the press, wherever the pointer is.
        {{598, 5}, {700, -5}, Qt::NoModifier, 0},
        {{5, 5}, {-40, 450}, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        TestDlg dlg(kMainId);
        RunModal(dlg, [&](TestDlg& d) {
            QWidget* client = d.Window().Client();
            Press(client, c.press, c.modifiers);
            Release(client, c.release, c.modifiers);
            d.EndDialog(IDOK);
        });
        const auto downs = dlg.Received(WM_LBUTTONDOWN);
        const auto ups = dlg.Received(WM_LBUTTONUP);
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(downs[0].wParam, MK_LBUTTON | c.extraFlags);
        EXPECT_EQ(PointOf(downs[0]), CPoint(c.press.x(), c.press.y()));
        EXPECT_EQ(ups[0].wParam, c.extraFlags);
        EXPECT_EQ(PointOf(ups[0]), CPoint(c.release.x(), c.release.y()));
    }
}

TEST_F(QtBackendTest, TheSecondPressOfADoubleClickIsAPress) {
    // The toolkit reports the second press of a double-click only as a
    // double-click event; the dialog takes no double-clicks, so it is a press.
    TestDlg direct(kMainId);
    RunModal(direct, [](TestDlg& d) {
        QWidget* client = d.Window().Client();
        SendButton(client, QEvent::MouseButtonDblClick, QPoint(45, 20), Qt::LeftButton,
                   Qt::NoModifier);
        Release(client, QPoint(46, 21));
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(direct.Received(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(direct.Received(WM_LBUTTONDOWN)[0].wParam, MK_LBUTTON);
    EXPECT_EQ(PointOf(direct.Received(WM_LBUTTONDOWN)[0]), CPoint(45, 20));
    EXPECT_EQ(direct.Received(WM_LBUTTONUP).size(), 1u);

    // The same through the window, as the platform delivers a quick second click.
    TestDlg clicked(kMainId);
    RunModal(clicked, [](TestDlg& d) {
        QCoreApplication::processEvents();
        QWidget* client = d.Window().Client();
        const QPoint at = client->mapTo(d.Window().Widget(), QPoint(20, 45));
        QTest::mouseDClick(d.Window().Widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        d.EndDialog(IDOK);
    });
    std::vector<UINT> buttons;
    for (const Message& m : clicked.messages)
        if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP) {
            buttons.push_back(m.message);
            EXPECT_EQ(PointOf(m), CPoint(20, 45));
        }
    EXPECT_EQ(buttons,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// No window of the program is active any more, as when another program has
// taken the focus. Deprecated since Qt 6.5, with no public replacement that
// a test could call; it still does just that.
void DeactivateTheProgram() {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(nullptr);
    QT_WARNING_POP
}

TEST_F(QtBackendTest, LosingThePointerWhileHeldEndsTheHoldOnce) {
    struct Case {
        const char* name;
        std::function<void(TestDlg&)> lose;
    };
    const Case cases[] = {
        {"grab taken",
         [](TestDlg& d) {
             QEvent ungrab(QEvent::UngrabMouse);
             QCoreApplication::sendEvent(d.Window().Client(), &ungrab);
         }},
        // Another program took the focus, and it may have taken the pointer.
        {"focus lost to another program", [](TestDlg&) { DeactivateTheProgram(); }},
        {"minimised", [](TestDlg& d) { d.Window().Minimize(); }},
        // The press came without the toolkit recording the button, as if its
        // release had been dropped: the next turn of the loop ends the hold.
        {"button up for the toolkit", [](TestDlg&) { Spin(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg(kMainId);
        RunModal(dlg, [&](TestDlg& d) {
            // Once the window is active, so that it has something to lose.
            Spin();
            QWidget* client = d.Window().Client();
            Press(client, QPoint(30, 40));
            // The last position the window saw is where the hold ends.
            SendMouse(client, QEvent::MouseMove, QPoint(50, 60), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
            c.lose(d);
            c.lose(d);
            // A release that comes after all is not a second button-up.
            Release(client, QPoint(55, 65));
            d.EndDialog(IDOK);
        });
        const auto ups = dlg.Received(WM_LBUTTONUP);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(ups[0].wParam & MK_LBUTTON, 0u);
        EXPECT_EQ(PointOf(ups[0]), CPoint(50, 60));
    }
}

TEST_F(QtBackendTest, AHoldGoesOnWhileTheFocusStaysInTheProgram) {
    struct Case {
        const char* name;
        std::function<void(TestDlg&)> move;
    };
    const Case cases[] = {
        {"focus to a popup",
         [](TestDlg& d) {
             QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
             QCoreApplication::sendEvent(d.Window().Client(), &out);
         }},
        {"focus to the menu bar",
         [](TestDlg& d) {
             QFocusEvent out(QEvent::FocusOut, Qt::MenuBarFocusReason);
             QCoreApplication::sendEvent(d.Window().Client(), &out);
         }},
        // As when a modal box is about to open over it.
        {"window disabled", [](TestDlg& d) { d.Window().SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg(kMainId);
        RunModal(dlg, [&](TestDlg& d) {
            Spin();
            ASSERT_TRUE(d.Window().Widget()->isActiveWindow());
            QTest::mousePress(WindowOf(d), Qt::LeftButton, Qt::NoModifier, InWindow(d, {30, 40}));
            c.move(d);
            Spin();
            EXPECT_TRUE(d.Received(WM_LBUTTONUP).empty());
            QTest::mouseRelease(WindowOf(d), Qt::LeftButton, Qt::NoModifier, InWindow(d, {35, 45}));
            d.Window().SetEnabled(true);
            d.EndDialog(IDOK);
        });
        ASSERT_EQ(dlg.Received(WM_LBUTTONDOWN).size(), 1u);
        const auto ups = dlg.Received(WM_LBUTTONUP);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(PointOf(ups[0]), CPoint(35, 45));
    }
}

TEST_F(QtBackendTest, AHoldGoesOnUnderAModalBoxAndEndsWithTheRelease) {
    enum class Where { OverTheOwner, OverTheBox, JustBeforeTheBoxCloses };
    struct Case {
        const char* name;
        Where where;
    };
    const Case cases[] = {
        {"released over the owner", Where::OverTheOwner},
        {"released over the box", Where::OverTheBox},
        {"released just before the box closes", Where::JustBeforeTheBoxCloses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg owner(kMainId);
        RunModal(owner, [&](TestDlg& o) {
            Spin();
            QTest::mousePress(WindowOf(o), Qt::LeftButton, Qt::NoModifier, InWindow(o, {30, 40}));
            ASSERT_EQ(o.Received(WM_LBUTTONDOWN).size(), 1u);
            TestDlg box(kBoxId, &o);
            RunModal(box, [&](TestDlg& b) {
                Spin();
                // The box disabled its owner and took the focus; the hold goes on.
                EXPECT_FALSE(o.Window().Widget()->isEnabled());
                EXPECT_TRUE(o.Received(WM_LBUTTONUP).empty());
                if (c.where == Where::OverTheBox)
                    QTest::mouseRelease(WindowOf(b), Qt::LeftButton, Qt::NoModifier, {2, 2});
                else
                    QTest::mouseRelease(WindowOf(o), Qt::LeftButton, Qt::NoModifier,
                                        InWindow(o, {35, 45}));
                if (c.where == Where::JustBeforeTheBoxCloses) {
                    // No turn of the loop sees the release before the box goes.
                    b.EndDialog(IDOK);
                    return;
                }
                // The toolkit dropped the release or gave it to the box; the
                // loop's next turn ends the hold all the same.
                Spin();
                EXPECT_EQ(o.Received(WM_LBUTTONUP).size(), 1u);
                b.EndDialog(IDOK);
            });
            // The hold ended once, by the time the box was gone.
            EXPECT_EQ(o.Received(WM_LBUTTONUP).size(), 1u);
            o.EndDialog(IDOK);
        });
        EXPECT_EQ(owner.Received(WM_LBUTTONUP).size(), 1u);
    }
}

TEST_F(QtBackendTest, NoHoldNoSyntheticRelease) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        QEvent ungrab(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(d.Window().Client(), &ungrab);
        Press(d.Window().Client(), QPoint(1, 1));
        Release(d.Window().Client(), QPoint(1, 1));
        QCoreApplication::sendEvent(d.Window().Client(), &ungrab);
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.Received(WM_LBUTTONUP).size(), 1u);
}

TEST_F(QtBackendTest, DestroyingAWindowWhileItsButtonIsHeldDeliversNothing) {
    struct Case {
        const char* name;
        // Destroys the window of a dialog whose left button is held; null when
        // the press's own handler destroys it.
        std::function<void(TestDlg&)> destroy;
        // The message that led to the destruction, the last one delivered.
        UINT last;
    };
    const Case cases[] = {
        {"Esc ends the dialog",
         [](TestDlg& d) { QTest::keyClick(d.Window().Widget()->focusWidget(), Qt::Key_Escape); },
         WM_COMMAND},
        {"destroyed from outside", [](TestDlg& d) { d.DestroyWindow(); }, WM_LBUTTONDOWN},
        {"destroyed by its own press", nullptr, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        for (UINT templateId : {kMainId, kBoxId}) {
            SCOPED_TRACE(testing::Message() << c.name << ", template " << templateId);
            TestDlg dlg(templateId);
            // A window destroyed from its own handler outlives its CWnd until
            // the handler is done, and its menu with it: opened then, the
            // menu reaches nothing of the window's.
            QPointer<QMenu> menu;
            qsizetype entriesAfter = -1;
            if (!c.destroy)
                dlg.onMessage = [&](TestDlg& d, const Message& m) {
                    if (m.message != WM_LBUTTONDOWN)
                        return;
                    menu = d.Window().SystemMenu();
                    d.DestroyWindow();
                    if (!menu.isNull()) {
                        emit menu->aboutToShow();
                        entriesAfter = menu->actions().size();
                    }
                };
            QPointer<QWidget> widget;
            RunModal(dlg, [&](TestDlg& d) {
                widget = d.Window().Widget();
                // Off the box's button, so the press reaches the client.
                Press(d.Window().Client(), QPoint(2, 2));
                if (c.destroy)
                    c.destroy(d);
            });
            // The window went, and the hold with it, without a message.
            EXPECT_FALSE(dlg.HasWindow());
            // The focus comes with the window's activation, whenever the
            // platform gets round to it, so it is left out here.
            std::vector<UINT> received;
            for (const Message& m : dlg.messages)
                if (m.message != WM_SETFOCUS && m.message != WM_KILLFOCUS)
                    received.push_back(m.message);
            ASSERT_FALSE(received.empty());
            EXPECT_EQ(received.back(), c.last);
            EXPECT_TRUE(dlg.Received(WM_LBUTTONUP).empty());
            if (!c.destroy && templateId == kMainId) {
                EXPECT_FALSE(menu.isNull());
                EXPECT_EQ(entriesAfter, 0);
            }
            const std::size_t delivered = dlg.messages.size();
            QCoreApplication::processEvents();
            EXPECT_TRUE(widget.isNull());
            EXPECT_EQ(dlg.messages.size(), delivered);
        }
    }
}

// The system menu.

// The menu's entries, made as the toolkit has them made just before it opens the menu.
QList<QAction*> MenuEntries(TestDlg& d) {
    QMenu* menu = d.Window().SystemMenu();
    if (menu == nullptr)
        return {};
    emit menu->aboutToShow();
    return menu->actions();
}

TEST_F(QtBackendTest, SystemMenuBarShowsTheItemsAndSendsTheirCommands) {
    TestDlg dlg(kMainId);
    dlg.onInit = [](TestDlg& d) {
        CMenu* menu = d.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, kAboutCommand, u"&About Test...");
    };
    RunModal(dlg, [](TestDlg& d) {
        QMenuBar* bar = d.Window().MenuBar();
        QMenu* menu = d.Window().SystemMenu();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_FALSE(bar->isNativeMenuBar());
        // Above the picture, not over it.
        EXPECT_LE(bar->geometry().bottom(), d.Window().Client()->geometry().top());
        EXPECT_EQ(menu->title(), QStringLiteral("&Velmora"));
        const QList<QAction*> actions = MenuEntries(d);
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("&Close"));
        EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_EQ(actions[2]->text(), QStringLiteral("&About Test..."));
        actions[2]->trigger();
        // The command follows once the menu is done.
        EXPECT_TRUE(d.Received(WM_SYSCOMMAND).empty());
        Later([&d] {
            const auto commands = d.Received(WM_SYSCOMMAND);
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].wParam, kAboutCommand);
            EXPECT_EQ(commands[0].lParam, 0);
            d.EndDialog(IDOK);
        });
    });
}

// For the menu's close: the About entry's command has come, once, and the dialog ends.
std::function<void()> AboutCommandThenEnd(TestDlg& d) {
    return [&d] {
        const auto commands = d.Received(WM_SYSCOMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam, kAboutCommand);
        d.EndDialog(IDOK);
    };
}

// The menu bar is made as the window is first shown, and the menu's entries
// as it opens: a window shown for the first time, or a menu opened for the
// first time, after the system menu changed has the entries as they now are.
TEST_F(QtBackendTest, SystemMenuIsMadeAsItIsFirstShown) {
    struct Case {
        const char* name;
        bool openedBefore; // the menu opened once before the change
    };
    const Case cases[] = {{"first opened after the change", false},
                          {"opened before the change too", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg(kMainId);
        dlg.onInit = [](TestDlg& d) {
            // Not yet shown: neither the toolkit's window nor anything of the menu is made.
            EXPECT_EQ(d.Window().Widget()->windowHandle(), nullptr);
            EXPECT_EQ(d.Window().MenuBar(), nullptr);
            EXPECT_EQ(d.Window().SystemMenu(), nullptr);
            d.GetSystemMenu(FALSE)->AppendMenu(MF_SEPARATOR);
        };
        RunModal(dlg, [&c](TestDlg& d) {
            QCoreApplication::processEvents();
            ASSERT_TRUE(d.Window().Widget()->isActiveWindow());
            QMenu* menu = d.Window().SystemMenu();
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(d.Window().MenuBar()->isVisible());
            EXPECT_TRUE(menu->actions().isEmpty());
            if (c.openedBefore) {
                QTest::keyClick(d.Window().Widget()->focusWidget(), Qt::Key_V, Qt::AltModifier);
                ASSERT_TRUE(menu->isVisible());
                EXPECT_EQ(menu->actions().size(), 2);
                QTest::keyClick(menu, Qt::Key_Escape);
                ASSERT_FALSE(menu->isVisible());
            }
            d.GetSystemMenu(FALSE)->AppendMenu(MF_STRING, kAboutCommand, u"&About Test...");
            QTest::keyClick(d.Window().Widget()->focusWidget(), Qt::Key_V, Qt::AltModifier);
            ASSERT_TRUE(menu->isVisible());
            const QList<QAction*> actions = menu->actions();
            ASSERT_EQ(actions.size(), 3);
            EXPECT_EQ(actions[0]->text(), QStringLiteral("&Close"));
            EXPECT_TRUE(actions[1]->isSeparator());
            EXPECT_EQ(actions[2]->text(), QStringLiteral("&About Test..."));
            // The entry's mnemonic chooses it.
            QTest::keyClick(menu, Qt::Key_A);
            EXPECT_FALSE(menu->isVisible());
            Later(AboutCommandThenEnd(d));
        });
    }
}

// A change of the system menu while the menu is open shows in it at once.
TEST_F(QtBackendTest, SystemMenuChangedWhileOpenShowsTheChange) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        QCoreApplication::processEvents();
        QTest::keyClick(d.Window().Widget()->focusWidget(), Qt::Key_V, Qt::AltModifier);
        QMenu* menu = d.Window().SystemMenu();
        ASSERT_TRUE(menu->isVisible());
        ASSERT_EQ(menu->actions().size(), 1);
        d.GetSystemMenu(FALSE)->AppendMenu(MF_STRING, kAboutCommand, u"&About Test...");
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("&About Test..."));
        QTest::keyClick(menu, Qt::Key_Escape);
        d.EndDialog(IDOK);
    });
}

TEST_F(QtBackendTest, AltAndTheMnemonicsChooseFromTheSystemMenu) {
    TestDlg dlg(kMainId);
    dlg.onInit = [](TestDlg& d) {
        d.GetSystemMenu(FALSE)->AppendMenu(MF_SEPARATOR);
        d.GetSystemMenu(FALSE)->AppendMenu(MF_STRING, kAboutCommand, u"&About Test...");
    };
    RunModal(dlg, [](TestDlg& d) {
        // Mnemonics belong to the active window.
        QCoreApplication::processEvents();
        ASSERT_TRUE(d.Window().Widget()->isActiveWindow());
        QTest::keyClick(d.Window().Widget()->focusWidget(), Qt::Key_V, Qt::AltModifier);
        QMenu* menu = d.Window().SystemMenu();
        ASSERT_TRUE(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_A);
        EXPECT_FALSE(menu->isVisible());
        Later(AboutCommandThenEnd(d));
    });
}

// Esc as the user gives it: to an open menu if there is one, else to the
// widget with the focus.
void PressEscape(TestDlg& d) {
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr)
        target = QApplication::focusWidget();
    if (target == nullptr)
        target = d.Window().Widget()->focusWidget();
    QTest::keyClick(target, Qt::Key_Escape);
}

// A lone Alt as the platform delivers it to the widget with the focus.
void TapAlt() {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(focus, &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
}

TEST_F(QtBackendTest, EscapeEndsTheDialogUnlessAMenuIsOpen) {
    struct Case {
        const char* name;
        std::function<void(TestDlg&)> before;
        int escapes;
    };
    const Case cases[] = {
        {"Alt", [](TestDlg&) { TapAlt(); }, 1},
        {"Alt, then the focus leaves and comes back",
         [](TestDlg& d) {
             TapAlt();
             QWidget other;
             other.show();
             other.activateWindow();
             QCoreApplication::processEvents();
             d.Window().Widget()->activateWindow();
             QCoreApplication::processEvents();
             ASSERT_TRUE(d.Window().Widget()->isActiveWindow());
         },
         1},
        {"Alt+V opens the menu",
         [](TestDlg& d) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
             ASSERT_TRUE(d.Window().SystemMenu()->isVisible());
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg(kMainId);
        int escapes = 0;
        std::intptr_t result = RunModal(dlg, [&](TestDlg& d) {
            QCoreApplication::processEvents();
            ASSERT_TRUE(d.Window().Widget()->isActiveWindow());
            c.before(d);
            while (escapes < 3 && d.Received(WM_COMMAND).empty()) {
                PressEscape(d);
                ++escapes;
            }
            // Nothing ended it: make the loop end all the same, with a code no key gives.
            Later(d.Window().Widget(), [&d] { d.EndDialog(99); });
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(escapes, c.escapes);
    }
}

TEST_F(QtBackendTest, CommandsQueuedBeforeAModalBoxDoNothingWhileItIsUp) {
    // Keys typed ahead choose from the menu twice before the first command
    // runs: the first opens a box, and the second, which runs inside the
    // box's loop, must not reach the window the box blocks.
    struct Case {
        const char* name;
        UINT second;
    };
    const Case cases[] = {{"About twice", kAboutCommand}, {"About, then Close", SC_CLOSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg(kMainId);
        dlg.onInit = [](TestDlg& d) {
            d.GetSystemMenu(FALSE)->AppendMenu(MF_SEPARATOR);
            d.GetSystemMenu(FALSE)->AppendMenu(MF_STRING, kAboutCommand, u"&About Test...");
        };
        int boxes = 0;
        dlg.onMessage = [&boxes](TestDlg& d, const Message& m) {
            if (m.message != WM_SYSCOMMAND || m.wParam != kAboutCommand)
                return;
            ++boxes;
            TestDlg box(kBoxId, &d);
            RunModal(box, [](TestDlg& b) {
                Spin();
                Spin();
                b.EndDialog(IDOK);
            });
            // Once the box is gone the window takes commands again.
            Later(d.Window().Widget(), [&d] { d.EndDialog(IDOK); });
        };
        const std::intptr_t result = RunModal(dlg, [&](TestDlg& d) {
            const QList<QAction*> entries = MenuEntries(d);
            QAction* about = entries.back();
            QAction* second = c.second == SC_CLOSE ? entries.front() : about;
            about->trigger();
            second->trigger();
        });
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(dlg.Received(WM_SYSCOMMAND).size(), 1u);
        // Not cancelled by a Close that came too late.
        EXPECT_EQ(result, IDOK);
    }
}

TEST_F(QtBackendTest, CloseOnTheSystemMenuCancels) {
    TestDlg dlg(kMainId);
    std::intptr_t result = RunModal(dlg, [](TestDlg& d) { MenuEntries(d).front()->trigger(); });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_FALSE(dlg.Received(WM_SYSCOMMAND).empty());
    EXPECT_EQ(dlg.Received(WM_SYSCOMMAND).front().wParam, SC_CLOSE);
}

TEST_F(QtBackendTest, SmallBoxHasNoMenuBar) {
    TestDlg dlg(kBoxId);
    RunModal(dlg, [](TestDlg& d) {
        EXPECT_EQ(d.Window().MenuBar(), nullptr);
        EXPECT_TRUE(d.Window().Widget()->findChildren<QMenuBar*>().isEmpty());
        d.EndDialog(IDOK);
    });
}

// Keys and closing.

TEST_F(QtBackendTest, KeysEndTheDialog) {
    struct Case {
        UINT templateId;
        Qt::Key key;
        std::intptr_t code;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    // A code no key gives: nothing ended the dialog.
    constexpr std::intptr_t kNotEnded = 99;
    const Case cases[] = {
        {kMainId, Qt::Key_Escape, IDCANCEL},
        {kMainId, Qt::Key_Return, IDOK},
        {kMainId, Qt::Key_Enter, IDOK},
        {kBoxId, Qt::Key_Escape, IDCANCEL},
        {kBoxId, Qt::Key_Return, IDOK},
        // Alt+F4 where no window manager takes it: the close button's path.
        {kMainId, Qt::Key_F4, IDCANCEL, Qt::AltModifier},
        {kBoxId, Qt::Key_F4, IDCANCEL, Qt::AltModifier},
        {kMainId, Qt::Key_F4, kNotEnded},
        {kMainId, Qt::Key_F4, kNotEnded, Qt::AltModifier | Qt::ShiftModifier},
        {kMainId, Qt::Key_F4, kNotEnded, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "template " << c.templateId << " key " << c.key
                                        << " modifiers " << c.modifiers.toInt());
        TestDlg dlg(c.templateId);
        std::intptr_t result = RunModal(dlg, [&](TestDlg& d) {
            QWidget* focus = d.Window().Widget()->focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, c.key, c.modifiers);
            Later(d.Window().Widget(), [&d] { d.EndDialog(kNotEnded); });
        });
        EXPECT_EQ(result, c.code);
        const auto commands = dlg.Received(WM_SYSCOMMAND);
        const bool closed = commands.size() == 1 && commands[0].wParam == SC_CLOSE;
        EXPECT_EQ(closed, c.key == Qt::Key_F4 && c.code == IDCANCEL);
    }
}

// The picture's keys as the toolkit delivers them; X11 sends a held key's
// repeats as release and press pairs, both marked as repeats.
void SendKey(QWidget* widget, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
             bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(widget, &event);
}

// Records each key message with whether Shift was down as it was handled.
class KeyDlg : public TestDlg {
public:
    KeyDlg() : TestDlg(kMainId) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN || message == WM_KEYUP)
            shifted.push_back(GetKeyState(VK_SHIFT) < 0);
        return TestDlg::WindowProc(message, wParam, lParam);
    }
    std::vector<bool> shifted;
};

TEST_F(QtBackendTest, ThePicturesKeysArriveAsKeyMessages) {
    struct Sent {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
    };
    struct Got {
        UINT message;
        UINT key;
        UINT flags;
        bool shift;
    };
    struct Case {
        const char* name;
        std::vector<Sent> sent;
        std::vector<Got> got;
    };
    constexpr auto Down = QEvent::KeyPress;
    constexpr auto Up = QEvent::KeyRelease;
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
    const Case cases[] = {
        {"Tab",
         {{Down, Qt::Key_Tab, kNone, false}, {Up, Qt::Key_Tab, kNone, false}},
         {{WM_KEYDOWN, VK_TAB, 0, false}, {WM_KEYUP, VK_TAB, KF_REPEAT | KF_UP, false}}},
        {"Shift+Tab",
         {{Down, Qt::Key_Backtab, Qt::ShiftModifier, false},
          {Up, Qt::Key_Backtab, Qt::ShiftModifier, false}},
         {{WM_KEYDOWN, VK_TAB, 0, true}, {WM_KEYUP, VK_TAB, KF_REPEAT | KF_UP, true}}},
        {"the arrows, the keypad's too",
         {{Down, Qt::Key_Left, kNone, false},
          {Down, Qt::Key_Right, kNone, false},
          {Down, Qt::Key_Up, Qt::KeypadModifier, false},
          {Down, Qt::Key_Down, kNone, false}},
         {{WM_KEYDOWN, VK_LEFT, 0, false},
          {WM_KEYDOWN, VK_RIGHT, 0, false},
          {WM_KEYDOWN, VK_UP, 0, false},
          {WM_KEYDOWN, VK_DOWN, 0, false}}},
        {"Space held: the repeats' releases dropped, their presses flagged",
         {{Down, Qt::Key_Space, kNone, false},
          {Up, Qt::Key_Space, kNone, true},
          {Down, Qt::Key_Space, kNone, true},
          {Up, Qt::Key_Space, kNone, true},
          {Down, Qt::Key_Space, kNone, true},
          {Up, Qt::Key_Space, kNone, false}},
         {{WM_KEYDOWN, VK_SPACE, 0, false},
          {WM_KEYDOWN, VK_SPACE, KF_REPEAT, false},
          {WM_KEYDOWN, VK_SPACE, KF_REPEAT, false},
          {WM_KEYUP, VK_SPACE, KF_REPEAT | KF_UP, false}}},
        {"Space held, its repeats presses alone: all but the first flagged",
         {{Down, Qt::Key_Space, kNone, false},
          {Down, Qt::Key_Space, kNone, false},
          {Down, Qt::Key_Space, kNone, false},
          {Up, Qt::Key_Space, kNone, false},
          {Down, Qt::Key_Space, kNone, false}},
         {{WM_KEYDOWN, VK_SPACE, 0, false},
          {WM_KEYDOWN, VK_SPACE, KF_REPEAT, false},
          {WM_KEYDOWN, VK_SPACE, KF_REPEAT, false},
          {WM_KEYUP, VK_SPACE, KF_REPEAT | KF_UP, false},
          {WM_KEYDOWN, VK_SPACE, 0, false}}},
        {"after the focus went, whose release went with it, a press is a new one",
         {{Down, Qt::Key_Space, kNone, false},
          {QEvent::FocusOut, Qt::Key_Space, kNone, false},
          {QEvent::FocusIn, Qt::Key_Space, kNone, false},
          {Down, Qt::Key_Space, kNone, false}},
         {{WM_KEYDOWN, VK_SPACE, 0, false}, {WM_KEYDOWN, VK_SPACE, 0, false}}},
        {"Space released with Control down by then",
         {{Down, Qt::Key_Space, kNone, false}, {Up, Qt::Key_Space, Qt::ControlModifier, false}},
         {{WM_KEYDOWN, VK_SPACE, 0, false}, {WM_KEYUP, VK_SPACE, KF_REPEAT | KF_UP, false}}},
        {"Alt and Control keep their keys, and other keys are not the picture's",
         {{Down, Qt::Key_Space, Qt::AltModifier, false},
          {Down, Qt::Key_Tab, Qt::ControlModifier, false},
          {Down, Qt::Key_Plus, kNone, false},
          {Down, Qt::Key_Home, kNone, false}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDlg dlg;
        RunModal(dlg, [&](TestDlg& d) {
            QWidget* client = d.Window().Client();
            for (const Sent& e : c.sent) {
                if (e.type == QEvent::FocusOut || e.type == QEvent::FocusIn) {
                    QFocusEvent focus(e.type, Qt::ActiveWindowFocusReason);
                    QCoreApplication::sendEvent(client, &focus);
                } else {
                    SendKey(client, e.type, e.key, e.modifiers, e.autoRepeat);
                }
            }
            d.EndDialog(IDOK);
        });
        std::vector<Message> keys;
        for (const Message& m : dlg.messages)
            if (m.message == WM_KEYDOWN || m.message == WM_KEYUP)
                keys.push_back(m);
        ASSERT_EQ(keys.size(), c.got.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(keys[i].message, c.got[i].message);
            EXPECT_EQ(keys[i].wParam, WPARAM(c.got[i].key));
            EXPECT_EQ(keys[i].lParam, MakeKeyLParam(1, c.got[i].flags));
            EXPECT_EQ(dlg.shifted[i], c.got[i].shift);
        }
    }
}

TEST_F(QtBackendTest, ThePicturesFocusArrivesAsFocusMessages) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        auto focusMessages = [&d] {
            std::vector<UINT> found;
            for (const Message& m : d.messages)
                if (m.message == WM_SETFOCUS || m.message == WM_KILLFOCUS)
                    found.push_back(m.message);
            return found;
        };
        const std::size_t before = focusMessages().size();
        QWidget* client = d.Window().Client();
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(client, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(client, &in);
        const std::vector<UINT> after = focusMessages();
        EXPECT_EQ(std::vector<UINT>(after.begin() + std::ptrdiff_t(before), after.end()),
                  (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
        d.EndDialog(IDOK);
    });
}

TEST_F(QtBackendTest, TheBoxesControlsKeepTheirKeys) {
    TestDlg dlg(kBoxId);
    RunModal(dlg, [](TestDlg& d) {
        QWidget* focus = d.Window().Widget()->focusWidget();
        ASSERT_NE(focus, nullptr);
        SendKey(focus, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        SendKey(d.Window().Client(), QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        Later(d.Window().Widget(), [&d] { d.EndDialog(99); });
    });
    EXPECT_TRUE(dlg.Received(WM_KEYDOWN).empty());
}

TEST_F(QtBackendTest, ClosingTheWindowCancelsAndTheWindowStays) {
    TestDlg dlg(kMainId);
    bool stayed = false;
    std::intptr_t result = RunModal(dlg, [&](TestDlg& d) {
        QWidget* widget = d.Window().Widget();
        EXPECT_FALSE(widget->close());
        // The window is the dialog's to destroy, not its own.
        stayed = widget->isVisible() && d.HasWindow();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDCANCEL);
    const auto commands = dlg.Received(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, SC_CLOSE);
}

TEST_F(QtBackendTest, AFixedWindowIsNeverMaximisedNorFullScreen) {
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        for (UINT templateId : {kMainId, kBoxId}) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", template " << templateId);
            TestDlg dlg(templateId);
            RunModal(dlg, [state](TestDlg& d) {
                QCoreApplication::processEvents();
                QWindow* handle = d.Window().Widget()->windowHandle();
                const QSize size = d.Window().Widget()->size();
                // Nothing ever reads the state, not even a handler of its
                // change: the title bar would be drawn from it.
                bool seen = false;
                const QObject probe;
                QObject::connect(handle, &QWindow::windowStateChanged, &probe,
                                 [&] { seen = seen || (handle->windowStates() & state); });
                // As a title bar's button or a window manager does it; the
                // platform then reports the state, as a compositor's answer does.
                handle->setWindowStates(handle->windowStates() ^ state);
                EXPECT_FALSE(handle->windowStates() & state);
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                EXPECT_FALSE(handle->windowStates() & state);
                EXPECT_FALSE(seen);
                EXPECT_FALSE(d.Window().Widget()->isMaximized());
                EXPECT_FALSE(d.Window().Widget()->isFullScreen());
                EXPECT_EQ(d.Window().Widget()->size(), size);
                d.EndDialog(IDOK);
            });
        }
    }
}

// Layout.

TEST_F(QtBackendTest, FixedTemplateGivesExactClientSize) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        winsys::QtNativeWindow& w = d.Window();
        CRect rect;
        d.GetClientRect(&rect);
        EXPECT_EQ(rect, CRect(0, 0, 600, 400));
        EXPECT_EQ(w.Client()->size(), QSize(600, 400));
        EXPECT_EQ(d.ClientSurface().width, 600);
        EXPECT_EQ(d.ClientSurface().height, 400);
        QWidget* widget = w.Widget();
        // The menu bar adds to the window; the picture keeps its size.
        EXPECT_EQ(widget->size(), QSize(600, 400 + w.MenuBar()->height()));
        EXPECT_EQ(widget->minimumSize(), widget->maximumSize());
        EXPECT_FALSE(widget->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(widget->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(widget->windowTitle(), QStringLiteral("Main"));
        d.EndDialog(IDOK);
    });
}

QSize BoxClientSize() {
    TestDlg dlg(kBoxId);
    QSize size;
    dlg.onInit = [&size](TestDlg& d) {
        size = QSize(d.Window().ClientWidth(), d.Window().ClientHeight());
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
    return size;
}

TEST_F(QtBackendTest, DialogUnitsGrowWithTheFont) {
    const QFont original = QApplication::font();
    const QSize normal = BoxClientSize();
    QFont large = original;
    large.setPointSizeF(original.pointSizeF() * 2);
    QApplication::setFont(large);
    const QSize grown = BoxClientSize();
    QApplication::setFont(original);
    EXPECT_GT(normal.width(), 170);
    EXPECT_GT(grown.width(), normal.width());
    EXPECT_GT(grown.height(), normal.height());
}

TEST_F(QtBackendTest, BoxControlsFollowTheTemplate) {
    TestDlg dlg(kBoxId);
    std::intptr_t result = RunModal(dlg, [](TestDlg& d) {
        QWidget* client = d.Window().Client();
        const auto buttons = client->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        QPushButton* ok = buttons.front();
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(d.Window().Widget()->focusWidget(), ok);

        QLabel* text = nullptr;
        QLabel* icon = nullptr;
        for (QLabel* label : client->findChildren<QLabel*>())
            (label->pixmap().isNull() ? text : icon) = label;
        ASSERT_NE(text, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        EXPECT_EQ(text->text(), QString::fromUtf16(kBoxText));
        EXPECT_EQ(icon->size(), QSize(32, 32));
        EXPECT_EQ(icon->pixmap().deviceIndependentSize(), QSizeF(32, 32));
        // Template order is left to right: icon, text, then the button below.
        EXPECT_LT(icon->geometry().right(), text->geometry().left());
        EXPECT_GT(ok->geometry().top(), text->geometry().bottom());

        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(result, IDOK);
    const auto commands = dlg.Received(WM_COMMAND);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().wParam, winsys::MakeCommandWParam(IDOK, 0));
}

// Presentation.

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(QtBackendTest, PresentPutsTheSurfaceOnScreenAtOnce) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        winsys::QtClientWidget* client = d.Window().Client();
        winsys::Surface& surface = d.ClientSurface();
        // A new window's picture is white.
        EXPECT_TRUE(std::all_of(surface.pixels.begin(), surface.pixels.end(),
                                [](winsys::Pixel p) { return p == 0xFFFFFFFFu; }));
        const winsys::Pixel red = 0xFFFF0000u;
        const winsys::Pixel blue = 0xFF0000FFu;
        winsys::DrawRectangle(surface, CRect(100, 50, 110, 60), nullptr, &red);
        winsys::DrawRectangle(surface, CRect(599, 399, 600, 400), nullptr, &blue);

        // The platform reports the window exposed at the loop's first turn.
        QCoreApplication::processEvents();
        ASSERT_TRUE(d.Window().Widget()->windowHandle()->isExposed());
        PaintCounter counter;
        client->installEventFilter(&counter);
        d.Present();
        EXPECT_GE(counter.paints, 1);
        client->removeEventFilter(&counter);

        const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(600, 400));
        EXPECT_EQ(shown.pixel(100, 50), red);
        EXPECT_EQ(shown.pixel(109, 59), red);
        EXPECT_EQ(shown.pixel(110, 60), 0xFFFFFFFFu);
        EXPECT_EQ(shown.pixel(99, 50), 0xFFFFFFFFu);
        EXPECT_EQ(shown.pixel(599, 399), blue);
        EXPECT_EQ(shown.pixel(0, 0), 0xFFFFFFFFu);
        d.EndDialog(IDOK);
    });
}

TEST_F(QtBackendTest, ThePicturesOutputIsChosenOnceAsTheWindowIsFirstShown) {
    std::vector<std::string> lines;
    winsys::SetTraceSink([&lines](std::string_view line) { lines.emplace_back(line); });
    auto said = [&lines] {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("the toolkit paints the window's picture: the platform is "
                             "offscreen, not X11") != std::string::npos;
        });
    };
    TestDlg dlg(kMainId);
    std::ptrdiff_t beforeShown = -1;
    dlg.onInit = [&](TestDlg&) { beforeShown = said(); };
    RunModal(dlg, [](TestDlg& d) {
        // The toolkit paints it: the widget has no window of its own.
        winsys::QtClientWidget* client = d.Window().Client();
        EXPECT_FALSE(client->testAttribute(Qt::WA_NativeWindow));
        EXPECT_FALSE(client->testAttribute(Qt::WA_PaintOnScreen));
        // Minimised, the window is shown again, and nothing is chosen anew.
        d.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        d.EndDialog(IDOK);
    });
    // A box shows no picture of its own.
    TestDlg box(kBoxId);
    RunModal(box, [](TestDlg& b) { b.EndDialog(IDOK); });
    winsys::SetTraceSink({});
    EXPECT_EQ(beforeShown, 0);
#if defined(VELMORA_DEBUG)
    EXPECT_EQ(said(), 1);
#endif
}

// The toolkit's switch against MIT-SHM, as its X11 platform reads it: set to
// anything at all. The name the toolkit does not read changes nothing.
TEST(PictureOutputFactoryTest, TheToolkitsSwitchKeepsThePictureOffSharedMemory) {
    struct Case {
        const char* name;
        const char* value; // null: not set
        bool off;
    };
    const Case cases[] = {
        {"QT_XCB_NO_MITSHM", "1", true},  {"QT_XCB_NO_MITSHM", "0", true},
        {"QT_XCB_NO_MITSHM", "", true},   {"QT_XCB_NO_MITSHM", nullptr, false},
        {"QT_X11_NO_MITSHM", "1", false},
    };
    const QByteArray was = qgetenv("QT_XCB_NO_MITSHM");
    const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + (c.value != nullptr ? c.value : "(unset)"));
        qunsetenv("QT_XCB_NO_MITSHM");
        qunsetenv("QT_X11_NO_MITSHM");
        if (c.value != nullptr)
            qputenv(c.name, QByteArray(c.value));
        EXPECT_EQ(winsys::PictureOutputFactory::SwitchedOff(),
                  c.off ? "QT_XCB_NO_MITSHM is set" : "");
    }
    qunsetenv("QT_X11_NO_MITSHM");
    if (wasSet)
        qputenv("QT_XCB_NO_MITSHM", was);
    else
        qunsetenv("QT_XCB_NO_MITSHM");
}

TEST_F(QtBackendTest, IconsBecomeTheWindowIcon) {
    HICON icon = winsys::LoadIconResource(kIconId);
    ASSERT_NE(icon, nullptr);
    Icon other;
    other.images.push_back(
        {.width = 2, .height = 2, .pixels = std::vector<winsys::Pixel>(4, 0xFF0000FFu)});
    // Twice with the same dialog: the window made anew shows the icons again.
    TestDlg dlg(kMainId);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        RunModal(dlg, [&](TestDlg& d) {
            QWidget* widget = d.Window().Widget();
            d.SetIcon(icon, TRUE);
            const qint64 shown = widget->windowIcon().cacheKey();
            // The same icon for the other size leaves the window icon as it is.
            d.SetIcon(icon, FALSE);
            EXPECT_EQ(widget->windowIcon().cacheKey(), shown);
            const QList<QSize> sizes = widget->windowIcon().availableSizes();
            EXPECT_TRUE(sizes.contains(QSize(32, 32)));
            EXPECT_TRUE(sizes.contains(QSize(16, 16)));
            // Another one adds its images.
            d.SetIcon(&other, FALSE);
            EXPECT_NE(widget->windowIcon().cacheKey(), shown);
            EXPECT_TRUE(widget->windowIcon().availableSizes().contains(QSize(2, 2)));
            EXPECT_TRUE(widget->windowIcon().availableSizes().contains(QSize(32, 32)));
            d.EndDialog(IDOK);
        });
    }
}

// An icon of the resources is shown as the window icon before the layer has
// its images decoded, and when the layer first asks for them, after the
// window has shown them, they are the same images, which the window goes on
// showing.
TEST_F(QtBackendTest, WindowIconOfResourcesIsTheirImagesBeforeTheyAreDecoded) {
    Icon fresh; // not LoadIconResource's, which other tests decode
    fresh.resource = winsys::FindIcon(kIconId);
    ASSERT_NE(fresh.resource, nullptr);
    TestDlg dlg(kMainId);
    RunModal(dlg, [&](TestDlg& d) {
        d.SetIcon(&fresh, TRUE);
        EXPECT_TRUE(fresh.Undecoded());
        auto shown = [&d](int size) {
            return d.Window()
                .Widget()
                ->windowIcon()
                .pixmap(QSize(size, size), 1.0)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const int sizes[] = {32, 16};
        const QImage before[] = {shown(sizes[0]), shown(sizes[1])};
        ASSERT_EQ(fresh.Images().size(), std::size(sizes));
        EXPECT_FALSE(fresh.Undecoded());
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            SCOPED_TRACE(sizes[i]);
            const QImage decoded = winsys::ToImage(fresh.images[i])
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(decoded.size(), QSize(sizes[i], sizes[i]));
            EXPECT_EQ(before[i], decoded);
            EXPECT_EQ(shown(sizes[i]), decoded);
        }
        d.EndDialog(IDOK);
    });
}

// The default font.

TEST_F(QtBackendTest, DefaultFontHasInkForLettersAndNoneForSpace) {
    const winsys::Font& font = backend.DefaultFont();
    EXPECT_EQ(&font, &backend.DefaultFont());
    const QFontMetrics metrics(QApplication::font());
    EXPECT_EQ(font.height, metrics.height());
    EXPECT_EQ(font.ascent, metrics.ascent());
    ASSERT_EQ(font.glyphs.size(), std::size_t(winsys::Font::kLast - winsys::Font::kFirst + 2));

    const winsys::Glyph& x = font.GlyphFor(u'X');
    EXPECT_GT(x.advance, 0);
    ASSERT_GT(x.width, 0);
    ASSERT_GT(x.height, 0);
    ASSERT_LE(x.offset + std::size_t(x.width) * std::size_t(x.height), font.coverage.size());
    const auto first = font.coverage.begin() + x.offset;
    EXPECT_GT(*std::max_element(first, first + x.width * x.height), 0x80);
    // The glyph lies within its text cell.
    EXPECT_GE(x.top, 0);
    EXPECT_LE(x.top + x.height, font.height);

    const winsys::Glyph& space = font.GlyphFor(u' ');
    EXPECT_EQ(space.advance, metrics.horizontalAdvance(QLatin1Char(' ')));
    EXPECT_EQ(space.width * space.height, 0);

    // Outside the rendered range text falls back to one replacement glyph.
    const winsys::Glyph& other = font.GlyphFor(u'\u2603');
    EXPECT_EQ(other.advance, font.GlyphFor(u'?').advance);
    EXPECT_EQ(other.width, font.GlyphFor(u'?').width);
}

// A font's glyphs render as text first asks for them, each its own mask
// whatever was rendered before it: text drawn with a font new to it is the
// same pixels as with one that has every glyph already.
TEST_F(QtBackendTest, GlyphsRenderedAsTextNeedsThemAreTheSameInAnyOrder) {
    const winsys::Font all = winsys::RenderFont(QApplication::font());
    for (char16_t ch = winsys::Font::kFirst; ch <= winsys::Font::kLast; ++ch)
        all.GlyphFor(ch);
    all.GlyphFor(u'\u2603');
    ASSERT_EQ(std::count(all.rendered.begin(), all.rendered.end(), false), 0);
    const std::u16string_view texts[] = {u"Move along x, minus", u"W\u2603?", u"zy+-",
                                         u"\u00e9\u00ff"};
    for (const std::u16string_view text : texts) {
        SCOPED_TRACE(QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString());
        const winsys::Font font = winsys::RenderFont(QApplication::font());
        EXPECT_EQ(std::count(font.rendered.begin(), font.rendered.end(), true), 0);
        winsys::Surface drawn, expected;
        drawn.Resize(200, 30);
        expected.Resize(200, 30);
        winsys::DrawText(drawn, font, 2, 2, text, 0xFF000000u, true, 0xFFC0C0C0u);
        winsys::DrawText(expected, all, 2, 2, text, 0xFF000000u, true, 0xFFC0C0C0u);
        EXPECT_TRUE(std::equal(drawn.pixels.begin(), drawn.pixels.end(), expected.pixels.begin(),
                               expected.pixels.end()));
        // Only the text's own glyphs, '?' standing for those outside the range.
        std::set<const winsys::Glyph*> used;
        for (char16_t ch : text)
            used.insert(&font.GlyphFor(ch));
        EXPECT_EQ(std::size_t(std::count(font.rendered.begin(), font.rendered.end(), true)),
                  used.size());
    }
}

TEST_F(QtBackendTest, TextDrawnWithTheDefaultFontInksTheSurface) {
    winsys::Surface surface;
    surface.Resize(60, 30);
    winsys::DrawText(surface, backend.DefaultFont(), 2, 2, u"XW", 0xFF000000u, false, 0);
    const auto inked = std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                     [](winsys::Pixel p) { return p != 0xFFFFFFFFu; });
    EXPECT_GT(inked, 10);
}

// Icons and metrics.

TEST_F(QtBackendTest, IconImagesDecodeWithStraightAlpha) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x80FF0000u);
    image.setPixel(1, 0, 0xFF00FF00u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const winsys::IconImage resource{
        .size = 2,
        .png = {reinterpret_cast<const unsigned char*>(png.constData()), std::size_t(png.size())}};
    winsys::Bitmap bitmap;
    ASSERT_TRUE(backend.DecodeIconImage(resource, bitmap));
    EXPECT_EQ(bitmap.width, 2);
    EXPECT_EQ(bitmap.height, 1);
    EXPECT_EQ(bitmap.pixels, (std::vector<winsys::Pixel>{0x80FF0000u, 0xFF00FF00u}));

    const unsigned char junk[] = {1, 2, 3};
    EXPECT_FALSE(backend.DecodeIconImage({.size = 2, .png = junk}, bitmap));
}

TEST_F(QtBackendTest, IconsAreEnlargedByAWholeFactorPixelForPixel) {
    Icon icon;
    const std::vector<winsys::Pixel> pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
    icon.images.push_back({.width = 2, .height = 2, .pixels = pixels});

    const QImage same = winsys::ToImage(icon, 2);
    ASSERT_EQ(same.size(), QSize(2, 2));
    const QImage tripled = winsys::ToImage(icon, 6);
    ASSERT_EQ(tripled.size(), QSize(6, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(same.pixel(x / 3, y / 3), pixels[std::size_t(y / 3 * 2 + x / 3)]);
            EXPECT_EQ(tripled.pixel(x, y), pixels[std::size_t(y / 3 * 2 + x / 3)]) << x << "," << y;
        }
    // Without a whole factor the image is stretched smoothly: the middle
    // mixes all four.
    const QImage stretched = winsys::ToImage(icon, 5);
    ASSERT_EQ(stretched.size(), QSize(5, 5));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), stretched.pixel(2, 2)), 0);
}

TEST_F(QtBackendTest, IconMetricsAreInLogicalPixels) {
    EXPECT_EQ(backend.SystemMetric(SM_CXICON), 32);
    EXPECT_EQ(backend.SystemMetric(SM_CYICON), 32);
    EXPECT_EQ(backend.SystemMetric(SM_CXSMICON), 16);
    EXPECT_EQ(backend.SystemMetric(SM_CYSMICON), 16);
}

// Timers: the bookkeeping and the dispatch of a tick; their pace is the toolkit's.

// The service's running timers: its children, less those stopped and on
// their way out.
std::vector<QTimer*> Running(const winsys::QtTimers& timers) {
    std::vector<QTimer*> running;
    for (QTimer* timer : timers.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (timer->isActive())
            running.push_back(timer);
    return running;
}

TEST_F(QtBackendTest, TimersAreKeyedByWindowAndId) {
    winsys::QtTimers& timers = static_cast<winsys::QtTimers&>(backend.Timers());
    TestDlg a(kMainId);
    TestDlg b(kMainId);

    timers.Start(a, 1, 100);
    ASSERT_EQ(Running(timers).size(), 1u);
    QTimer* t = Running(timers).front();
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(t->interval(), 100);

    // Starting again restarts the same timer with the new period.
    timers.Start(a, 1, 250);
    EXPECT_EQ(Running(timers), std::vector<QTimer*>{t});
    EXPECT_EQ(t->interval(), 250);
    timers.Start(a, 1, 1);
    EXPECT_EQ(t->interval(), 10);

    // Stopping a timer that does not run stops nothing.
    EXPECT_FALSE(timers.Stop(b, 1));
    EXPECT_EQ(Running(timers), std::vector<QTimer*>{t});
    EXPECT_TRUE(timers.Stop(a, 1));
    EXPECT_FALSE(timers.Stop(a, 1));
    EXPECT_FALSE(timers.Stop(a, 7));
    EXPECT_TRUE(Running(timers).empty());

    timers.Start(a, 2, 100);
    timers.Start(a, 3, 100);
    timers.Start(b, 2, 100);
    timers.StopAll(a);
    EXPECT_FALSE(timers.Stop(a, 2));
    EXPECT_FALSE(timers.Stop(a, 3));
    EXPECT_EQ(Running(timers).size(), 1u);
    EXPECT_TRUE(timers.Stop(b, 2));
}

TEST_F(QtBackendTest, ATickSendsWmTimerWithTheId) {
    winsys::QtTimers& timers = static_cast<winsys::QtTimers&>(backend.Timers());
    TestDlg a(kMainId);
    timers.Start(a, 5, 100);
    // Told apart from the other by its period.
    timers.Start(a, 6, 200);
    const std::vector<QTimer*> running = Running(timers);
    const auto six = std::find_if(running.begin(), running.end(),
                                  [](const QTimer* t) { return t->interval() == 200; });
    ASSERT_NE(six, running.end());
    ASSERT_TRUE(QMetaObject::invokeMethod(*six, "timeout"));
    const auto ticks = a.Received(WM_TIMER);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].wParam, 6u);
    timers.StopAll(a);
}

TEST_F(QtBackendTest, DestroyingTheWindowStopsItsTimers) {
    winsys::QtTimers& timers = static_cast<winsys::QtTimers&>(backend.Timers());
    TestDlg dlg(kMainId);
    RunModal(dlg, [&](TestDlg& d) {
        d.SetTimer(1, 100);
        d.SetTimer(4, 100);
        EXPECT_EQ(Running(timers).size(), 2u);
        d.EndDialog(IDOK);
    });
    EXPECT_FALSE(timers.Stop(dlg, 1));
    EXPECT_FALSE(timers.Stop(dlg, 4));
    EXPECT_TRUE(Running(timers).empty());
}

} // namespace
} // namespace qttest
