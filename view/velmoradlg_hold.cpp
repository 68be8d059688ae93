// The main dialog's mouse and timer messages, handed to its press-and-hold
// controller (view/hold_controller.h), and the timers and frame the
// controller asks of the window.
#include "app/velmoradlg.h"
#include "res/resource.h"

void CMyVelmoraDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    m_hold.MouseDown(point.x, point.y);
    CDialogEx::OnLButtonDown(nFlags, point);
}

void CMyVelmoraDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    m_hold.MouseUp();
    CDialogEx::OnLButtonUp(nFlags, point);
}

void CMyVelmoraDlg::OnTimer(UINT_PTR nIDEvent) {
    m_hold.Tick(nIDEvent);
    CDialogEx::OnTimer(nIDEvent);
}

void CMyVelmoraDlg::OnButtonCommand(UINT id) {
    m_hold.Press(int(id - IDC_BUTTON_FIRST));
}

void CMyVelmoraDlg::StartTimer(UINT_PTR id, UINT periodMs) {
    SetTimer(id, periodMs, nullptr);
}

void CMyVelmoraDlg::StopTimer(UINT_PTR id) {
    KillTimer(id);
}

void CMyVelmoraDlg::DrawFrame() {
    OnPaint();
}
