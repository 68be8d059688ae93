// SPDX-License-Identifier: MIT
#include "view/frame_paint.h"

#include "scene/projection.h"
#include "scene/shape.h"
#include "view/buttons.h"

void PaintFrame(CDialogEx& dlg, HICON icon, int marked) {
    if (dlg.IsIconic()) {
        // The paint context lives in this block only, so the paint operation
        // has ended before the frame's own context is made below.
        CPaintDC dc(&dlg);

        dlg.SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        // The icon goes in the middle of the client area.
        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        dlg.GetClientRect(&rect);
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;

        dc.DrawIcon(x, y, icon);
    } else {
        dlg.CDialogEx::OnPaint();
    }

    // The frame paints, each step over the ones before: the white 600 x 400
    // background in the default pen and brush, the orange axes, the blue
    // edges, the orange buttons outlined in blue, and their blue labels. The
    // background also wipes out the previous frame's edges.
    //
    // The context is declared first so that it is released last, after the
    // pens and the brush, on every way out.
    CClientDC dc(&dlg);
    CPen p(PS_SOLID, 1, RGB(0, 0, 255));
    CPen p1(PS_SOLID, 1, RGB(255, 127, 0));
    CBrush b1(RGB(255, 127, 0));

    dc.Rectangle(0, 0, 600, 400);

    dc.SelectObject(&p1);
    dc.MoveTo(300, 0);
    dc.LineTo(300, 400);
    dc.MoveTo(0, 200);
    dc.LineTo(600, 200);

    dc.SelectObject(&p);
    for (int k = 0; k < 12; ++k) {
        ScreenPoint from = ProjectPoint(g_shape[2 * k]);
        dc.MoveTo(from.x, from.y);
        ScreenPoint to = ProjectPoint(g_shape[2 * k + 1]);
        dc.LineTo(to.x, to.y);
    }

    // The blue pen stays selected for the button outlines.
    dc.SelectObject(&b1);
    for (int i = 0; i < 12; ++i)
        dc.Rectangle(&g_buttons[i]);

    dc.SetTextColor(RGB(0, 0, 255));
    dc.SetBkMode(TRANSPARENT);
    for (const ButtonLabel& label : g_labels)
        dc.TextOut(label.x, label.y, CString(label.text));
    dc.SetBkMode(OPAQUE);

    // The keyboard's focus mark, clear of the button and of its neighbours.
    if (marked >= 0) {
        const CRect& r = g_buttons[marked];
        CRect mark(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
        dc.DrawFocusRect(&mark);
    }
}
