// The main dialog for keyboard and screen-reader users: its key and focus
// messages, handed to the controller and the button focus
// (view/hold_controller.h, view/button_focus.h), and the buttons as the
// desktop's accessibility service is told of them.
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
    SetAccessibleFocus(m_focus.Button());
}

void CMyVelmoraDlg::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    m_hold.KeyDown(key, flags, GetKeyState(VK_SHIFT) < 0);
    CDialogEx::OnKeyDown(key, repeatCount, flags);
}

void CMyVelmoraDlg::OnKeyUp(UINT key, UINT repeatCount, UINT flags) {
    m_hold.KeyUp(key);
    CDialogEx::OnKeyUp(key, repeatCount, flags);
}

void CMyVelmoraDlg::OnSetFocus(CWnd* oldWnd) {
    m_focus.FocusGained();
    CDialogEx::OnSetFocus(oldWnd);
}

void CMyVelmoraDlg::OnKillFocus(CWnd* newWnd) {
    // A Space hold ends with the focus; the controller tells the focus.
    m_hold.FocusLost();
    CDialogEx::OnKillFocus(newWnd);
}

void CMyVelmoraDlg::InvalidateFrame() {
    Invalidate();
}

void CMyVelmoraDlg::MoveAccessibleFocus(int button) {
    SetAccessibleFocus(button);
}
