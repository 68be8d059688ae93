// SPDX-License-Identifier: MIT
// A backend without a toolkit: windows are surfaces and flags, time is a
// manual clock, and modal loops run a script the test supplies. Tests and
// benchmarks drive the real dispatch through it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "view/winsys/backend.h"
#include "view/winsys/headless/manual_timers.h"
#include "view/winsys/menu.h"
#include "view/winsys/raster/surface.h"

namespace winsys {

class HeadlessWindow : public NativeWindow {
public:
    HeadlessWindow(CWnd& wnd, const DialogTemplate& tmpl, Surface& surface, NativeWindow* owner);
    ~HeadlessWindow() override;

    void Show() override { m_visible = true; }
    bool IsVisible() const override { return m_visible; }
    bool IsMinimized() const override { return m_minimized; }
    void Minimize() override { m_minimized = true; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    int ClientWidth() const override { return m_clientWidth; }
    int ClientHeight() const override { return m_clientHeight; }
    void Present() override { ++m_presents; }
    void SetIcon(HICON icon, bool big) override { m_icons[big ? 1 : 0] = icon; }
    void SystemMenuChanged(const CMenu& menu) override { m_menu = menu.Items(); }

    // For tests.
    CWnd& Target() const { return m_wnd; }
    const DialogTemplate& Template() const { return m_template; }
    NativeWindow* Owner() const { return m_owner; }
    bool IsEnabled() const { return m_enabled; }
    int Presents() const { return m_presents; }
    HICON Icon(bool big) const { return m_icons[big ? 1 : 0]; }
    const std::vector<CMenu::Item>& Menu() const { return m_menu; }
    void SetMinimized(bool minimized) { m_minimized = minimized; }
    // The client area in logical pixels; the surface is its device span at
    // the window's scale.
    void SetClientSize(int width, int height);
    // Shows the window at `scale` device pixels per logical pixel, as a
    // screen of that scale would: the surface is remade at its device size.
    void SetScale(double scale);
    double Scale() const { return m_surface.scale; }

private:
    CWnd& m_wnd;
    const DialogTemplate& m_template;
    Surface& m_surface;
    NativeWindow* m_owner;
    bool m_visible = false;
    bool m_minimized = false;
    bool m_enabled = true;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_presents = 0;
    HICON m_icons[2] = {nullptr, nullptr};
    std::vector<CMenu::Item> m_menu;
};

struct MessageBoxCall {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    NativeWindow* owner = nullptr;
};

class HeadlessBackend : public Backend {
public:
    // Each modal run takes the next script and calls it with the running
    // window; a run without a script, or whose script leaves the window
    // open, is cancelled, so a test can never hang.
    using ModalScript = std::function<void(CWnd&)>;

    HeadlessBackend();
    ~HeadlessBackend() override;

    std::unique_ptr<NativeWindow> CreateDialogWindow(CWnd& wnd, const DialogTemplate& tmpl,
                                                     Surface& surface,
                                                     NativeWindow* owner) override;
    void RunModal(CWnd& wnd) override;
    void EndModal(CWnd& wnd) override;
    void RequestPaint(CWnd& wnd) override;
    int MessageBox(NativeWindow* owner, std::u16string_view text, std::u16string_view caption,
                   UINT type) override;
    TimerService& Timers() override { return m_timers; }
    using Backend::DefaultFont;
    // The block font of MakeBlockFont(7, 13) at the scale.
    const Font& DefaultFont(double scale) override;
    bool DecodeIconImage(const IconImage& image, Bitmap& out) override;
    bool IsKeyDown(UINT virtualKey) override { return m_keysDown.contains(virtualKey); }

    // For tests.
    void SetKeyDown(UINT virtualKey, bool down);
    // The scale of the windows made from now on; 1 unless a test says.
    void SetWindowScale(double scale) { m_windowScale = scale; }
    double WindowScale() const { return m_windowScale; }
    ManualTimers& Clock() { return m_timers; }
    void QueueModal(ModalScript script) { m_scripts.push_back(std::move(script)); }
    // Called while each message box is open, before it is answered with IDOK.
    std::function<void(const MessageBoxCall&)> onMessageBox;
    // Fails the next window creation, as a missing window class would.
    void FailNextCreate() { m_failNextCreate = true; }
    // Sends the WM_PAINT messages that were asked for.
    void PumpPaints();
    const std::vector<MessageBoxCall>& MessageBoxes() const { return m_boxes; }
    const std::vector<HeadlessWindow*>& Windows() const { return m_windows; }
    HeadlessWindow* WindowOf(const CWnd& wnd) const;
    int ModalDepth() const { return m_depth; }
    void Forget(HeadlessWindow* window);

private:
    ManualTimers m_timers;
    std::map<double, Font> m_fonts;
    double m_windowScale = 1.0;
    std::deque<ModalScript> m_scripts;
    std::vector<MessageBoxCall> m_boxes;
    std::vector<HeadlessWindow*> m_windows;
    std::vector<CWnd*> m_paintRequests;
    std::set<UINT> m_keysDown;
    bool m_failNextCreate = false;
    int m_depth = 0;
};

// Builds a plain fixed-cell font for tests: every glyph a filled block of
// `cellWidth - 1` by `height - 2` pixels one row below the cell's top,
// advancing by `cellWidth`; at a scale, each of these the device span of its
// logical pixels.
Font MakeBlockFont(int cellWidth, int height, double scale = 1.0);

} // namespace winsys
