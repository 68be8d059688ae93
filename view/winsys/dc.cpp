// SPDX-License-Identifier: MIT
#include "view/winsys/dc.h"

#include "view/winsys/backend.h"
#include "view/winsys/icon.h"
#include "view/winsys/raster/device_scale.h"
#include "view/winsys/wnd.h"

// Draws lines, rectangles, text and icons into a window's client surface, with the pen, brush,
// colours and position that the context holds. Selecting a pen or brush copies its pixel value
// into the context, and the figures are drawn from those copies. The client-area and paint
// contexts both present the window when they are destroyed, so drawing reaches the screen at the
// end of their scope. The paint context also validates the client area as it is made.
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    // Only solid cosmetic pens of width 1 exist in this layer; the surface
    // widens them to its scale.
    m_pixel = winsys::PixelFromColor(color);
    return style == PS_SOLID && width <= 1 ? TRUE : FALSE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    m_pixel = winsys::PixelFromColor(color);
    return TRUE;
}

// The window must not be null. The initialisers depend on member order: the font is chosen by the
// scale of the surface set before it, and the two pixels are read from stock objects already
// built.
CDC::CDC(CWnd* wnd)
    : m_wnd(wnd), m_surface(&wnd->ClientSurface()),
      m_font(&winsys::CurrentBackend().DefaultFont(m_surface->scale)),
      m_stockPen(PS_SOLID, 1, RGB(0, 0, 0)), m_stockBrush(RGB(255, 255, 255)), m_pen(&m_stockPen),
      m_brush(&m_stockBrush), m_penPixel(m_stockPen.PixelValue()),
      m_brushPixel(m_stockBrush.PixelValue()) {}

CDC::~CDC() = default;

CPen* CDC::SelectObject(CPen* pen) {
    CPen* previous = m_pen;
    if (pen != nullptr) {
        m_pen = pen;
        // The pixel is a copy, so calling CreatePen again on a selected pen changes nothing here
        // until it is selected again. A null pen leaves the selection as it was.
        m_penPixel = pen->PixelValue();
    }
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    CBrush* previous = m_brush;
    if (brush != nullptr) {
        m_brush = brush;
        m_brushPixel = brush->PixelValue();
    }
    return previous;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    winsys::DrawRectangle(*m_surface, CRect(left, top, right, bottom), &m_penPixel, &m_brushPixel);
    return TRUE;
}

BOOL CDC::Rectangle(const CRect* rect) {
    if (rect == nullptr)
        return FALSE;
    winsys::DrawRectangle(*m_surface, *rect, &m_penPixel, &m_brushPixel);
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
    CPoint previous = m_position;
    m_position = CPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y) {
    winsys::DrawLine(*m_surface, m_position.x, m_position.y, x, y, m_penPixel);
    // The end point becomes the start of the next line, so successive calls draw a connected path.
    m_position = CPoint(x, y);
    return TRUE;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    COLORREF previous = m_textColor;
    m_textColor = color;
    return previous;
}

int CDC::SetBkMode(int mode) {
    int previous = m_bkMode;
    // An unknown mode is ignored, yet the caller still gets the current one back.
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_bkMode = mode;
    return previous;
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
    // Opaque text fills its cells with the background colour, which is white:
    // the program never sets another.
    constexpr winsys::Pixel kBackground = winsys::PixelFromColor(RGB(255, 255, 255));
    winsys::DrawText(*m_surface, *m_font, x, y, text.View(), winsys::PixelFromColor(m_textColor),
                     m_bkMode == OPAQUE, kBackground);
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    if (icon == nullptr)
        return FALSE;
    const int size = winsys::CurrentBackend().SystemMetric(SM_CXICON);
    // The metric is in logical pixels; the image is chosen by its device size, so a scaled surface
    // gets a suitably larger one.
    const winsys::Bitmap* image = icon->Best(int(winsys::DeviceOf(size, m_surface->scale)));
    // An icon with no decoded image has nothing to offer.
    if (image == nullptr)
        return FALSE;
    winsys::DrawBitmap(*m_surface, x, y, *image);
    return TRUE;
}

void CDC::DrawFocusRect(const CRect* rect) {
    if (rect != nullptr)
        winsys::DrawFocusRectangle(*m_surface, *rect);
}

CClientDC::CClientDC(CWnd* wnd) : CDC(wnd) {}

CClientDC::~CClientDC() {
    m_wnd->Present();
}

CPaintDC::CPaintDC(CWnd* wnd) : CDC(wnd) {
    wnd->ValidateClient();
}

CPaintDC::~CPaintDC() {
    m_wnd->Present();
}
