// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/top_level_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include "view/winsys/message_map.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/wnd.h"

namespace winsys {

bool IsCloseKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_F4 &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

QtTopLevelWidget::QtTopLevelWidget(CWnd& wnd, Qt::WindowFlags flags)
    : QDialog(nullptr, flags), m_wnd(&wnd) {}

void QtTopLevelWidget::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_wnd == nullptr)
        return;
    ++m_dispatching;
    m_wnd->SendMessage(message, wParam, lParam);
    --m_dispatching;
}

void QtTopLevelWidget::SendInput(UINT message, WPARAM wParam, LPARAM lParam) {
    if (TakesInput())
        Send(message, wParam, lParam);
}

void QtTopLevelWidget::UpdateTarget() {
    if (m_wnd == nullptr)
        return;
    ++m_dispatching;
    m_wnd->UpdateWindow();
    --m_dispatching;
}

void QtTopLevelWidget::Detach() {
    m_wnd = nullptr;
    if (m_client != nullptr)
        m_client->Detach();
    m_client = nullptr;
}

bool QtTopLevelWidget::event(QEvent* event) {
    if (event->type() == QEvent::WindowBlocked)
        m_blocked = true;
    else if (event->type() == QEvent::WindowUnblocked)
        m_blocked = false;
    return QDialog::event(event);
}

void QtTopLevelWidget::keyPressEvent(QKeyEvent* event) {
    if (IsCloseKey(*event)) {
        // The close button's path: the CWnd decides, as with its menu's Close.
        SendInput(WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (TakesInput() && plain) {
        switch (event->key()) {
        case Qt::Key_Escape:
            SendInput(WM_COMMAND, MakeCommandWParam(IDCANCEL), 0);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_defaultButton != nullptr && m_defaultButton->isEnabled())
                m_defaultButton->click();
            else
                SendInput(WM_COMMAND, MakeCommandWParam(IDOK), 0);
            return;
        default:
            break;
        }
    }
    // Not the dialog's own handling: that would hide the window behind the CWnd's back.
    QWidget::keyPressEvent(event);
}

void QtTopLevelWidget::closeEvent(QCloseEvent* event) {
    // The window stays; the CWnd decides, as with its system menu's Close.
    event->ignore();
    SendInput(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void QtTopLevelWidget::showEvent(QShowEvent* event) {
    // Not the dialog's own centring of a window never moved: the place is
    // PlaceOnScreen's, or the window manager's where it places the window.
    QWidget::showEvent(event);
}

void QtTopLevelWidget::changeEvent(QEvent* event) {
    if (m_client != nullptr) {
        if (event->type() == QEvent::ActivationChange && !isActiveWindow())
            m_client->FocusLeft();
        // A minimised window is unmapped, and the pointer's grab goes with it.
        else if (event->type() == QEvent::WindowStateChange && isMinimized())
            m_client->EndHold();
    }
    QDialog::changeEvent(event);
}

} // namespace winsys
