// SPDX-License-Identifier: MIT
#include "view/winsys/qt/input/picture_hold.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>

#include "view/winsys/message_map.h"
#include "view/winsys/qt/internals/wayland_dropped_release.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/types.h"

namespace winsys {
namespace {

UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

} // namespace

PictureHold::~PictureHold() {
    QObject::disconnect(m_watch);
}

void PictureHold::Press(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    m_lastPoint = at;
    Begin();
    m_view.Send(WM_LBUTTONDOWN, KeyFlags(buttons, modifiers), MakePointLParam(at.x(), at.y()));
}

void PictureHold::Move(QPoint at) {
    if (m_held)
        m_lastPoint = at;
}

void PictureHold::Release(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // A release whose hold was already ended is not reported twice.
    if (!m_held)
        return;
    Stop();
    m_lastPoint = at;
    m_view.Send(WM_LBUTTONUP, KeyFlags(buttons, modifiers), MakePointLParam(at.x(), at.y()));
}

void PictureHold::Begin() {
    m_held = true;
    // A popup menu opened during the hold, from the keyboard, takes the X
    // server's grab of the press and does not give it back when it closes, so
    // the release could go to another program. A grab of the window's own,
    // which the toolkit hands back when its popups close, keeps the release
    // ours; it has the effect of the server's grab otherwise. Wayland lets no
    // window take one.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        QWidget::mouseGrabber() == nullptr) {
        m_view.grabMouse();
        m_grabbed = true;
    }
    // On Wayland the compositor sends the release to the window, but the
    // toolkit drops it when a popup's grab came in between; the program's
    // own pointer sees it, and sees the compositor take the pointer away.
    internals::WatchLeftRelease();
    if (!m_watch)
        m_watch = QObject::connect(QAbstractEventDispatcher::instance(),
                                   &QAbstractEventDispatcher::aboutToBlock, &m_view,
                                   [this] { CheckButton(); });
}

void PictureHold::Stop() {
    m_held = false;
    QObject::disconnect(m_watch);
    m_watch = {};
    if (m_grabbed) {
        m_grabbed = false;
        m_view.releaseMouse();
    }
}

void PictureHold::CheckButton() {
    if (!m_held)
        return;
    // A compositor that has taken the pointer from every window of the
    // program, with no popup of the program's left whose grab could give it
    // back, sends the release elsewhere or nowhere: weston, when the window's
    // menu that had the pointer closes with the button held.
    const bool pointerLost =
        internals::PointerTaken() && QApplication::activePopupWidget() == nullptr;
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || internals::LeftReleaseSeen() ||
        pointerLost)
        End();
}

void PictureHold::End() {
    if (!m_held)
        return;
    Stop();
    const UINT flags = KeyFlags(QGuiApplication::mouseButtons() & ~Qt::MouseButtons(Qt::LeftButton),
                                QGuiApplication::keyboardModifiers());
    m_view.Send(WM_LBUTTONUP, flags, MakePointLParam(m_lastPoint.x(), m_lastPoint.y()));
}

void PictureHold::FocusLeft() {
    if (QApplication::activeWindow() == nullptr)
        End();
}

} // namespace winsys
