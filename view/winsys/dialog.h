// SPDX-License-Identifier: MIT
// Dialogs built from templates and run modally.
#pragma once

#include "view/winsys/wnd.h"

// What a dialog's data exchange works with. No dialog of the program binds a
// member to a control, so it carries nothing.
class CDataExchange {};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Creates the window, initialises it and runs it until it ends. Returns
    // the end code: IDOK, IDCANCEL, or -1 when the window could not be made.
    virtual std::intptr_t DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsModalRunning() const { return m_modalRunning; }

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;
    static const winsys::MessageEntry messageEntries[];

protected:
    virtual void DoDataExchange(CDataExchange* exchange);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    BOOL HandleInitDialog();
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }

    int m_nModalResult = -1;
    bool m_ended = false;
    bool m_modalRunning = false;
};

class CDialogEx : public CDialog {
public:
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;
};
