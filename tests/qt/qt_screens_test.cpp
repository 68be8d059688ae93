// SPDX-License-Identifier: MIT
// A window moved between two screens of different scales, on the offscreen
// platform given two screens (two-screens.json) that the toolkit scales by 1
// and 2, as it does X11's: the window keeps its
// logical size, its surface is made again at the new scale and shown device
// pixel for device pixel, presses and the extents told to screen readers go
// by the new scale; and where the picture's output cannot follow the new
// size, the toolkit paints the picture from then on.
#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/qt/qt_support.h"
#include "view/winsys/qt/present/picture_output.h"
#include "view/winsys/qt/present/toolkit_painting.h"
#include "view/winsys/qt/windows/native_window.h"
#include "view/winsys/raster/device_scale.h"
#include "view/winsys/raster/surface.h"
#include "view/winsys/trace.h"

namespace qttest {
namespace {

using QtScreensTest = QtFixture;

// Before the toolkit starts, at the first test.
[[maybe_unused]] const bool g_scales = qputenv("QT_SCREEN_SCALE_FACTORS", "LEFT=1;RIGHT=2");

// The square of the plus-x button, in client pixels: x 35 to 55, its right
// and bottom edges its own.
constexpr int kLeft = 35, kTop = 10, kRight = 55, kBottom = 30;

QScreen* ScreenNamed(const char* name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    return nullptr;
}

// Moves the window 100 pixels in from the screen's corner and lets the
// toolkit and the window follow.
void MoveTo(TestDlg& d, QScreen& screen) {
    d.Window().Widget()->move(screen.geometry().topLeft() + QPoint(100, 100));
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

int D(int logical, double s) {
    return int(winsys::DeviceOf(logical, s));
}

// The client pixel a click on the window's device pixel gives the dialog.
CPoint Pressed(TestDlg& d, QPoint device, int& timestamp) {
    const auto downs = ClickDevicePixel(d, device, timestamp);
    return downs.size() == 1 ? PointFromLParam(downs[0].lParam) : CPoint(-1, -1);
}

TEST_F(QtScreensTest, TheSurfacePressesAndExtentsFollowEachMove) {
    ASSERT_NE(ScreenNamed("LEFT"), nullptr);
    ASSERT_NE(ScreenNamed("RIGHT"), nullptr);
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        struct Move {
            const char* screen;
            double scale;
        };
        // Both ways, and back again to where it started.
        const Move moves[] = {{"LEFT", 1}, {"RIGHT", 2}, {"LEFT", 1}, {"RIGHT", 2}};
        winsys::QtClientWidget* client = d.Window().Client();
        const QSize logical = d.Window().Widget()->size();
        int timestamp = 0;
        for (const Move& move : moves) {
            SCOPED_TRACE(move.screen);
            MoveTo(d, *ScreenNamed(move.screen));
            ASSERT_EQ(d.Window().Widget()->screen(), ScreenNamed(move.screen));
            ASSERT_EQ(client->devicePixelRatioF(), move.scale);
            EXPECT_EQ(d.Window().Widget()->size(), logical);
            EXPECT_EQ(client->size(), QSize(600, 400));
            const winsys::Surface& surface = d.ClientSurface();
            EXPECT_EQ(surface.scale, move.scale);
            ASSERT_EQ(QSize(surface.width, surface.height),
                      QSize(D(600, move.scale), D(400, move.scale)));

            const std::optional<ShownPattern> shown = ShowPattern(d);
            ASSERT_TRUE(shown.has_value()) << "the picture's corner is nowhere on the window";
            EXPECT_EQ(shown->origin, client->PictureOrigin());
            EXPECT_EQ(shown->clientDevice,
                      QRect(shown->origin, QSize(surface.width, surface.height)));
            EXPECT_EQ(Misplaced(*shown, surface.width, surface.height), 0);

            // The device pixels on each side of the square's left and right
            // edges, at its middle row: the logical pixel of each by the
            // window's scale now.
            const int row = (D(kTop, move.scale) + D(kBottom, move.scale)) / 2;
            for (int column : {D(kLeft, move.scale) - 1, D(kLeft, move.scale),
                               D(kRight + 1, move.scale) - 1, D(kRight + 1, move.scale)}) {
                const CPoint got = Pressed(d, shown->origin + QPoint(column, row), timestamp);
                EXPECT_EQ(got.x, winsys::LogicalOf(column, move.scale)) << "column " << column;
                EXPECT_EQ(got.y, winsys::LogicalOf(row, move.scale)) << "column " << column;
            }
            // At a whole scale, the square's logical pixels exactly.
            EXPECT_EQ(client->ToScreen(CRect(kLeft, kTop, kRight, kBottom)),
                      QRect(client->mapToGlobal(QPoint(kLeft, kTop)),
                            QSize(kRight - kLeft, kBottom - kTop)));
        }
        d.EndDialog(IDOK);
    });
}

// An output that cannot show the surface once it has a new size, as a
// presenter whose segment of that size could not be made.
class OutputThatCannotFollow final : public winsys::PictureOutput {
public:
    void Present() override {}
    void Expose() override {}
    bool NeedsOwnWindow() const override { return false; }
    bool Follows(std::string& whyNot) const override {
        whyNot = "no room for the new size";
        return false;
    }
};

TEST_F(QtScreensTest, WhereTheOutputCannotFollowTheToolkitPaintsFromTheMoveOn) {
    std::vector<std::string> lines;
    winsys::SetTraceSink([&lines](std::string_view line) { lines.emplace_back(line); });
    TestDlg dlg(kMainId);
    RunModal(dlg, [&lines](TestDlg& d) {
        MoveTo(d, *ScreenNamed("LEFT"));
        winsys::QtClientWidget* client = d.Window().Client();
        client->SetOutput(std::make_unique<OutputThatCannotFollow>());
        lines.clear();
        MoveTo(d, *ScreenNamed("RIGHT"));
        ASSERT_EQ(client->devicePixelRatioF(), 2.0);
        EXPECT_NE(dynamic_cast<const winsys::ToolkitPainting*>(client->Output()), nullptr);
#if defined(VELMORA_DEBUG)
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(
            lines[0].find("the toolkit paints the window's picture: no room for the new size"),
            std::string::npos)
            << lines[0];
#endif
        // Painted by the toolkit, the picture is whole at the new scale.
        const winsys::Surface& surface = d.ClientSurface();
        const std::optional<ShownPattern> shown = ShowPattern(d);
        ASSERT_TRUE(shown.has_value()) << "the picture's corner is nowhere on the window";
        EXPECT_EQ(shown->origin, client->PictureOrigin());
        EXPECT_EQ(Misplaced(*shown, surface.width, surface.height), 0);
        // The toolkit's painting follows the moves after it by itself.
        lines.clear();
        MoveTo(d, *ScreenNamed("LEFT"));
        EXPECT_NE(dynamic_cast<const winsys::ToolkitPainting*>(client->Output()), nullptr);
        EXPECT_TRUE(lines.empty());
        d.EndDialog(IDOK);
    });
    winsys::SetTraceSink({});
}

} // namespace
} // namespace qttest
