// The main dialog: the scene's window and its button panel.
#pragma once

#include "view/winsys/framework.h"

class CMyVelmoraDlg : public CDialogEx {
public:
    explicit CMyVelmoraDlg(CWnd* parent = nullptr);
    ~CMyVelmoraDlg() override = default;

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;
    static const winsys::MessageEntry messageEntries[];

    // Handlers (app/velmoradlg.cpp).
    BOOL OnInitDialog() override;
    void OnSysCommand(UINT id, LPARAM lParam);
    HCURSOR OnQueryDragIcon();

    // The frame (view/velmoradlg_paint.cpp).
    void OnPaint();

    // Press and hold (view/velmoradlg_hold.cpp).
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnButtonCommand(UINT id);

    // The keyboard and screen readers (view/velmoradlg_access.cpp).
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);

    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // The controller's own moves, whether the mouse or the keyboard asks
    // (view/velmoradlg_hold.cpp).
    void PressButton(int index);
    void ReleaseButtons();
    void SpaceDown(UINT flags);
    void SpaceUp();

    // The keyboard focus among the buttons (view/velmoradlg_access.cpp).
    void DescribeButtons();
    void FocusButton(int index);
    void ShowFocusMark(bool show);

    // Space is down and holds the button it was pressed on.
    bool m_spaceHeld = false;
    // The button with the keyboard focus. Its mark shows while the client
    // area has the focus, once the keyboard has been used there and until
    // the next mouse press, so a mouse user never sees it.
    int m_focusButton = 0;
    bool m_hasFocus = false;
    bool m_focusMarkShown = false;
};
