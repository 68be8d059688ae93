#include "view/winsys/qt/qt_backend.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHideEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "view/winsys/app.h"
#include "view/winsys/icon.h"
#include "view/winsys/menu.h"
#include "view/winsys/message_map.h"
#include "view/winsys/wnd.h"

namespace winsys {
namespace {

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString AppName() {
    if (const CWinApp* app = AfxGetApp(); app != nullptr && app->m_pszAppName != nullptr)
        return QString::fromUtf16(app->m_pszAppName);
    return QCoreApplication::applicationName();
}

QImage ToImage(const Bitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() < std::size_t(bitmap.width) * std::size_t(bitmap.height))
        return {};
    // Both are 0xAARRGGBB with straight alpha; the copy detaches from the bitmap.
    return QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                  qsizetype(bitmap.width) * 4, QImage::Format_ARGB32)
        .copy();
}

UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

QtWindow* WindowOf(const CWnd& wnd) {
    // Every native window of the running program is made by this backend.
    return static_cast<QtWindow*>(wnd.Native());
}

constexpr int kIconSize = 32;

} // namespace

// The top-level window.

QtWindowWidget::QtWindowWidget(CWnd& wnd, Qt::WindowFlags flags)
    : QDialog(nullptr, flags), m_wnd(&wnd) {}

void QtWindowWidget::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_wnd == nullptr)
        return;
    ++m_dispatching;
    m_wnd->SendMessage(message, wParam, lParam);
    --m_dispatching;
}

void QtWindowWidget::UpdateTarget() {
    if (m_wnd == nullptr)
        return;
    ++m_dispatching;
    m_wnd->UpdateWindow();
    --m_dispatching;
}

void QtWindowWidget::Detach() {
    m_wnd = nullptr;
    if (m_client != nullptr)
        m_client->Detach();
}

void QtWindowWidget::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (isEnabled() && plain) {
        switch (event->key()) {
        case Qt::Key_Escape:
            Send(WM_COMMAND, MakeCommandWParam(IDCANCEL), 0);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_defaultButton != nullptr && m_defaultButton->isEnabled())
                m_defaultButton->click();
            else
                Send(WM_COMMAND, MakeCommandWParam(IDOK), 0);
            return;
        default:
            break;
        }
    }
    // Not the dialog's own handling: that would hide the window behind the CWnd's back.
    QWidget::keyPressEvent(event);
}

void QtWindowWidget::closeEvent(QCloseEvent* event) {
    // The window stays; the CWnd decides, as with its system menu's Close.
    event->ignore();
    if (isEnabled())
        Send(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void QtWindowWidget::changeEvent(QEvent* event) {
    if (m_client != nullptr && ((event->type() == QEvent::ActivationChange && !isActiveWindow()) ||
                                (event->type() == QEvent::WindowStateChange && isMinimized())))
        m_client->EndHold();
    QDialog::changeEvent(event);
}

// The client area.

QtClientWidget::QtClientWidget(QtWindowWidget& window, const Surface& surface, QSize size,
                               bool showsSurface)
    : QWidget(&window), m_window(window), m_surface(&surface), m_showsSurface(showsSurface) {
    setFixedSize(size);
    if (m_showsSurface) {
        // The picture covers every pixel, so nothing is erased before painting.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
}

int QtClientWidget::Scale() const {
    return std::max(1, int(std::floor(devicePixelRatioF() + 1e-6)));
}

QPoint QtClientWidget::DeviceOffset() const {
    if (m_surface == nullptr)
        return {};
    const qreal dpr = devicePixelRatioF();
    const int scale = Scale();
    const int x = (int(std::lround(width() * dpr)) - m_surface->width * scale) / 2;
    const int y = (int(std::lround(height() * dpr)) - m_surface->height * scale) / 2;
    return QPoint(std::max(0, x), std::max(0, y));
}

QPoint QtClientWidget::ToClient(QPointF position) const {
    const qreal dpr = devicePixelRatioF();
    const int scale = Scale();
    const QPoint offset = DeviceOffset();
    return QPoint(int(std::floor((position.x() * dpr - offset.x()) / scale)),
                  int(std::floor((position.y() * dpr - offset.y()) / scale)));
}

void QtClientWidget::paintEvent(QPaintEvent*) {
    if (!m_showsSurface)
        return;
    QPainter painter(this);
    const Surface* s = m_surface;
    if (s == nullptr || s->width <= 0 || s->height <= 0 ||
        s->pixels.size() < std::size_t(s->width) * std::size_t(s->height)) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The surface is shown in place, without a copy.
    const QImage image(reinterpret_cast<const uchar*>(s->pixels.data()), s->width, s->height,
                       qsizetype(s->width) * 4, QImage::Format_RGB32);
    const qreal dpr = devicePixelRatioF();
    const int scale = Scale();
    const QPoint offset = DeviceOffset();
    const QRectF target(offset.x() / dpr, offset.y() / dpr, s->width * scale / dpr,
                        s->height * scale / dpr);
    if (!target.contains(QRectF(rect())))
        painter.fillRect(rect(), Qt::white);
    // Without smooth transformation each surface pixel becomes a block of
    // whole device pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
}

void QtClientWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_leftHeld = true;
    m_lastPoint = ToClient(event->position());
    m_window.Send(WM_LBUTTONDOWN, KeyFlags(event->buttons(), event->modifiers()),
                  MakePointLParam(m_lastPoint.x(), m_lastPoint.y()));
}

void QtClientWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_leftHeld)
        m_lastPoint = ToClient(event->position());
    QWidget::mouseMoveEvent(event);
}

void QtClientWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release whose hold was already ended is not reported twice.
    if (!m_leftHeld)
        return;
    m_leftHeld = false;
    m_lastPoint = ToClient(event->position());
    m_window.Send(WM_LBUTTONUP, KeyFlags(event->buttons(), event->modifiers()),
                  MakePointLParam(m_lastPoint.x(), m_lastPoint.y()));
}

void QtClientWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press has already arrived as a press of its own.
    event->accept();
}

void QtClientWidget::EndHold() {
    if (!m_leftHeld)
        return;
    m_leftHeld = false;
    const UINT flags = KeyFlags(QGuiApplication::mouseButtons() & ~Qt::MouseButtons(Qt::LeftButton),
                                QGuiApplication::keyboardModifiers());
    m_window.Send(WM_LBUTTONUP, flags, MakePointLParam(m_lastPoint.x(), m_lastPoint.y()));
}

bool QtClientWidget::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse)
        EndHold();
    return QWidget::event(event);
}

// The picture does not change with the focus, so unlike the toolkit's
// default neither change repaints it.
void QtClientWidget::focusInEvent(QFocusEvent* event) {
    event->accept();
}

void QtClientWidget::focusOutEvent(QFocusEvent* event) {
    EndHold();
    event->accept();
}

void QtClientWidget::hideEvent(QHideEvent* event) {
    EndHold();
    QWidget::hideEvent(event);
}

void QtClientWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        EndHold();
    QWidget::changeEvent(event);
}

// The native window.

