// SPDX-License-Identifier: MIT
// Drawing contexts, pens and brushes. A context draws into its window's
// client surface; releasing a client-area context puts the surface on screen.
// Calls go straight to the rasteriser: nothing here is virtual per figure.
#pragma once

#include "view/winsys/cstring.h"
#include "view/winsys/object.h"
#include "view/winsys/raster/surface.h"
#include "view/winsys/types.h"

class CWnd;

class CGdiObject : public CObject {};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);

    winsys::Pixel PixelValue() const { return m_pixel; }

private:
    winsys::Pixel m_pixel = winsys::PixelFromColor(0);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);

    winsys::Pixel PixelValue() const { return m_pixel; }

private:
    winsys::Pixel m_pixel = winsys::PixelFromColor(RGB(255, 255, 255));
};

class CDC : public CObject {
public:
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() { return this; }

    // Returns the object selected before. The context keeps what it draws
    // with, so an object may be released while it is still selected.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);

    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const CRect* rect);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    COLORREF SetTextColor(COLORREF color);
    int SetBkMode(int mode);
    BOOL TextOut(int x, int y, const CString& text);
    BOOL DrawIcon(int x, int y, HICON icon);
    // The dotted focus outline of a rectangle, drawn by inverting; the pen
    // and the brush play no part.
    void DrawFocusRect(const CRect* rect);

    winsys::Surface& Target() { return *m_surface; }

protected:
    explicit CDC(CWnd* wnd);

    CWnd* m_wnd;

private:
    winsys::Surface* m_surface;
    const winsys::Font* m_font;
    CPen m_stockPen;     // black, solid, width 1
    CBrush m_stockBrush; // white
    CPen* m_pen;
    CBrush* m_brush;
    winsys::Pixel m_penPixel;
    winsys::Pixel m_brushPixel;
    COLORREF m_textColor = RGB(0, 0, 0);
    int m_bkMode = OPAQUE;
    CPoint m_position;
};

// The whole client area, not clipped to the update region. Released, it puts
// the surface on screen at once.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
};

// One paint operation: made, it validates the update region; released, it
// ends the operation.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
};
