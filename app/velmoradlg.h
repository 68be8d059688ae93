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

    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
