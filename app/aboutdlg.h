// SPDX-License-Identifier: MIT
// The About box: the program's icon, name and version, and an OK button.
#pragma once

#include "view/winsys/framework.h"

class CAboutDlg : public CDialogEx {
public:
    CAboutDlg();
    ~CAboutDlg() override = default;

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
