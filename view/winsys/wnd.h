// SPDX-License-Identifier: MIT
// CWnd: a window with a persistent client surface, its message dispatch and
// the services a window offers its handlers.
#pragma once

#include <memory>
#include <vector>

#include "view/winsys/accessible.h"
#include "view/winsys/backend.h"
#include "view/winsys/menu.h"
#include "view/winsys/object.h"
#include "view/winsys/raster/surface.h"
#include "view/winsys/types.h"

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Dispatch. SendMessage delivers at once: the window's tables first, then
    // the default handling.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What the system does with a message that no table handled.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The base class's handlers. Each passes its arguments on, unchanged, to
    // the default handling of its message.
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnSysCommand(UINT id, LPARAM lParam);
    HCURSOR OnQueryDragIcon();

    // Services.
    BOOL IsIconic() const;
    void GetClientRect(CRect* rect) const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void (*callback)() = nullptr);
    BOOL KillTimer(UINT_PTR id);
    // The system menu for changing; null when the window has none. The
    // argument asks for a reset to the default menu.
    CMenu* GetSystemMenu(BOOL revert);
    // The window's icons, which go with it: a window made anew has none, and
    // without a window there is none to set.
    HICON SetIcon(HICON icon, BOOL big);
    // The icon set for that size, which the native window shows.
    HICON GetIcon(BOOL big) const;
    int MessageBox(const char16_t* text, const char16_t* caption = nullptr, UINT type = MB_OK);
    void EnableWindow(BOOL enable);
    // Marks the whole client area for repainting; a WM_PAINT follows from the loop.
    void Invalidate();
    // Sends WM_PAINT now if the client area needs painting.
    void UpdateWindow();
    BOOL DestroyWindow();
    bool HasWindow() const { return m_native != nullptr; }

    // The parts of the client area that assistive technologies see, in
    // their reading order, and the one among them with the keyboard focus
    // (-1 for none). The window paints them; this only says what they are.
    void SetAccessibleParts(std::vector<winsys::AccessiblePart> parts);
    const std::vector<winsys::AccessiblePart>& AccessibleParts() const { return m_accessibleParts; }
    void SetAccessibleFocus(int part);
    int AccessibleFocus() const { return m_accessibleFocus; }

    // For drawing contexts and the backend. A context takes the surface as it
    // begins to draw, so this is where drawing waits until the display has
    // done reading the previous picture.
    winsys::Surface& ClientSurface() {
        m_surface.pixels.AwaitReaders();
        return m_surface;
    }
    winsys::NativeWindow* Native() const { return m_native.get(); }
    bool NeedsPaint() const { return m_needsPaint; }
    // Begins a paint operation: the update region becomes valid.
    void ValidateClient() { m_needsPaint = false; }
    void Present();
    // The system menu changed.
    void SystemMenuChanged();

    const winsys::MessageMap* GetMessageMap() const override { return &messageMap; }
    static const winsys::MessageMap messageMap;

protected:
    // Makes the toolkit window from a template; false when it cannot be made.
    bool CreateFromTemplate(const winsys::DialogTemplate& tmpl, CWnd* owner);

private:
    std::unique_ptr<winsys::NativeWindow> m_native;
    winsys::Surface m_surface;
    std::unique_ptr<CMenu> m_systemMenu;
    bool m_hasSystemMenu = false;
    bool m_needsPaint = false;
    // Held here only: the native window reads them.
    HICON m_icons[2] = {nullptr, nullptr};
    std::vector<winsys::AccessiblePart> m_accessibleParts;
    int m_accessibleFocus = -1;
};

// The high bit is set when the key was held as the message being handled was
// sent.
SHORT GetKeyState(int virtualKey);
