// SPDX-License-Identifier: MIT
#include "view/winsys/wnd.h"

#include <limits>
#include <utility>

#include "view/winsys/app.h"
#include "view/winsys/cstring.h"

// Carries messages through handler tables to default handling, and ties the window to a native one
// that may be absent. SendMessage calls WindowProc directly, which tries the window's table, for
// commands also the application's, then DefWindowProc. CreateFromTemplate fills m_native and
// DestroyWindow empties it; without it, services such as timers and icons do nothing and return
// zero or null. Invalidate raises m_needsPaint, and the default WM_PAINT handling lowers it.
const winsys::MessageMap CWnd::messageMap{&CCmdTarget::messageMap};

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Members are destroyed in reverse order, which would leave m_native until after the surface
    // it was created with. Ending it here keeps the surface alive during teardown.
    DestroyWindow();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (DispatchMessage(message, wParam, lParam, result))
        return result;
    // A command the window does not handle goes on to the application.
    if (message == WM_COMMAND && AfxGetApp() != nullptr &&
        AfxGetApp()->DispatchMessage(message, wParam, lParam, result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_PAINT:
        // The default paint operation draws nothing; it only ends the
        // pending paint request.
        ValidateClient();
        return 0;
    case WM_SYSCOMMAND:
        // Clears the low four bits first, so 0xF063 still matches SC_CLOSE (0xF060).
        switch (UINT(wParam) & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a message instead of calling DestroyWindow, so a WM_CLOSE handler in the
            // window's table gets to decide first.
            SendMessage(WM_CLOSE);
            break;
        case SC_MINIMIZE:
            if (m_native != nullptr)
                m_native->Minimize();
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    default:
        return 0;
    }
}

// Like the handlers below, this calls DefWindowProc and not SendMessage, which would search the
// tables again and could return to the handler that called it.
void CWnd::OnPaint() {
    DefWindowProc(WM_PAINT, 0, 0);
}
void CWnd::OnTimer(UINT_PTR id) {
    DefWindowProc(WM_TIMER, WPARAM(id), 0);
}
void CWnd::OnLButtonDown(UINT flags, CPoint point) {
    DefWindowProc(WM_LBUTTONDOWN, flags, MakePointLParam(point.x, point.y));
}
void CWnd::OnLButtonUp(UINT flags, CPoint point) {
    DefWindowProc(WM_LBUTTONUP, flags, MakePointLParam(point.x, point.y));
}
void CWnd::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // A repeat count of 1 with KF_REPEAT (0x4000) packs to 0x40000001.
    DefWindowProc(WM_KEYDOWN, key, MakeKeyLParam(repeatCount, flags));
}
void CWnd::OnKeyUp(UINT key, UINT repeatCount, UINT flags) {
    DefWindowProc(WM_KEYUP, key, MakeKeyLParam(repeatCount, flags));
}
void CWnd::OnSetFocus(CWnd* oldWnd) {
    DefWindowProc(WM_SETFOCUS, reinterpret_cast<WPARAM>(oldWnd), 0);
}
void CWnd::OnKillFocus(CWnd* newWnd) {
    DefWindowProc(WM_KILLFOCUS, reinterpret_cast<WPARAM>(newWnd), 0);
}
void CWnd::OnSysCommand(UINT id, LPARAM lParam) {
    DefWindowProc(WM_SYSCOMMAND, id, lParam);
}
HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(DefWindowProc(WM_QUERYDRAGICON, 0, 0));
}

BOOL CWnd::IsIconic() const {
    return m_native != nullptr && m_native->IsMinimized();
}

void CWnd::GetClientRect(CRect* rect) const {
    if (rect == nullptr)
        return;
    *rect = m_native != nullptr ? CRect(0, 0, m_native->ClientWidth(), m_native->ClientHeight())
                                : CRect();
}

// Returns the caller's id, which KillTimer needs to stop the timer again, or 0 without a window.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void (*)()) {
    if (m_native == nullptr)
        return 0;
    winsys::CurrentBackend().Timers().Start(*this, id, elapseMs);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    if (m_native == nullptr)
        return FALSE;
    return winsys::CurrentBackend().Timers().Stop(*this, id) ? TRUE : FALSE;
}

// The menu is built on first use and then kept. A revert replaces the CMenu object, so pointers
// from earlier calls become invalid.
CMenu* CWnd::GetSystemMenu(BOOL revert) {
    if (!m_hasSystemMenu)
        return nullptr;
    if (revert || m_systemMenu == nullptr) {
        m_systemMenu = std::make_unique<CMenu>(this);
        m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
    }
    return m_systemMenu.get();
}

