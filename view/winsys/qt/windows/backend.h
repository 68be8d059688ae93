// SPDX-License-Identifier: MIT
// The window-system layer's backend on Qt 6 Widgets. Each CWnd gets one
// QtNativeWindow (native_window.h); this class makes them and provides the
// services that are not a window's: modal loops, paint requests, the message
// box, timers, the default font and icon decoding.
#pragma once

#include <map>
#include <memory>

#include "view/winsys/backend.h"
#include "view/winsys/qt/present/picture_output_factory.h"
#include "view/winsys/qt/windows/native_window.h"
#include "view/winsys/qt/windows/timers.h"
#include "view/winsys/raster/surface.h"

class QStyle;

namespace winsys {

class QtBackend : public Backend {
public:
    // Needs a QApplication.
    QtBackend();
    ~QtBackend() override;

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
    const Font& DefaultFont(double scale) override;
    bool DecodeIconImage(const IconImage& image, Bitmap& out) override;
    bool IsKeyDown(UINT virtualKey) override;

    // The base units of the toolkit's default user-interface font.
    static DialogUnits DefaultDialogUnits();

private:
    QtTimers m_timers;
    std::map<double, Font> m_fonts; // by scale
    // How the windows show their pictures, handed to each window.
    PictureOutputFactory m_pictureOutputs;
    // Given to the button row of each message box; made with the first.
    std::unique_ptr<QStyle> m_boxButtonsStyle;
};

} // namespace winsys
