// SPDX-License-Identifier: MIT
// What the layer asks of a toolkit. The Qt backend implements it for the
// program; a headless backend implements it for tests. Nothing outside the
// backend's own folder sees the toolkit.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "view/winsys/accessible.h"
#include "view/winsys/resources.h"
#include "view/winsys/types.h"

class CWnd;
class CMenu;

namespace winsys {

struct Bitmap;
struct Font;
struct Surface;

// The toolkit's side of one window.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    virtual void Show() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual void Minimize() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // The client area in logical pixels.
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // Puts the window's client surface on screen before returning.
    virtual void Present() = 0;
    // The CWnd's icon of one size becomes `icon`. Told before the CWnd
    // keeps it, so that the window finds the icons it has shown so far in
    // the CWnd's (CWnd::GetIcon) and keeps none of its own.
    virtual void SetIcon(HICON icon, bool big) = 0;
    // The system menu changed: the backend shows it anew.
    virtual void SystemMenuChanged(const CMenu& menu) = 0;
    // The painted parts that the window describes to assistive technologies
    // changed, or the one with the keyboard focus did; the backend reads
    // them from the CWnd (CWnd::AccessibleParts, AccessibleFocus). A
    // backend without an accessibility service has nothing to tell.
    virtual void AccessiblePartsChanged() {}
    virtual void AccessibleFocusChanged() {}
};

// Window timers keyed by (window, id). Ticks arrive as WM_TIMER sent to the window.
class TimerService {
public:
    // Periods below this are raised to it, so that a period of 0 cannot keep
    // the loop busy with nothing but ticks.
    static constexpr UINT kMinimumPeriodMs = 10;

    virtual ~TimerService() = default;
    // Starts the timer, or restarts it with the new period when it runs.
    virtual void Start(CWnd& wnd, UINT_PTR id, UINT periodMs) = 0;
    // Returns false when no such timer ran.
    virtual bool Stop(CWnd& wnd, UINT_PTR id) = 0;
    virtual void StopAll(CWnd& wnd) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Creates the toolkit's window for `wnd` from its template, hidden. The
    // surface is the window's client picture; it outlives the native window.
    // Null when the window cannot be made.
    virtual std::unique_ptr<NativeWindow> CreateDialogWindow(CWnd& wnd, const DialogTemplate& tmpl,
                                                             Surface& surface,
                                                             NativeWindow* owner) = 0;
    // Runs a nested loop for a modal window until EndModal is called for it.
    virtual void RunModal(CWnd& wnd) = 0;
    virtual void EndModal(CWnd& wnd) = 0;
    // Asks for a WM_PAINT to reach `wnd` from the loop soon.
    virtual void RequestPaint(CWnd& wnd) = 0;

    // A modal message box owned by `owner` (may be null); returns the answer.
    virtual int MessageBox(NativeWindow* owner, std::u16string_view text,
                           std::u16string_view caption, UINT type) = 0;

    virtual TimerService& Timers() = 0;
    // The default font rendered for a window shown at `scale` device pixels
    // per logical pixel: its cell is round(scale * h) device pixels high, h
    // being the cell's height at scale 1. The font lives as long as the backend.
    virtual const Font& DefaultFont(double scale) = 0;
    const Font& DefaultFont() { return DefaultFont(1.0); }
    // Icon sizes in logical pixels: 32 for an icon, 16 for a small one, the
    // same at any scale; a context draws the image nearest the device size.
    virtual int SystemMetric(int index);
    // Whether a key was held when the message being handled was sent; never,
    // for a backend that sends no key messages.
    virtual bool IsKeyDown(UINT virtualKey);
    // Decodes one image of an icon resource into a bitmap of its size.
    virtual bool DecodeIconImage(const IconImage& image, Bitmap& out) = 0;
};

// The backend in use. The program's entry sets it; tests set their own.
Backend& CurrentBackend();
void SetBackend(Backend* backend);

} // namespace winsys