QtWindow::QtWindow(CWnd& wnd, const DialogTemplate& tmpl, Surface& surface, QtWindow* owner,
                   const DialogUnits& units)
    : m_wnd(wnd), m_appWindow((tmpl.exStyle & WS_EX_APPWINDOW) != 0) {
    const bool systemMenu = (tmpl.style & WS_SYSMENU) != 0;
    // A fixed frame: a title, and a close button when the window has a system menu.
    Qt::WindowFlags flags =
        (m_appWindow ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    m_widget = new QtWindowWidget(wnd, flags);
    m_widget->setWindowTitle(ToQString(tmpl.caption));
    m_widget->setWindowModality(Qt::ApplicationModal);

    m_clientSize = QSize(tmpl.clientWidth > 0 ? tmpl.clientWidth : units.X(tmpl.cx),
                         tmpl.clientHeight > 0 ? tmpl.clientHeight : units.Y(tmpl.cy));
    surface.Resize(m_clientSize.width(), m_clientSize.height());

    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the size of its contents and keeps it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The window manager's own window menu cannot be extended, so the system
    // menu becomes a menu bar of one menu. Only the application's main window
    // gets it: on a small box such as the About box it would be clutter.
    if (systemMenu && m_appWindow) {
        m_menuBar = new QMenuBar(m_widget);
        m_menuBar->setNativeMenuBar(false);
        m_systemMenu = m_menuBar->addMenu(QStringLiteral("&") + AppName());
        layout->setMenuBar(m_menuBar);
    }
    m_client = new QtClientWidget(*m_widget, surface, m_clientSize, tmpl.controls.empty());
    layout->addWidget(m_client);
    m_widget->SetClient(m_client);
    AddControls(tmpl, units);
    if (m_widget->DefaultButton() != nullptr)
        m_widget->DefaultButton()->setFocus();
    else
        m_client->setFocus();

    if (owner != nullptr && owner->Widget() != nullptr) {
        // Owned, not a child: disabling the owner must leave this window alone.
        owner->Widget()->winId();
        m_widget->winId();
        if (QWindow* handle = m_widget->windowHandle())
            handle->setTransientParent(owner->Widget()->windowHandle());
    }
}

QtWindow::~QtWindow() {
    if (modalLoop != nullptr)
        modalLoop->exit();
    if (m_widget == nullptr)
        return;
    m_widget->Detach();
    if (m_widget->IsDispatching()) {
        // Destroyed from inside one of its own handlers: the widget goes once
        // the event that is being handled is done with it.
        m_widget->hide();
        m_widget->deleteLater();
    } else {
        delete m_widget.data();
    }
}

void QtWindow::AddControls(const DialogTemplate& tmpl, const DialogUnits& units) {
    for (const DialogControl& control : tmpl.controls) {
        const QRect area(units.X(control.x), units.Y(control.y), units.X(control.cx),
                         units.Y(control.cy));
        switch (control.kind) {
        case ControlKind::Icon: {
            // An icon control takes the size of the icon, as on the original system.
            auto* label = new QLabel(m_client);
            label->setGeometry(area.x(), area.y(), kIconSize, kIconSize);
            if (HICON icon = LoadIconResource(control.iconId); icon != nullptr) {
                const qreal dpr = m_widget->devicePixelRatioF();
                if (const Bitmap* image = icon->Best(int(std::lround(kIconSize * dpr)))) {
                    QPixmap pixmap = QPixmap::fromImage(ToImage(*image));
                    pixmap.setDevicePixelRatio(qreal(std::max(image->width, 1)) / kIconSize);
                    label->setPixmap(pixmap);
                }
            }
            break;
        }
        case ControlKind::Text: {
            // Plain text: an ampersand is shown as itself, never as a mnemonic.
            auto* label = new QLabel(m_client);
            label->setTextFormat(Qt::PlainText);
            label->setText(ToQString(control.text));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setGeometry(area);
            break;
        }
        case ControlKind::DefaultButton:
        case ControlKind::Button: {
            auto* button = new QPushButton(ToQString(control.text), m_client);
            button->setGeometry(area);
            const UINT id = UINT(control.id);
            QtWindowWidget* widget = m_widget;
            QObject::connect(button, &QPushButton::clicked, widget,
                             [widget, id] { widget->Send(WM_COMMAND, MakeCommandWParam(id), 0); });
            if (control.kind == ControlKind::DefaultButton) {
                button->setDefault(true);
                m_widget->SetDefaultButton(button);
            } else {
                button->setAutoDefault(false);
            }
            break;
        }
        }
    }
}

void QtWindow::Show() {
    if (m_widget == nullptr)
        return;
    m_widget->show();
    m_widget->raise();
    m_widget->activateWindow();
}

bool QtWindow::IsVisible() const {
    return m_widget != nullptr && m_widget->isVisible();
}

bool QtWindow::IsMinimized() const {
    return m_widget != nullptr && m_widget->isMinimized();
}

void QtWindow::Minimize() {
    if (m_widget != nullptr)
        m_widget->showMinimized();
}

void QtWindow::SetEnabled(bool enabled) {
    if (m_widget != nullptr)
        m_widget->setEnabled(enabled);
}

void QtWindow::Present() {
    // At once, not at the loop's next turn: a frame drawn on a tick shows within the tick.
    if (m_client != nullptr && m_client->isVisible())
        m_client->repaint();
}

void QtWindow::SetIcon(HICON icon, bool big) {
    m_icons[big ? ICON_BIG : ICON_SMALL] = icon;
    if (m_widget == nullptr)
        return;
    // One icon with every size of both, so the desktop picks what it needs.
    QIcon windowIcon;
    auto addImages = [&windowIcon](HICON each) {
        if (each == nullptr)
            return;
        for (const Bitmap& image : each->images)
            windowIcon.addPixmap(QPixmap::fromImage(ToImage(image)));
    };
    addImages(m_icons[ICON_BIG]);
    if (m_icons[ICON_SMALL] != m_icons[ICON_BIG])
        addImages(m_icons[ICON_SMALL]);
    m_widget->setWindowIcon(windowIcon);
    // The main window's icon stands for the program: the boxes that set none
    // of their own, the hint box and the About box, show it too.
    if (m_appWindow)
        QApplication::setWindowIcon(windowIcon);
}

void QtWindow::SystemMenuChanged(const CMenu& menu) {
    if (m_systemMenu == nullptr)
        return;
    m_systemMenu->clear();
    for (const CMenu::Item& item : menu.Items()) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            m_systemMenu->addSeparator();
            continue;
        }
        QString text = ToQString(item.text);
        QString shortcut;
        if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0) {
            shortcut = text.mid(tab + 1);
            text.truncate(tab);
        }
        QAction* action = m_systemMenu->addAction(text);
        if (!shortcut.isEmpty()) {
            // Shown beside the entry; the key itself belongs to the window manager.
            action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        const UINT id = item.id;
        QtWindowWidget* widget = m_widget;
        // Queued: the command runs once the menu has closed, as it would after
        // the system's menu loop.
        QObject::connect(
            action, &QAction::triggered, widget,
            [widget, id] { widget->Send(WM_SYSCOMMAND, id, 0); }, Qt::QueuedConnection);
    }
}