void CWnd::SystemMenuChanged() {
    if (m_native != nullptr && m_systemMenu != nullptr)
        m_native->SystemMenuChanged(*m_systemMenu);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    if (m_native == nullptr)
        return nullptr;
    // The native window reads the icons it had from here as it takes the new one.
    m_native->SetIcon(icon, big != FALSE);
    return std::exchange(m_icons[big ? ICON_BIG : ICON_SMALL], icon);
}

HICON CWnd::GetIcon(BOOL big) const {
    return m_icons[big ? ICON_BIG : ICON_SMALL];
}

int CWnd::MessageBox(const char16_t* text, const char16_t* caption, UINT type) {
    // Only a null caption falls back to the application's name; an empty one stays empty.
    std::u16string_view title = caption != nullptr ? std::u16string_view(caption) : u"";
    if (caption == nullptr && AfxGetApp() != nullptr && AfxGetApp()->m_pszAppName != nullptr)
        title = AfxGetApp()->m_pszAppName;
    return winsys::CurrentBackend().MessageBox(m_native.get(), text != nullptr ? text : u"", title,
                                               type);
}

void CWnd::EnableWindow(BOOL enable) {
    if (m_native != nullptr)
        m_native->SetEnabled(enable != FALSE);
}

void CWnd::Invalidate() {
    if (m_native == nullptr)
        return;
    // Repeated calls before the next paint make a single request, since later ones find the flag
    // already set.
    bool wasPending = m_needsPaint;
    m_needsPaint = true;
    if (!wasPending)
        winsys::CurrentBackend().RequestPaint(*this);
}

void CWnd::UpdateWindow() {
    if (m_native != nullptr && m_needsPaint)
        SendMessage(WM_PAINT);
}

void CWnd::SetAccessibleParts(std::vector<winsys::AccessiblePart> parts) {
    m_accessibleParts = std::move(parts);
    // If focus was on part 2 and only two parts remain, 2 >= 2 resets it to -1. An index still in
    // range is kept, even if it now means another part.
    if (m_accessibleFocus >= int(m_accessibleParts.size()))
        m_accessibleFocus = -1;
    if (m_native != nullptr)
        m_native->AccessiblePartsChanged();
}

void CWnd::SetAccessibleFocus(int part) {
    if (part < 0 || part >= int(m_accessibleParts.size()))
        part = -1;
    // Compared after out-of-range values have become -1, so a second invalid index causes no
    // further notification.
    if (part == m_accessibleFocus)
        return;
    m_accessibleFocus = part;
    if (m_native != nullptr)
        m_native->AccessibleFocusChanged();
}

SHORT GetKeyState(int virtualKey) {
    // The minimum of a 16-bit SHORT has just the high bit set (0x8000), so a held key also tests
    // as negative.
    return winsys::CurrentBackend().IsKeyDown(UINT(virtualKey)) ? std::numeric_limits<SHORT>::min()
                                                                : SHORT(0);
}

void CWnd::Present() {
    if (m_native != nullptr)
        m_native->Present();
}

bool CWnd::CreateFromTemplate(const winsys::DialogTemplate& tmpl, CWnd* owner) {
    // Ends an earlier window first, so its timers and icons do not carry over to the new one.
    DestroyWindow();
    m_hasSystemMenu = (tmpl.style & WS_SYSMENU) != 0;
    m_systemMenu.reset();
    // m_native stays null until this call returns, so anything the backend asks of this object
    // meanwhile finds no window.
    m_native = winsys::CurrentBackend().CreateDialogWindow(
        *this, tmpl, m_surface, owner != nullptr ? owner->Native() : nullptr);
    if (m_native == nullptr)
        return false;
    if (m_hasSystemMenu)
        GetSystemMenu(FALSE);
    SystemMenuChanged();
    // Parts set while there was no window could not be announced then, and they survive
    // DestroyWindow, so the new native window is told now.
    if (!m_accessibleParts.empty()) {
        m_native->AccessiblePartsChanged();
        m_native->AccessibleFocusChanged();
    }
    // Makes the first UpdateWindow send WM_PAINT even if nobody called Invalidate.
    m_needsPaint = true;
    return true;
}

// A second call, even one made during the teardown below, finds m_native empty and returns FALSE.
// The surface, system menu and accessible parts are left in place.
BOOL CWnd::DestroyWindow() {
    if (m_native == nullptr)
        return FALSE;
    // The CWnd has no window any more before the toolkit's side is torn
    // down, so nothing that the teardown sets off finds it as a window.
    std::unique_ptr<winsys::NativeWindow> native = std::move(m_native);
    m_needsPaint = false;
    m_icons[ICON_BIG] = m_icons[ICON_SMALL] = nullptr;
    // Timers die with their window.
    winsys::CurrentBackend().Timers().StopAll(*this);
    native.reset();
    return TRUE;
}
