// SPDX-License-Identifier: MIT
// The main dialog: the scene's window and its button panel.
#pragma once

#include "view/button_focus.h"
#include "view/hold_controller.h"
#include "view/winsys/framework.h"

class CMyVelmoraDlg : public CDialogEx,
                      private HoldController::Window,
                      private ButtonFocus::Window {
public:
    explicit CMyVelmoraDlg(CWnd* parent = nullptr);
    ~CMyVelmoraDlg() override = default;

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;
    static const winsys::MessageEntry messageEntries[];

    // Handlers. The frame, the hold, the keys and the buttons' description are
    // view/'s work (view/frame_paint.h, view/hold_controller.h,
    // view/button_focus.h, view/button_parts.h), each handler one call.
    BOOL OnInitDialog() override;
    void OnSysCommand(UINT id, LPARAM lParam);
    HCURSOR OnQueryDragIcon();

    void OnPaint();

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnButtonCommand(UINT id);

    // The keyboard and screen readers. The description is given once, from
    // OnInitDialog.
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void DescribeButtons();

    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // The window's side of the controller.
    void StartTimer(UINT_PTR id, UINT periodMs) override;
    void StopTimer(UINT_PTR id) override;
    void DrawFrame() override;

    // The window's side of the focus.
    void InvalidateFrame() override;
    void MoveAccessibleFocus(int button) override;

    ButtonFocus m_focus{static_cast<ButtonFocus::Window&>(*this)};
    HoldController m_hold{static_cast<HoldController::Window&>(*this), m_focus};
};
