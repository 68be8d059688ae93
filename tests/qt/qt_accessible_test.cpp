// SPDX-License-Identifier: MIT
// The program's windows as a screen reader finds them through the toolkit, on
// the offscreen platform at a whole-number scale: the main window's twelve
// painted buttons as push buttons in panel order, with their names, their
// rectangles where they are painted, their states and their one action; and
// the texts and OK buttons of the hint box and the About box. Built once per
// scale.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/aboutdlg.h"
#include "app/velmoradlg.h"
#include "res/resource.h"
#include "scene/shape.h"
#include "tests/qt/dialog_run.h"
#include "view/buttons.h"
#include "view/winsys/qt/windows/backend.h"
#include "view/winsys/qt/windows/client_widget.h"

namespace {

using qttest::Await;
using qttest::Shown;

// Every interface below `iface`, depth first.
void Collect(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& out) {
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        out.push_back(child);
        Collect(child, out);
    }
}

std::vector<QAccessibleInterface*> Tree(QWidget* window) {
    std::vector<QAccessibleInterface*> all;
    Collect(QAccessible::queryAccessibleInterface(window), all);
    return all;
}

bool HasText(QWidget* window, const QString& text) {
    for (QAccessibleInterface* iface : Tree(window))
        if (iface->role() == QAccessible::StaticText && iface->text(QAccessible::Name) == text)
            return true;
    return false;
}

// The push button named `name` that offers the press action.
QAccessibleInterface* Button(QWidget* window, const QString& name) {
    for (QAccessibleInterface* iface : Tree(window))
        if (iface->role() == QAccessible::Button && iface->text(QAccessible::Name) == name &&
            iface->actionInterface() != nullptr &&
            iface->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()))
            return iface;
    return nullptr;
}

class QtAccessibleTest : public testing::Test {
protected:
    // Runs the main dialog: the hint box is read and closed with its OK
    // button, then `body` runs in the main window's modal loop once the
    // picture has the focus.
    void RunMain(std::function<void(CMyVelmoraDlg&, winsys::QtClientWidget*)> body) {
        CMyVelmoraDlg dlg;
        Await(Shown<QMessageBox>(nullptr), [](QWidget* box) {
            EXPECT_TRUE(HasText(box, QStringLiteral("To use the buttons keep those down.")));
            QAccessibleInterface* ok = Button(box, QStringLiteral("OK"));
            ASSERT_NE(ok, nullptr);
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        Await([&dlg] { return qttest::FocusedPicture(dlg); },
              [&dlg, &body](QWidget* client) {
                  body(dlg, static_cast<winsys::QtClientWidget*>(client));
                  dlg.EndDialog(IDOK);
              });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }

    qttest::BackendInUse m_inUse;
    winsys::QtBackend& backend = m_inUse.backend;

private:
};

const char* const kNames[12] = {
    "Move along x, minus", "Move along x, plus", "Move along y, minus", "Move along y, plus",
    "Move along z, minus", "Move along z, plus", "Rotate in xy, minus", "Rotate in xy, plus",
    "Rotate in xz, minus", "Rotate in xz, plus", "Rotate in zy, minus", "Rotate in zy, plus",
};

TEST_F(QtAccessibleTest, ThePictureHoldsTwelvePushButtonsWhereTheyArePainted) {
    RunMain([](CMyVelmoraDlg&, winsys::QtClientWidget* client) {
        const qreal dpr = client->devicePixelRatioF();
        ASSERT_EQ(dpr, double(VELMORA_TEST_SCALE));
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(client);
        ASSERT_NE(picture, nullptr);
        // A canvas, named for what it shows: no unnamed filler to wade through.
        EXPECT_EQ(picture->role(), QAccessible::Canvas);
        EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("Velmora picture"));
        ASSERT_EQ(picture->childCount(), 12);

        const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = client->mapToGlobal(QPoint(0, 0));
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(std::string("button ") + std::to_string(i));
            QAccessibleInterface* button = picture->child(i);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(picture->indexOfChild(button), i);
            EXPECT_EQ(button->parent(), picture);
            EXPECT_EQ(button->role(), QAccessible::Button);
            EXPECT_EQ(button->text(QAccessible::Name), QLatin1String(kNames[i]));
            ASSERT_NE(button->actionInterface(), nullptr);
            EXPECT_EQ(button->actionInterface()->actionNames(),
                      QStringList{QAccessibleActionInterface::pressAction()});
            EXPECT_TRUE(button->state().focusable);
            EXPECT_FALSE(button->state().disabled);

            // The rectangle, in device pixels, is the painted square: its
            // blue outline on the edges, white just outside them.
            const QRect r = button->rect();
            EXPECT_EQ(r.size(), QSize(20, 20));
            const QRect device((r.topLeft() - origin) * dpr, r.size() * dpr);
            EXPECT_EQ(shown.pixel(device.topLeft()), qRgb(0, 0, 255));
            EXPECT_EQ(shown.pixel(device.bottomRight()), qRgb(0, 0, 255));
            EXPECT_EQ(shown.pixel(device.bottomRight() + QPoint(1, 1)), qRgb(255, 255, 255));
            EXPECT_EQ(shown.pixel(device.topLeft() - QPoint(1, 1)), qRgb(255, 255, 255));
            EXPECT_EQ(picture->childAt(r.center().x(), r.center().y()), button);
        }
    });
}

