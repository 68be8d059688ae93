// SPDX-License-Identifier: MIT
#include "view/winsys/dialog.h"

#include "view/winsys/app.h"
#include "view/winsys/resources.h"

// Runs a dialog built from a template as a modal window. DoModal creates it, disables the owner,
// sends WM_INITDIALOG and hands control to the backend until EndDialog has stored a result. The
// IDOK and IDCANCEL commands reach the virtual OnOK and OnCancel through this map, and WM_CLOSE
// joins the same path as an IDCANCEL command.
const winsys::MessageEntry CDialog::messageEntries[] = {
    winsys::OnWmInitDialog<&CDialog::HandleInitDialog>,
    winsys::OnCommand<IDOK, &CDialog::OnOKCommand>,
    winsys::OnCommand<IDCANCEL, &CDialog::OnCancelCommand>,
};
const winsys::MessageMap CDialog::messageMap{&CWnd::messageMap, messageEntries};

const winsys::MessageMap CDialogEx::messageMap{&CDialog::messageMap};

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

std::intptr_t CDialog::DoModal() {
    const winsys::DialogTemplate* tmpl = winsys::FindDialog(m_nIDTemplate);
    if (tmpl == nullptr)
        return -1;

    // Without a parent the application's main window owns the dialog, unless
    // the dialog is the main window itself.
    CWnd* owner = m_pParentWnd;
    if (owner == nullptr && AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd != this)
        owner = AfxGetApp()->m_pMainWnd;
    // An owner that has no window of its own counts as none, so it is neither passed on nor
    // disabled.
    if (owner != nullptr && !owner->HasWindow())
        owner = nullptr;

    if (!CreateFromTemplate(*tmpl, owner))
        return -1;

    // Reset before WM_INITDIALOG, whose handler may already call EndDialog, and so that one object
    // can be run again.
    m_nModalResult = -1;
    m_ended = false;
    if (owner != nullptr)
        owner->EnableWindow(FALSE);

    SendMessage(WM_INITDIALOG);
    // A dialog ended during initialisation is never shown and never enters the loop.
    if (!m_ended && HasWindow()) {
        // The first frame is drawn before the window shows, so it never
        // appears blank.
        UpdateWindow();
        Native()->Show();
        m_modalRunning = true;
        winsys::CurrentBackend().RunModal(*this);
        m_modalRunning = false;
    }

    if (owner != nullptr)
        owner->EnableWindow(TRUE);
    DestroyWindow();
    // A loop that returned without EndDialog gives -1, not a stale result.
    return m_ended ? m_nModalResult : -1;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_ended = true;
    if (m_modalRunning) {
        // Cleared first, so a further EndDialog before the loop has unwound replaces the result
        // without stopping the loop twice.
        m_modalRunning = false;
        winsys::CurrentBackend().EndModal(*this);
    }
}

BOOL CDialog::HandleInitDialog() {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL) {
    CDataExchange exchange;
    DoDataExchange(&exchange);
    return TRUE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Closing a dialog is cancelling it.
    if (message == WM_CLOSE) {
        // Sent as a command so that an overridden OnCancel decides; the base handling of WM_CLOSE
        // is skipped.
        SendMessage(WM_COMMAND, winsys::MakeCommandWParam(IDCANCEL));
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
