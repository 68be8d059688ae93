// SPDX-License-Identifier: MIT
// What the Qt backend's tests share: a small resource table of their own and
// a dialog that records the messages it receives. The toolkit itself is
// started by qt_application.cpp, which every Qt test links.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

#include "tests/qt/dialog_run.h"
#include "view/winsys/dialog.h"
#include "view/winsys/qt/windows/backend.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/qt/windows/top_level_widget.h"
#include "view/winsys/raster/surface_pixels.h"
#include "view/winsys/resources.h"

class QObject;
class QTimer;

namespace qttest {

// A main-like window: exact client size, system menu, application window.
inline constexpr UINT kMainId = 10;
// An About-like box laid out in dialog units, with an icon, a text and a default button.
inline constexpr UINT kBoxId = 11;
inline constexpr UINT kMissingId = 12;
inline constexpr UINT kIconId = 20;
// The box's text: an ampersand that must show as itself.
inline constexpr const char16_t* kBoxText = u"Test & Co, Version 1.0";

const winsys::ResourceTable& TestResources();

struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class TestDlg : public CDialogEx {
public:
    explicit TestDlg(UINT templateId, CWnd* parent = nullptr) : CDialogEx(templateId, parent) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    // The messages of one kind received so far, in order.
    std::vector<Message> Received(UINT message) const;
    winsys::QtNativeWindow& Window() const;

    // Runs inside WM_INITDIALOG, after the base class's initialisation.
    std::function<void(TestDlg&)> onInit;
    // Runs for each message once it is recorded, before it is handled.
    std::function<void(TestDlg&, const Message&)> onMessage;
    std::vector<Message> messages;
};

// A surface pixel's colour in the pattern ShowPattern draws: neighbours
// differ, and the corner's colour is found nowhere else on screen.
winsys::Pixel PatternColour(int x, int y);

struct ShownPattern {
    QImage window;      // the whole window, as its device pixels show it
    QPoint origin;      // the device pixel where the picture starts
    QRect clientDevice; // the device pixels the toolkit gives the client widget
};

// Fills the dialog's surface with the pattern, one colour per device pixel,
// presents it and finds it on the window; nothing where its corner is not.
std::optional<ShownPattern> ShowPattern(TestDlg& d);
// How many of the surface's width x height pixels are not at the device
// pixel of the window they are drawn for; the first few each fail the test.
int Misplaced(const ShownPattern& shown, int width, int height);

// Clicks the left button on the device pixel of the dialog's window, as the
// platform reports it, apart in time from the click before; returns the
// WM_LBUTTONDOWN messages the dialog received for it.
std::vector<Message> ClickDevicePixel(TestDlg& d, QPoint device, int& timestamp);

class QtFixture : public testing::Test {
protected:
    QtFixture();
    ~QtFixture() override;

    // Runs the dialog modally; `script` runs from inside its modal loop, at
    // the loop's first turn. Returns the end code.
    static std::intptr_t RunModal(TestDlg& dlg, std::function<void(TestDlg&)> script);
    // Runs `step` at the running loop's next turn.
    static void Later(std::function<void()> step);
    // The same, unless `context` is gone by then.
    static void Later(QObject* context, std::function<void()> step);

private:
    winsys::ResourcesInUse m_resources;
    BackendInUse m_inUse;

protected:
    winsys::QtBackend& backend = m_inUse.backend;
};

} // namespace qttest