// Timers.

QtTimers::QtTimers() : m_owner(std::make_unique<QObject>()) {}

QtTimers::~QtTimers() {
    m_timers.clear();
    m_owner.reset();
}

void QtTimers::Start(CWnd& wnd, UINT_PTR id, UINT periodMs) {
    const int period =
        int(std::min<UINT>(std::max(periodMs, TimerService::kMinimumPeriodMs), INT_MAX));
    const auto key = std::make_pair(static_cast<const CWnd*>(&wnd), id);
    if (auto it = m_timers.find(key); it != m_timers.end()) {
        it->second->start(period);
        return;
    }
    auto* timer = new QTimer(m_owner.get());
    timer->setTimerType(Qt::PreciseTimer);
    CWnd* target = &wnd;
    QObject::connect(timer, &QTimer::timeout, timer,
                     [target, id] { target->SendMessage(WM_TIMER, WPARAM(id), 0); });
    m_timers.emplace(key, timer);
    timer->start(period);
}

bool QtTimers::Stop(CWnd& wnd, UINT_PTR id) {
    auto it = m_timers.find(std::make_pair(static_cast<const CWnd*>(&wnd), id));
    if (it == m_timers.end())
        return false;
    Retire(it->second);
    m_timers.erase(it);
    return true;
}

