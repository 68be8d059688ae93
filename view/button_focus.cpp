// SPDX-License-Identifier: MIT
#include "view/button_focus.h"

#include "view/buttons.h"

// Key and mouse events end in ShowMark and MoveTo, which return early when nothing changes, so
// repeated events cost no repaint or accessibility call.
void ButtonFocus::KeyDown(UINT key, bool back) {
    ShowMark(true);
    MoveTo(MoveButtonFocus(m_button, key, back));
}

void ButtonFocus::MousePress(int button) {
    ShowMark(false);
    if (button >= 0 && button <= 11)
        MoveTo(button);
}

void ButtonFocus::FocusGained() {
    m_hasFocus = true;
    if (m_markShown)
        m_window.InvalidateFrame();
}

void ButtonFocus::FocusLost() {
    m_hasFocus = false;
    if (m_markShown)
        m_window.InvalidateFrame();
}

void ButtonFocus::MoveTo(int button) {
    if (button == m_button)
        return;
    // Stored before the window is called, so a window that reads Button() back during the call
    // gets the new one.
    m_button = button;
    m_window.MoveAccessibleFocus(button);
    if (m_markShown && m_hasFocus)
        m_window.InvalidateFrame();
}

void ButtonFocus::ShowMark(bool show) {
    if (show == m_markShown)
        return;
    m_markShown = show;
    if (m_hasFocus)
        m_window.InvalidateFrame();
}
