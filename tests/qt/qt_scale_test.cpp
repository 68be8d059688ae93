// SPDX-License-Identifier: MIT
// The client surface on a scaled screen: drawn at the screen's scale, each
// surface pixel is one device pixel of the window, and a press on a device
// pixel reaches the dialog as the logical pixel whose device span holds it;
// fonts and icons are made for the device size. Built once per scale factor.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <optional>
#include <span>

#include "res/icon_images.h"
#include "res/resource.h"
#include "res/resources.h"
#include "tests/qt/qt_support.h"
#include "view/winsys/raster/device_scale.h"
#include "view/winsys/raster/surface.h"

namespace qttest {
namespace {

using VELMORA_TEST_SUITE = QtFixture;

// The square of the plus-x button, in client pixels: x 35 to 54, y 10 to 29.
constexpr int kLeft = 35, kTop = 10, kRight = 55, kBottom = 30;

int D(int logical, double s) {
    return int(winsys::DeviceOf(logical, s));
}

TEST_F(VELMORA_TEST_SUITE, PictureFillsTheClientAreaDevicePixelForDevicePixel) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        winsys::QtClientWidget* client = d.Window().Client();
        const qreal dpr = client->devicePixelRatioF();
        ASSERT_EQ(dpr, double(VELMORA_TEST_SCALE));
        EXPECT_EQ(client->Scale(), dpr);
        // Laid out in logical pixels, whatever the screen; drawn in device pixels.
        EXPECT_EQ(client->size(), QSize(600, 400));
        const winsys::Surface& surface = d.ClientSurface();
        EXPECT_EQ(surface.scale, dpr);
        ASSERT_EQ(QSize(surface.width, surface.height), QSize(D(600, dpr), D(400, dpr)));

        const std::optional<ShownPattern> shown = ShowPattern(d);
        ASSERT_TRUE(shown.has_value()) << "the picture's corner is nowhere on the window";
        // The picture is the client widget's device area, exactly: no margin.
        EXPECT_EQ(shown->origin, client->PictureOrigin());
        EXPECT_EQ(shown->clientDevice, QRect(shown->origin, QSize(surface.width, surface.height)));
        EXPECT_EQ(Misplaced(*shown, surface.width, surface.height), 0);
        d.EndDialog(IDOK);
    });
}

TEST_F(VELMORA_TEST_SUITE, EveryDevicePixelAtAButtonsEdgesPressesTheLogicalPixelShownThere) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        QCoreApplication::processEvents();
        const std::optional<ShownPattern> shown = ShowPattern(d);
        ASSERT_TRUE(shown.has_value()) << "the picture's corner is nowhere on the window";
        const double s = d.ClientSurface().scale;

        // The device pixels on each side of every edge of the square by the
        // rule, the square's own inclusive right and bottom ones among them,
        // along the whole edge.
        std::vector<QPoint> devices;
        for (int column : {D(kLeft, s) - 1, D(kLeft, s), D(kRight, s) - 1, D(kRight, s)})
            for (int y = D(kTop - 1, s); y < D(kBottom + 1, s); ++y)
                devices.push_back(shown->origin + QPoint(column, y));
        for (int row : {D(kTop, s) - 1, D(kTop, s), D(kBottom, s) - 1, D(kBottom, s)})
            for (int x = D(kLeft - 1, s); x < D(kRight + 1, s); ++x)
                devices.push_back(shown->origin + QPoint(x, row));

        int timestamp = 0;
        for (QPoint device : devices) {
            const QPoint inPicture = device - shown->origin;
            const QPoint want(int(winsys::LogicalOf(inPicture.x(), s)),
                              int(winsys::LogicalOf(inPicture.y(), s)));
            const auto downs = ClickDevicePixel(d, device, timestamp);
            ASSERT_EQ(downs.size(), 1u) << "device (" << device.x() << ", " << device.y() << ")";
            const CPoint got = PointFromLParam(downs[0].lParam);
            ASSERT_TRUE(got.x == want.x() && got.y == want.y())
                << "device (" << device.x() << ", " << device.y() << ") gave (" << got.x << ", "
                << got.y << "), not (" << want.x() << ", " << want.y() << ")";
            // The device pixel pressed is the one shown there.
            ASSERT_EQ(shown->window.pixel(device), PatternColour(inPicture.x(), inPicture.y()))
                << "device (" << device.x() << ", " << device.y() << ")";
        }
        d.EndDialog(IDOK);
    });
}

// The font the dialog draws with at the window's scale has the cell of the
// rule: round(s h) device pixels for a cell of h at scale 1.
TEST_F(VELMORA_TEST_SUITE, DefaultFontAtTheScaleHasTheScaledCell) {
    const int h1 = backend.DefaultFont(1.0).height;
    ASSERT_GT(h1, 0);
    for (double s : {1.5, 2.0, double(VELMORA_TEST_SCALE)})
        EXPECT_EQ(backend.DefaultFont(s).height, D(h1, s)) << "scale " << s;
}

// The About box's icon shows the program's image made for the device size,
// pixel for pixel: 40 pixels at scale 1.25, 48 at 1.5, 64 at 2.
TEST_F(VELMORA_TEST_SUITE, AboutBoxIconIsTheImageOfTheDeviceSize) {
    const winsys::ResourcesInUse program(res::ProgramResources());
    TestDlg dlg(IDD_ABOUTBOX);
    qreal dpr = 0;
    QImage shown;
    RunModal(dlg, [&](TestDlg& d) {
        for (QLabel* label : d.Window().Client()->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) {
                dpr = label->devicePixelRatioF();
                shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
            }
        d.EndDialog(IDOK);
    });
    ASSERT_EQ(dpr, double(VELMORA_TEST_SCALE));
    const int size = int(std::lround(32 * dpr));
    const std::span<const unsigned char> file = res::IconPng(size);
    ASSERT_FALSE(file.empty()) << "the program has no icon image of " << size << " pixels";
    QImage png;
    ASSERT_TRUE(png.loadFromData(file.data(), int(file.size()), "PNG")) << size;
    ASSERT_EQ(shown.size(), QSize(size, size));

    // The image as the label draws it: over the label's background.
    QImage want(size, size, QImage::Format_RGB32);
    want.fill(shown.pixel(0, 0));
    {
        QPainter painter(&want);
        painter.drawImage(0, 0, png);
    }
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (shown.pixel(x, y) != want.pixel(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "device pixel " << x << "," << y << " is " << std::hex
                              << shown.pixel(x, y) << ", the image's " << want.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace qttest