void QtTimers::StopAll(CWnd& wnd) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == &wnd) {
            Retire(it->second);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

QTimer* QtTimers::Find(const CWnd& wnd, UINT_PTR id) const {
    auto it = m_timers.find(std::make_pair(&wnd, id));
    return it != m_timers.end() ? it->second : nullptr;
}

void QtTimers::Retire(QTimer* timer) {
    // A timer may be stopped from its own tick, so it is deleted later, not here.
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
}

// The backend.

QtBackend::QtBackend() {
    // The windows never close themselves, and the program ends when its main
    // routine returns, not when a window goes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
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
    return std::make_unique<QtWindow>(wnd, tmpl, surface, static_cast<QtWindow*>(owner),
                                      DefaultDialogUnits());
}

void QtBackend::RunModal(CWnd& wnd) {
    QtWindow* window = WindowOf(wnd);
    if (window == nullptr)
        return;
    if (window->modalEndPending) {
        window->modalEndPending = false;
        return;
    }
    QEventLoop loop;
    window->modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    // The window may have been destroyed while the loop ran.
    if (WindowOf(wnd) == window)
        window->modalLoop = nullptr;
}

void QtBackend::EndModal(CWnd& wnd) {
    QtWindow* window = WindowOf(wnd);
    if (window == nullptr)
        return;
    if (window->modalLoop != nullptr)
        window->modalLoop->exit();
    else
        window->modalEndPending = true;
}

void QtBackend::RequestPaint(CWnd& wnd) {
    QtWindow* window = WindowOf(wnd);
    if (window == nullptr || window->Widget() == nullptr)
        return;
    QtWindowWidget* widget = window->Widget();
    QMetaObject::invokeMethod(
        widget, [widget] { widget->UpdateTarget(); }, Qt::QueuedConnection);
}

int QtBackend::MessageBox(NativeWindow* owner, std::u16string_view text,
                          std::u16string_view caption, UINT) {
    // A box is centred on its owner; an owner not yet on screen would put it
    // in a corner, so then the box stands alone.
    QWidget* parent = nullptr;
    if (auto* window = static_cast<QtWindow*>(owner);
        window != nullptr && window->Widget() != nullptr && window->Widget()->isVisible())
        parent = window->Widget();
    // Held by a guard: the owner may go while the box runs, and take the box with it.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(ToQString(caption));
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQString(text));
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->exec();
    delete box.data();
    return IDOK;
}

const Font& QtBackend::DefaultFont() {
    if (!m_font)
        m_font = RenderFont(QApplication::font());
    return *m_font;
}

bool QtBackend::DecodeIconImage(const IconImage& image, Bitmap& out) {
    QImage decoded;
    if (image.png.empty() || !decoded.loadFromData(image.png.data(), int(image.png.size()), "PNG"))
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

Font RenderFont(const QFont& qfont) {
    const QFontMetrics metrics(qfont);
    Font font;
    font.height = metrics.height();
    font.ascent = metrics.ascent();
    // Room on every side of the cell for glyphs that reach beyond it.
    const int margin = std::max(4, metrics.height());

    auto add = [&](char16_t ch) {
        const QString text(1, QChar(ch));
        Glyph glyph;
        glyph.advance = std::int16_t(metrics.horizontalAdvance(text));
        QImage cell(std::max(0, int(glyph.advance)) + 2 * margin, font.height + 2 * margin,
                    QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        {
            QPainter painter(&cell);
            painter.setFont(qfont);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(margin, margin + font.ascent), text);
        }
        // The mask is the tight box of what the toolkit drew, in coverage.
        int left = cell.width(), top = cell.height(), right = -1, bottom = -1;
        for (int y = 0; y < cell.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
            for (int x = 0; x < cell.width(); ++x) {
                if (qAlpha(row[x]) == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        glyph.offset = std::uint32_t(font.coverage.size());
        if (right >= left && bottom >= top) {
            glyph.left = std::int16_t(left - margin);
            glyph.top = std::int16_t(top - margin);
            glyph.width = std::int16_t(right - left + 1);
            glyph.height = std::int16_t(bottom - top + 1);
            for (int y = top; y <= bottom; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
                for (int x = left; x <= right; ++x)
                    font.coverage.push_back(std::uint8_t(qAlpha(row[x])));
            }
        }
        font.glyphs.push_back(glyph);
    };

    for (char16_t ch = Font::kFirst; ch <= Font::kLast; ++ch)
        add(ch);
    add(u'?');
    return font;
}

} // namespace winsys
