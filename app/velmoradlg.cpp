// SPDX-License-Identifier: MIT
// The main dialog: its construction, initialisation, system commands and
// message table. What its frame, press-and-hold, keys and focus do is the
// work of view/: each handler here hands its message on in one call.
#include "app/velmoradlg.h"

#include <utility>

#include "app/aboutdlg.h"
#include "res/resource.h"
#include "scene/shape.h"
#include "view/button_parts.h"
#include "view/buttons.h"
#include "view/frame_paint.h"

CMyVelmoraDlg::CMyVelmoraDlg(CWnd* parent) : CDialogEx(IDD_MAIN, parent) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

void CMyVelmoraDlg::DoDataExchange(CDataExchange* exchange) {
    CDialogEx::DoDataExchange(exchange);
}

const winsys::MessageEntry CMyVelmoraDlg::messageEntries[] = {
    winsys::OnWmSysCommand<&CMyVelmoraDlg::OnSysCommand>,
    winsys::OnWmPaint<&CMyVelmoraDlg::OnPaint>,
    winsys::OnWmQueryDragIcon<&CMyVelmoraDlg::OnQueryDragIcon>,
    winsys::OnWmLButtonDown<&CMyVelmoraDlg::OnLButtonDown>,
    winsys::OnWmLButtonUp<&CMyVelmoraDlg::OnLButtonUp>,
    winsys::OnWmTimer<&CMyVelmoraDlg::OnTimer>,
    winsys::OnWmKeyDown<&CMyVelmoraDlg::OnKeyDown>,
    winsys::OnWmKeyUp<&CMyVelmoraDlg::OnKeyUp>,
    winsys::OnWmSetFocus<&CMyVelmoraDlg::OnSetFocus>,
    winsys::OnWmKillFocus<&CMyVelmoraDlg::OnKillFocus>,
    winsys::OnCommandRange<IDC_BUTTON_FIRST, IDC_BUTTON_LAST, &CMyVelmoraDlg::OnButtonCommand>,
};
const winsys::MessageMap CMyVelmoraDlg::messageMap{&CDialogEx::messageMap, messageEntries};

BOOL CMyVelmoraDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();

    // The About entry goes on the system menu.
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        // Release builds compile the assertion away, and with it the only read.
        [[maybe_unused]] BOOL bNameValid;
        CString strAboutMenu;
        bNameValid = strAboutMenu.LoadString(IDS_ABOUTBOX);
        ASSERT(bNameValid);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The hint comes before the window shows; the scene and the buttons are
    // filled once it has been read.
    MessageBox(u"To use the buttons keep those down.", nullptr, MB_OK);
    InitShape();
    InitButtons();
    DescribeButtons();

    return TRUE;
}

void CMyVelmoraDlg::OnSysCommand(UINT id, LPARAM lParam) {
    // The system keeps the four low bits of a command for itself.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialogEx::OnSysCommand(id, lParam);
    }
}

HCURSOR CMyVelmoraDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CMyVelmoraDlg::OnPaint() {
    PaintFrame(*this, m_hIcon, m_focus.MarkedButton());
}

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

void CMyVelmoraDlg::DescribeButtons() {
    SetAccessibleParts(ButtonParts());
    SetAccessibleFocus(m_focus.Button());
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

void CMyVelmoraDlg::InvalidateFrame() {
    Invalidate();
}

void CMyVelmoraDlg::MoveAccessibleFocus(int button) {
    SetAccessibleFocus(button);
}
