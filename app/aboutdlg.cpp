// SPDX-License-Identifier: MIT
// The About box adds nothing to the framework's dialog: its template shows
// the icon, the name and version, and an OK button.
#include "app/aboutdlg.h"

#include "res/resource.h"

const winsys::MessageMap CAboutDlg::messageMap{&CDialogEx::messageMap};

CAboutDlg::CAboutDlg() : CDialogEx(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* exchange) {
    CDialogEx::DoDataExchange(exchange);
}
