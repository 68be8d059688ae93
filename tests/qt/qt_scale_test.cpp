// The client surface on a scaled screen: each surface pixel becomes a block of
// whole device pixels of the window, and a press on a device pixel reaches the
// dialog as the surface pixel shown there; icons are drawn from the image made
// for the device size. Built once per scale factor.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <optional>
#include <span>

#include "res/icon_images.h"
#include "res/resource.h"
#include "res/resources.h"
#include "tests/qt/qt_support.h"
#include "view/winsys/surface.h"

namespace qttest {
namespace {

using VELMORA_TEST_SUITE = QtFixture;

// Neighbours differ, and the corner's colour is found nowhere else on screen.
winsys::Pixel ColourOf(int x, int y) {
    return 0xFF008000u | winsys::Pixel((x * 37 + y * 11) & 0xFF) << 16 |
           winsys::Pixel((x + y) & 1 ? 0xFF : 0x00);
}

// The square of the plus-x button: x 35 to 54, y 10 to 29.
constexpr int kLeft = 35, kTop = 10, kRight = 55, kBottom = 30;

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

struct Shown {
    QImage window;      // the whole window, as its device pixels show it
    QPoint origin;      // the device pixel where the picture starts
    int scale = 0;      // device pixels per surface pixel
    QRect clientDevice; // the client widget's whole device pixels
};

// Fills the surface with its pattern, presents it and finds it on the window.
std::optional<Shown> ShowPattern(TestDlg& d) {
    winsys::QtClientWidget* client = d.Window().Client();
    winsys::Surface& surface = d.ClientSurface();
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            surface.pixels[std::size_t(y) * std::size_t(surface.width) + std::size_t(x)] =
                ColourOf(x, y);
    d.Present();

    Shown shown;
    shown.scale = client->Scale();
    shown.window = d.Window().Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = client->devicePixelRatioF();
    const QPointF corner = QPointF(client->mapTo(client->window(), QPoint(0, 0))) * dpr;
    shown.clientDevice = QRect(QPoint(int(std::ceil(corner.x())), int(std::ceil(corner.y()))),
                               QPoint(int(std::floor(corner.x() + 600 * dpr)) - 1,
                                      int(std::floor(corner.y() + 400 * dpr)) - 1));
    for (int y = 0; y < shown.window.height(); ++y)
        for (int x = 0; x < shown.window.width(); ++x)
            if (shown.window.pixel(x, y) == ColourOf(0, 0)) {
                shown.origin = QPoint(x, y);
                return shown;
            }
    return std::nullopt;
}

TEST_F(VELMORA_TEST_SUITE, PictureIsCrispAndCentred) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        winsys::QtClientWidget* client = d.Window().Client();
        const qreal dpr = client->devicePixelRatioF();
        ASSERT_EQ(dpr, std::stod(VELMORA_TEST_SCALE_FACTOR));
        EXPECT_EQ(client->Scale(), int(std::floor(dpr)));
        // Laid out in logical pixels, whatever the screen.
        EXPECT_EQ(client->size(), QSize(600, 400));
        EXPECT_EQ(d.ClientSurface().width, 600);

        const std::optional<Shown> shown = ShowPattern(d);
        ASSERT_TRUE(shown.has_value()) << "the picture's corner is nowhere on the window";
        const int s = shown->scale;
        const QRect picture(shown->origin, QSize(600 * s, 400 * s));
        EXPECT_TRUE(shown->clientDevice.contains(picture));
        // Centred, to the device pixel.
        const QRect& c = shown->clientDevice;
        EXPECT_LE(std::abs((picture.left() - c.left()) - (c.right() - picture.right())), 1);
        EXPECT_LE(std::abs((picture.top() - c.top()) - (c.bottom() - picture.bottom())), 1);

        // Surface pixels at the corners and inside, each a whole block of its colour.
        for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(300, 200),
                         QPoint(301, 201), QPoint(598, 399), QPoint(599, 399)})
            for (int j = 0; j < s; ++j)
                for (int i = 0; i < s; ++i) {
                    const QPoint device = shown->origin + p * s + QPoint(i, j);
                    ASSERT_EQ(shown->window.pixel(device), ColourOf(p.x(), p.y()))
                        << "surface (" << p.x() << ", " << p.y() << ") device (" << device.x()
                        << ", " << device.y() << ")";
                }
        d.EndDialog(IDOK);
    });
}

TEST_F(VELMORA_TEST_SUITE, EveryDevicePixelAtAButtonsEdgesMapsToItsOwnPixel) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        QCoreApplication::processEvents();
        const std::optional<Shown> shown = ShowPattern(d);
        ASSERT_TRUE(shown.has_value()) << "the picture's corner is nowhere on the window";
        const int s = shown->scale;
        QWindow* window = d.Window().Widget()->windowHandle();
        const qreal factor = window->devicePixelRatio();

        // The device pixels of the two surface pixels on each side of every
        // edge of the square, along the whole edge.
        std::vector<QPoint> devices;
        for (int column : {kLeft - 1, kLeft, kRight - 1, kRight})
            for (int y = (kTop - 1) * s; y < (kBottom + 1) * s; ++y)
                for (int i = 0; i < s; ++i)
                    devices.push_back(shown->origin + QPoint(column * s + i, y));
        for (int row : {kTop - 1, kTop, kBottom - 1, kBottom})
            for (int x = (kLeft - 1) * s; x < (kRight + 1) * s; ++x)
                for (int j = 0; j < s; ++j)
                    devices.push_back(shown->origin + QPoint(x, row * s + j));

        int timestamp = 0;
        for (QPoint device : devices) {
            const QPoint want(FloorDiv(device.x() - shown->origin.x(), s),
                              FloorDiv(device.y() - shown->origin.y(), s));
            // The platform reports whole device pixels; the toolkit divides
            // them by the scale.
            const QPointF local = QPointF(device) / factor;
            const QPointF global = local + QPointF(window->position());
            d.messages.clear();
            qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
            qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                QEvent::MouseButtonRelease, Qt::NoModifier, timestamp);
            // Apart in time, so that no two clicks make a double-click.
            timestamp += 10000;
            const auto downs = d.Received(WM_LBUTTONDOWN);
            ASSERT_EQ(downs.size(), 1u) << "device (" << device.x() << ", " << device.y() << ")";
            const CPoint got = PointFromLParam(downs[0].lParam);
            ASSERT_TRUE(got.x == want.x() && got.y == want.y())
                << "device (" << device.x() << ", " << device.y() << ") gave (" << got.x << ", "
                << got.y << "), not (" << want.x() << ", " << want.y() << ")";
            // The pixel reported is the one shown there.
            ASSERT_EQ(shown->window.pixel(device), ColourOf(want.x(), want.y()))
                << "device (" << device.x() << ", " << device.y() << ")";
        }
        d.EndDialog(IDOK);
    });
}

// The About box's icon shows the program's image made for the device size,
// pixel for pixel: 48 pixels at scale 1.5, 64 at 2.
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
    ASSERT_EQ(dpr, std::stod(VELMORA_TEST_SCALE_FACTOR));
    const int size = int(std::lround(32 * dpr));
    const std::span<const unsigned char> file = res::IconPng(size);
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
