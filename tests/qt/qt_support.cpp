// SPDX-License-Identifier: MIT
#include "tests/qt/qt_support.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "view/winsys/app.h"
#include "view/winsys/qt/windows/native_window.h"
#include "view/winsys/raster/surface.h"

namespace qttest {
namespace {

// The application object gives the system menu its title.
CWinApp g_app(u"Velmora");

// Coordinates are dialog units inside the 170 by 62 box below: the button ends at 113 + 50 = 163
// across and 41 + 14 = 55 down, which leaves 7 units free on both sides.
const winsys::DialogControl kBoxControls[] = {
    {.kind = winsys::ControlKind::Icon,
     .id = IDC_STATIC,
     .text = u"",
     .iconId = kIconId,
     .x = 14,
     .y = 14,
     .cx = 21,
     .cy = 20},
    {.kind = winsys::ControlKind::Text,
     .id = IDC_STATIC,
     .text = kBoxText,
     .x = 42,
     .y = 14,
     .cx = 114,
     .cy = 8},
    {.kind = winsys::ControlKind::DefaultButton,
     .id = IDOK,
     .text = u"OK",
     .x = 113,
     .y = 41,
     .cx = 50,
     .cy = 14},
};

// Only the main window names a client size, 600 by 400, which tests compare with directly; the box
// gives dialog units alone. Its controls array has to be defined above this table.
const winsys::DialogTemplate kDialogs[] = {
    {.id = kMainId,
     .exStyle = WS_EX_APPWINDOW,
     .style = WS_SYSMENU,
     .cx = 401,
     .cy = 247,
     .caption = u"Main",
     .controls = {},
     .clientWidth = 600,
     .clientHeight = 400},
    {.id = kBoxId,
     .style = WS_SYSMENU,
     .cx = 170,
     .cy = 62,
     .caption = u"About Test",
     .controls = kBoxControls},
};

QByteArray Png(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgba(0x2E, 0x7D, 0x32, 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The tables hold pointers, not copies: icons point to the images, and the images to the bytes of
// the two arrays. So all of them are static, and each is declared after what it points to.
const winsys::ResourceTable& TestResources() {
    static const QByteArray png16 = Png(16);
    static const QByteArray png32 = Png(32);
    static const winsys::IconImage images[] = {
        {.size = 32,
         .png = {reinterpret_cast<const unsigned char*>(png32.constData()),
                 std::size_t(png32.size())}},
        {.size = 16,
         .png = {reinterpret_cast<const unsigned char*>(png16.constData()),
                 std::size_t(png16.size())}},
    };
    static const winsys::IconResource icons[] = {{.id = kIconId, .images = images}};
    static const winsys::ResourceTable table{.dialogs = kDialogs, .strings = {}, .icons = icons};
    return table;
}

LRESULT TestDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded on entry, so a message sent while another is being handled stands after the one
    // that caused it.
    messages.push_back({message, wParam, lParam});
    if (onMessage)
        onMessage(*this, messages.back());
    return CDialogEx::WindowProc(message, wParam, lParam);
}

BOOL TestDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    if (onInit)
        onInit(*this);
    return TRUE;
}

std::vector<Message> TestDlg::Received(UINT message) const {
    std::vector<Message> found;
    for (const Message& m : messages)
        if (m.message == message)
            found.push_back(m);
    return found;
}

// The cast is unchecked and the result is dereferenced, so call this only while the dialog has its
// native window and the Qt backend is the one in use.
winsys::QtNativeWindow& TestDlg::Window() const {
    return *static_cast<winsys::QtNativeWindow*>(Native());
}

// The header declares the resources before the backend, so they are in place when the backend
// starts and are released after it.
QtFixture::QtFixture() : m_resources(TestResources()) {}

QtFixture::~QtFixture() = default;

// The script is queued first because DoModal does not return until the dialog ends. The script has
// to end the dialog itself, as nothing here does it.
std::intptr_t QtFixture::RunModal(TestDlg& dlg, std::function<void(TestDlg&)> script) {
    Later([&dlg, script = std::move(script)] { script(dlg); });
    return dlg.DoModal();
}

void QtFixture::Later(std::function<void()> step) {
    Later(qApp, std::move(step));
}

void QtFixture::Later(QObject* context, std::function<void()> step) {
    QTimer::singleShot(0, context, std::move(step));
}

// Red moves by 37 per column and 11 per row, and blue flips between neighbours: (0, 0) is
// 0xFF008000, (1, 0) is 0xFF2580FF and (0, 1) is 0xFF0B80FF. A picture shifted by one pixel or
// scaled therefore shows up.
winsys::Pixel PatternColour(int x, int y) {
    return 0xFF008000u | winsys::Pixel((x * 37 + y * 11) & 0xFF) << 16 |
           winsys::Pixel((x + y) & 1 ? 0xFF : 0x00);
}

std::optional<ShownPattern> ShowPattern(TestDlg& d) {
    winsys::QtClientWidget* client = d.Window().Client();
    winsys::Surface& surface = d.ClientSurface();
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            surface.pixels[std::size_t(y) * std::size_t(surface.width) + std::size_t(x)] =
                PatternColour(x, y);
    d.Present();

    ShownPattern shown;
    // RGB32 reads back with alpha 0xFF, as the pattern's colours have, so whole pixel values can
    // be compared.
    shown.window = d.Window().Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // As the toolkit clips a widget's painting: its corner and its size each
    // rounded to whole device pixels.
    const qreal dpr = client->devicePixelRatioF();
    // At scale 1.5, a client 25 logical pixels down starts at 37.5, which lround takes to 38.
    const QPointF corner = QPointF(client->mapTo(client->window(), QPoint(0, 0))) * dpr;
    shown.clientDevice = QRect(
        QPoint(int(std::lround(corner.x())), int(std::lround(corner.y()))),
        QSize(int(std::lround(client->width() * dpr)), int(std::lround(client->height() * dpr))));
    for (int y = 0; y < shown.window.height(); ++y)
        for (int x = 0; x < shown.window.width(); ++x)
            if (shown.window.pixel(x, y) == PatternColour(0, 0)) {
                // Rows are read from the top and each from the left, so the first match is the
                // corner, although its colour returns further on, as at (256, 0), where 37 * 256
                // has a low byte of 0.
                shown.origin = QPoint(x, y);
                return shown;
            }
    return std::nullopt;
}

// Counts each wrong pixel but reports five at most, so a picture that is shifted as a whole does
// not flood the log. A pixel that falls outside the window counts as wrong and is not read.
int Misplaced(const ShownPattern& shown, int width, int height) {
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QPoint device = shown.origin + QPoint(x, y);
            if (!shown.window.valid(device) || shown.window.pixel(device) != PatternColour(x, y))
                if (++wrong <= 5)
                    ADD_FAILURE() << "surface (" << x << ", " << y << ") is not at device ("
                                  << device.x() << ", " << device.y() << ")";
        }
    return wrong;
}

std::vector<Message> ClickDevicePixel(TestDlg& d, QPoint device, int& timestamp) {
    QWindow* window = d.Window().Widget()->windowHandle();
    // The platform reports whole device pixels; the toolkit divides them by
    // the scale.
    const QPointF local = QPointF(device) / window->devicePixelRatio();
    const QPointF global = local + QPointF(window->position());
    // Emptied before the press, so that what is returned below belongs to this click alone.
    d.messages.clear();
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
    // The first button argument is the state after the event, so it is empty at the release, while
    // the second still names the button that changed.
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, timestamp);
    // Apart in time, so that no two clicks make a double-click.
    timestamp += 10000;
    return d.Received(WM_LBUTTONDOWN);
}

} // namespace qttest
