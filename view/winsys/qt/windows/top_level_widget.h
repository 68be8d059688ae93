// SPDX-License-Identifier: MIT
// The toolkit's top-level window of one CWnd: a dialog widget that holds the
// menu bar and the client widget. It decides what keys and the window
// manager's close button do, and hands every event it acts on to the CWnd as
// a message. It never closes or deletes itself; its QtNativeWindow owns it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>

#include "view/winsys/types.h"

class CWnd;

namespace winsys {

class QtClientWidget;

// Alt+F4, the key the system menu names beside Close. A window manager that
// binds it, as openbox does, takes it before any window sees it, and closes
// the window through its close button's path; where none does (no window
// manager on X11, weston on Wayland), the key reaches the window, which
// closes itself as that button would.
bool IsCloseKey(const QKeyEvent& event);

class QtTopLevelWidget : public QDialog {
    Q_OBJECT

public:
    QtTopLevelWidget(CWnd& wnd, Qt::WindowFlags flags);

    // Sends a message to the CWnd, unless the window has been detached from it.
    void Send(UINT message, WPARAM wParam, LPARAM lParam);
    // Sends input: a key, a click, a menu or control command. None reaches
    // the CWnd while the window takes no input, however long ago it was
    // queued. What ends input already taken, a release, goes with Send.
    void SendInput(UINT message, WPARAM wParam, LPARAM lParam);
    // False while the window is disabled or a modal box blocks it.
    bool TakesInput() const { return isEnabled() && !m_blocked; }
    // Lets the CWnd paint, if it still needs to.
    void UpdateTarget();
    // The CWnd is letting go of its window: nothing may reach it any more.
    void Detach();
    bool IsDispatching() const { return m_dispatching > 0; }
    // The CWnd; null once detached.
    CWnd* Target() const { return m_wnd; }

    void SetClient(QtClientWidget* client) { m_client = client; }
    void SetDefaultButton(QPushButton* button) { m_defaultButton = button; }
    QPushButton* DefaultButton() const { return m_defaultButton; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CWnd* m_wnd;
    int m_dispatching = 0;
    bool m_blocked = false;
    QtClientWidget* m_client = nullptr;
    QPointer<QPushButton> m_defaultButton;
};

} // namespace winsys