void SendKey(QWidget* widget, QEvent::Type type, Qt::Key key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

TEST_F(QtAccessibleTest, PressMakesOneStepAndTheFocusedStateFollowsTheKeyboard) {
    RunMain([this](CMyVelmoraDlg& dlg, winsys::QtClientWidget* client) {
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(client);
        ASSERT_EQ(picture->childCount(), 12);

        // Press on "Move along x, plus": one step, drawn at once, and no hold.
        CPoint3D before[24];
        std::copy(std::begin(g_shape), std::end(g_shape), before);
        const QImage was = client->grab().toImage();
        picture->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        for (int k = 0; k < 24; ++k) {
            EXPECT_EQ(g_shape[k].x, before[k].x + 10.0f) << k;
            EXPECT_EQ(g_shape[k].y, before[k].y) << k;
            EXPECT_EQ(g_shape[k].z, before[k].z) << k;
        }
        EXPECT_NE(client->grab().toImage(), was) << "the step is on screen";
        auto& timers = static_cast<winsys::QtTimers&>(backend.Timers());
        for (UINT_PTR id = 1; id <= 6; ++id)
            EXPECT_FALSE(timers.Stop(dlg, id)) << "no hold runs: " << id;

        // The first button has the focus, and Tab moves it on.
        ASSERT_TRUE(client->hasFocus());
        EXPECT_EQ(picture->focusChild(), picture->child(0));
        EXPECT_TRUE(picture->child(0)->state().focused);
        SendKey(client, QEvent::KeyPress, Qt::Key_Tab);
        SendKey(client, QEvent::KeyRelease, Qt::Key_Tab);
        EXPECT_FALSE(picture->child(0)->state().focused);
        EXPECT_TRUE(picture->child(1)->state().focused);
        EXPECT_EQ(picture->focusChild(), picture->child(1));
        for (int i = 2; i < 12; ++i)
            EXPECT_FALSE(picture->child(i)->state().focused) << i;

        // The About box, opened from the menu: its text and its OK button.
        // While it is up the picture's buttons take no input, as the window
        // takes none: disabled, with no action, and a press done all the
        // same moves nothing.
        Await(Shown("About Velmora"), [picture](QWidget* box) {
            EXPECT_TRUE(HasText(box, QStringLiteral("Velmora, Version 1.0")));
            for (int i = 0; i < 12; ++i) {
                EXPECT_TRUE(picture->child(i)->state().disabled) << i;
                EXPECT_EQ(picture->child(i)->actionInterface()->actionNames(), QStringList{}) << i;
            }
            CPoint3D held[24];
            std::copy(std::begin(g_shape), std::end(g_shape), held);
            picture->child(1)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            EXPECT_TRUE(std::equal(std::begin(g_shape), std::end(g_shape), held,
                                   [](const CPoint3D& a, const CPoint3D& b) {
                                       return a.x == b.x && a.y == b.y && a.z == b.z;
                                   }));
            QAccessibleInterface* ok = Button(box, QStringLiteral("OK"));
            ASSERT_NE(ok, nullptr);
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        // Without the focus no button is focused.
        EXPECT_FALSE(client->hasFocus() && picture->child(1)->state().focused);
        // Once the box has gone they take input again.
        for (int i = 0; i < 12; ++i) {
            EXPECT_FALSE(picture->child(i)->state().disabled) << i;
            EXPECT_EQ(picture->child(i)->actionInterface()->actionNames(),
                      QStringList{QAccessibleActionInterface::pressAction()})
                << i;
        }
    });
}

} // namespace
