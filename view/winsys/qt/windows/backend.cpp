// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "view/winsys/qt/access/accessible_parts.h"
#include "view/winsys/qt/input/held_key_filter.h"
#include "view/winsys/qt/internals/wayland_frame_sync.h"
#include "view/winsys/qt/internals/wayland_title_bar_repaint.h"
#include "view/winsys/qt/internals/xkb_detectable_repeat.h"
#include "view/winsys/qt/start/translations.h"
#include "view/winsys/qt/windows/convert.h"
#include "view/winsys/qt/windows/glyphs.h"
#include "view/winsys/qt/windows/native_window.h"
#include "view/winsys/qt/windows/placement.h"
#include "view/winsys/qt/windows/style_without.h"
#include "view/winsys/qt/windows/top_level_widget.h"
#include "view/winsys/raster/device_scale.h"
#include "view/winsys/raster/surface.h"
#include "view/winsys/wnd.h"

namespace winsys {
namespace {

QtNativeWindow* WindowOf(const CWnd& wnd) {
    // Every native window of the running program is made by this backend.
    return static_cast<QtNativeWindow*>(wnd.Native());
}

// A message box placed as the program's windows are, once its own show has
// settled its size.
class PlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Closed as by its close button, which answers with its one button.
        if (IsCloseKey(*event)) {
            close();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void showEvent(QShowEvent* event) override {
        if (event->spontaneous()) {
            QMessageBox::showEvent(event);
            return;
        }
        // Taken as moved while the dialog shows, so that it does not centre
        // itself on the way: a move of a window shown asks the window
        // manager for that place, and where it places the box, it must not.
        const bool moved = testAttribute(Qt::WA_Moved);
        setAttribute(Qt::WA_Moved);
        QMessageBox::showEvent(event);
        setAttribute(Qt::WA_Moved, moved);
        PlaceOnScreen(*this);
        // The platform keeps a window's device size as it goes to a monitor
        // of another scale, which the toolkit then takes for its logical
        // size: the box is laid out again at the scale. Queued, as the
        // toolkit hands the window its new geometry after the signal.
        if (QWindow* handle = windowHandle(); handle != nullptr && !m_followsScreen) {
            m_followsScreen = true;
            connect(
                handle, &QWindow::screenChanged, this, [this] { adjustSize(); },
                Qt::QueuedConnection);
        }
    }

private:
    bool m_followsScreen = false;
};

} // namespace

QtBackend::QtBackend() {
    // The windows never close themselves, and the program ends when its main
    // routine returns, not when a window goes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A client area with a native window of its own, to present into, keeps
    // its siblings, the menu bar, painted by the toolkit as before.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    InstallAccessibleParts();
    internals::MakeKeyRepeatDetectable();
    RouteHeldKeys();
    internals::SyncFramesBeforeHiding();
    internals::RepaintTitleBarsOnActivation();
}

QtBackend::~QtBackend() = default;

DialogUnits QtBackend::DefaultDialogUnits() {
    const QFontMetrics metrics(QApplication::font());
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    units.baseX = std::max(1, (alphabet / 26 + 1) / 2);
    units.baseY = std::max(1, metrics.height());
    return units;
}

std::unique_ptr<NativeWindow> QtBackend::CreateDialogWindow(CWnd& wnd, const DialogTemplate& tmpl,
                                                            Surface& surface, NativeWindow* owner) {
    return std::make_unique<QtNativeWindow>(m_pictureOutputs, wnd, tmpl, surface,
                                            static_cast<QtNativeWindow*>(owner),
                                            DefaultDialogUnits());
}

void QtBackend::RunModal(CWnd& wnd) {
    // What the start, or the box before, allocated and freed again (the hint
    // box's widgets, the toolkit's start) lies in pages of the heap that the
    // C library keeps, spread between pages in use where its own trimming of
    // the heap's top never reaches: at the loop's first turn, with the window
    // up, those pages go back to the system: on the main window about
    // 260 KiB, a fifth of the heap's resident pages.
#if defined(__GLIBC__)
    QTimer::singleShot(0, [] { malloc_trim(0); });
#endif
    if (QtNativeWindow* window = WindowOf(wnd))
        window->Modal().Run();
}

void QtBackend::EndModal(CWnd& wnd) {
    if (QtNativeWindow* window = WindowOf(wnd))
        window->Modal().End();
}

void QtBackend::RequestPaint(CWnd& wnd) {
    QtNativeWindow* window = WindowOf(wnd);
    if (window == nullptr || window->Widget() == nullptr)
        return;
    QtTopLevelWidget* widget = window->Widget();
    QMetaObject::invokeMethod(
        widget, [widget] { widget->UpdateTarget(); }, Qt::QueuedConnection);
}

int QtBackend::MessageBox(NativeWindow* owner, std::u16string_view text,
                          std::u16string_view caption, UINT) {
    // A box is centred on its owner; an owner not yet on screen would put it
    // in a corner, so then the box stands alone.
    QWidget* parent = nullptr;
    if (auto* window = static_cast<QtNativeWindow*>(owner);
        window != nullptr && window->Widget() != nullptr && window->Widget()->isVisible())
        parent = window->Widget();
    // Held by a guard: the owner may go while the box runs, and take the box with it.
    QPointer<QMessageBox> box = new PlacedMessageBox(parent);
    if (parent == nullptr)
        StartOnPointersScreen(*box);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(Translated(caption));
    box->setTextFormat(Qt::PlainText);
    box->setText(Translated(text));
    if (auto* row = box->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The buttons of a box have no pictures, as the dialogs' own have
        // none. A style that gives them pictures looks each up in the
        // desktop's icon theme as the button is made, which took a third of
        // the hint box's start; told first, the box makes a plain button.
        if (m_boxButtonsStyle == nullptr)
            m_boxButtonsStyle =
                std::make_unique<StyleWithout>(QStyle::SH_DialogButtonBox_ButtonsHaveIcons);
        row->setStyle(m_boxButtonsStyle.get());
    }
    box->setStandardButtons(QMessageBox::Ok);
    // Where the row was not found, the style's picture is taken off again.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->setIcon(QIcon());
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->exec();
    delete box.data();
    return IDOK;
}

bool QtBackend::IsKeyDown(UINT virtualKey) {
    // The modifiers as of the event being handled; the layer asks for no other key.
    return virtualKey == VK_SHIFT &&
           (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != Qt::NoModifier;
}

const Font& QtBackend::DefaultFont(double scale) {
    scale = ClampScale(scale);
    auto it = m_fonts.find(scale);
    if (it == m_fonts.end())
        it = m_fonts.emplace(scale, RenderFont(QApplication::font(), scale)).first;
    return it->second;
}

bool QtBackend::DecodeIconImage(const IconImage& image, Bitmap& out) {
    QImage decoded = DecodePng(image.png);
    if (decoded.isNull())
        return false;
    decoded = decoded.convertToFormat(QImage::Format_ARGB32);
    out.width = decoded.width();
    out.height = decoded.height();
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + std::size_t(y) * std::size_t(out.width),
                    decoded.constScanLine(y), std::size_t(out.width) * 4);
    return true;
}

} // namespace winsys
