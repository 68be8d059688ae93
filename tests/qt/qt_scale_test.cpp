// The client surface on a scaled screen: each surface pixel becomes a block of
// whole device pixels, and mouse positions map back to the surface pixel under
// them; icons are drawn from the image made for the device size. Built once
// per scale factor.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <span>

#include "res/icon_images.h"
#include "res/resource.h"
#include "res/resources.h"
#include "tests/qt/qt_support.h"
#include "view/winsys/surface.h"

namespace qttest {
namespace {

using VELMORA_TEST_SUITE = QtFixture;

// Surface pixels that tell neighbours apart, at the corners and inside.
const QPoint kSamples[] = {{0, 0},     {1, 0},     {0, 1},     {1, 1},
                           {300, 200}, {301, 201}, {598, 399}, {599, 399}};

winsys::Pixel ColourOf(QPoint p) {
    return 0xFF000000u | winsys::Pixel((p.x() * 37 + p.y() * 11) & 0xFF) << 16 |
           winsys::Pixel((p.x() + p.y()) & 1 ? 0xFF : 0x00);
}

TEST_F(VELMORA_TEST_SUITE, PictureIsCrispAndMouseMapsBack) {
    TestDlg dlg(kMainId);
    RunModal(dlg, [](TestDlg& d) {
        winsys::QtClientWidget* client = d.Window().Client();
        const qreal dpr = client->devicePixelRatioF();
        ASSERT_EQ(dpr, std::stod(VELMORA_TEST_SCALE_FACTOR));
        const int scale = client->Scale();
        EXPECT_EQ(scale, int(std::floor(dpr)));
        // Laid out in logical pixels, whatever the screen.
        EXPECT_EQ(client->size(), QSize(600, 400));
        EXPECT_EQ(d.ClientSurface().width, 600);

        for (QPoint p : kSamples)
            winsys::FillRect(d.ClientSurface(), p.x(), p.y(), p.x() + 1, p.y() + 1, ColourOf(p));
        d.Present();

        const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(int(std::lround(600 * dpr)), int(std::lround(400 * dpr))));
        const QPoint offset((shown.width() - 600 * scale) / 2, (shown.height() - 400 * scale) / 2);
        for (QPoint p : kSamples) {
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i) {
                    const QPoint device = offset + p * scale + QPoint(i, j);
                    EXPECT_EQ(shown.pixel(device), ColourOf(p))
                        << "surface (" << p.x() << ", " << p.y() << ") device (" << device.x()
                        << ", " << device.y() << ")";
                }

            // The middle of the block, in the widget's logical coordinates.
            const QPointF at = (QPointF(offset + p * scale) + QPointF(scale, scale) / 2) / dpr;
            EXPECT_EQ(client->ToClient(at), p);
            QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(client, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, client->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(client, &release);
            ASSERT_FALSE(d.Received(WM_LBUTTONDOWN).empty());
            const CPoint down = PointFromLParam(d.Received(WM_LBUTTONDOWN).back().lParam);
            EXPECT_EQ(QPoint(down.x, down.y), p);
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
