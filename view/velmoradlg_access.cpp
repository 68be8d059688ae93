// The main dialog for keyboard and screen-reader users: the keyboard focus
// among the painted buttons and its mark, and the buttons as the desktop's
// accessibility service is told of them. Holding Space is the controller's
// (view/velmoradlg_hold.cpp).
#include <utility>
#include <vector>

#include "app/velmoradlg.h"
#include "res/resource.h"
#include "view/buttons.h"

void CMyVelmoraDlg::DescribeButtons() {
    std::vector<winsys::AccessiblePart> parts;
    for (int i = 0; i < 12; ++i)
        parts.push_back({g_buttons[i], winsys::AccessibleRole::PushButton, g_buttonNames[i],
                         IDC_BUTTON_FIRST + UINT(i)});
    SetAccessibleParts(std::move(parts));
    SetAccessibleFocus(m_focusButton);
}

void CMyVelmoraDlg::FocusButton(int index) {
    if (index == m_focusButton)
        return;
    m_focusButton = index;
    SetAccessibleFocus(index);
    if (m_focusMarkShown && m_hasFocus)
        Invalidate();
}

void CMyVelmoraDlg::ShowFocusMark(bool show) {
    if (show == m_focusMarkShown)
        return;
    m_focusMarkShown = show;
    if (m_hasFocus)
        Invalidate();
}

void CMyVelmoraDlg::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    ShowFocusMark(true);
    if (key == VK_SPACE)
        SpaceDown(flags);
    else
        FocusButton(MoveButtonFocus(m_focusButton, key, GetKeyState(VK_SHIFT) < 0));
    CDialogEx::OnKeyDown(key, repeatCount, flags);
}

void CMyVelmoraDlg::OnKeyUp(UINT key, UINT repeatCount, UINT flags) {
    if (key == VK_SPACE)
        SpaceUp();
    CDialogEx::OnKeyUp(key, repeatCount, flags);
}

void CMyVelmoraDlg::OnSetFocus(CWnd* oldWnd) {
    m_hasFocus = true;
    if (m_focusMarkShown)
        Invalidate();
    CDialogEx::OnSetFocus(oldWnd);
}

void CMyVelmoraDlg::OnKillFocus(CWnd* newWnd) {
    m_hasFocus = false;
    // Losing the focus ends a Space hold, whose key-up will go elsewhere; a
    // hold of the mouse button goes on until the button's own release, also
    // while the menu or a modal box has the focus.
    if (m_spaceHeld)
        SpaceUp();
    if (m_focusMarkShown)
        Invalidate();
    CDialogEx::OnKillFocus(newWnd);
}
