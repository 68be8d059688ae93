// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/native_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "view/winsys/app.h"
#include "view/winsys/icon.h"
#include "view/winsys/menu.h"
#include "view/winsys/message_map.h"
#include "view/winsys/qt/internals/wayland_unset_maximized.h"
#include "view/winsys/qt/present/picture_output_factory.h"
#include "view/winsys/qt/start/translations.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/qt/windows/convert.h"
#include "view/winsys/qt/windows/placement.h"
#include "view/winsys/qt/windows/style_without.h"
#include "view/winsys/qt/windows/top_level_widget.h"
#include "view/winsys/raster/device_scale.h"
#include "view/winsys/raster/surface.h"
#include "view/winsys/resources.h"
#include "view/winsys/wnd.h"

namespace winsys {
namespace {

QString AppName() {
    if (const CWinApp* app = AfxGetApp(); app != nullptr && app->m_pszAppName != nullptr)
        return ToQString(app->m_pszAppName);
    // The name the application would take from the resources in use.
    if (!Resources().appName.empty())
        return ToQString(Resources().appName);
    return QCoreApplication::applicationName();
}

constexpr int kIconSize = 32;

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#define VELMORA_QT_REPORTS_SCALE_CHANGES 1
#else
#define VELMORA_QT_REPORTS_SCALE_CHANGES 0
#endif

// Calls back, queued, as a window gets an event of a kind (an expose only as
// the window is shown), each time or the first time only.
class WindowEventWatch : public QObject {
public:
    enum class Times { Each, First };

    WindowEventWatch(QWindow& window, QEvent::Type type, Times times, QObject& context,
                     std::function<void()> callback)
        : QObject(&window), m_type(type), m_times(times), m_context(context),
          m_callback(std::move(callback)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != m_type ||
            (m_type == QEvent::Expose && !static_cast<QWindow*>(watched)->isExposed()))
            return false;
        QMetaObject::invokeMethod(&m_context, m_callback, Qt::QueuedConnection);
        if (m_times == Times::First) {
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    Times m_times;
    QObject& m_context;
    std::function<void()> m_callback;
};

// A window icon of every image of one or more icons, each at its own size.
// The images of an icon still undecoded are decoded from the program's
// resources as the toolkit asks for them, and not kept: it asks for each once
// as it makes a window, and keeps what it made of them for the window.
class WindowIconEngine : public QIconEngine {
public:
    explicit WindowIconEngine(std::vector<HICON> icons) : m_icons(std::move(icons)) {}

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (HICON icon : m_icons) {
            if (icon->Undecoded()) {
                for (const IconImage& image : icon->resource->images)
                    sizes.push_back(QSize(image.size, image.size));
            } else {
                for (const Bitmap& image : icon->images)
                    sizes.push_back(QSize(image.width, image.height));
            }
        }
        return sizes;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        QImage image = Image(size);
        if (image.isNull())
            return {};
        if (image.size() != size)
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QIconEngine* clone() const override { return new WindowIconEngine(m_icons); }

private:
    // The image of exactly that size, else the nearest larger, else the largest.
    QImage Image(const QSize& size) {
        const QList<QSize> sizes = availableSizes(QIcon::Normal, QIcon::Off);
        qsizetype chosen = -1;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QSize each = sizes[i];
            if (each == size) {
                chosen = i;
                break;
            }
            const bool fits = each.width() >= size.width() && each.height() >= size.height();
            if (chosen < 0) {
                chosen = i;
                continue;
            }
            const QSize best = sizes[chosen];
            const bool bestFits = best.width() >= size.width() && best.height() >= size.height();
            if ((fits && (!bestFits || each.width() < best.width())) ||
                (!fits && !bestFits && each.width() > best.width()))
                chosen = i;
        }
        for (HICON icon : m_icons) {
            const qsizetype count = icon->Undecoded() ? qsizetype(icon->resource->images.size())
                                                      : qsizetype(icon->images.size());
            if (chosen < count)
                return icon->Undecoded() ? DecodePng(icon->resource->images[chosen].png)
                                         : ToImage(icon->images[chosen]);
            chosen -= count;
        }
        return {};
    }

    std::vector<HICON> m_icons;
};

} // namespace

QtNativeWindow::QtNativeWindow(PictureOutputFactory& outputs, CWnd& wnd, const DialogTemplate& tmpl,
                               Surface& surface, QtNativeWindow* owner, const DialogUnits& units)
    : m_outputs(outputs), m_wnd(wnd), m_surface(surface),
      m_appWindow((tmpl.exStyle & WS_EX_APPWINDOW) != 0) {
    const bool systemMenu = (tmpl.style & WS_SYSMENU) != 0;
    // A fixed frame: a title, and a close button when the window has a system menu.
    Qt::WindowFlags flags =
        (m_appWindow ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    m_widget = new QtTopLevelWidget(wnd, flags);
    m_widget->setWindowTitle(Translated(tmpl.caption));
    // The application's window stands over no window of its own: it is the
    // program's, with a task-bar entry. A box is modal over the program.
    if (!m_appWindow)
        m_widget->setWindowModality(Qt::ApplicationModal);

    // Made on the screen it is likely to open on, so that its sizes and its
    // picture are those of that screen's scale from the start: a box on its
    // owner's, any other window on the one the user works on.
    if (owner != nullptr && owner->Widget() != nullptr)
        m_widget->setScreen(owner->Widget()->screen());
    else
        StartOnPointersScreen(*m_widget);

    m_clientSize = QSize(tmpl.clientWidth > 0 ? tmpl.clientWidth : units.X(tmpl.cx),
                         tmpl.clientHeight > 0 ? tmpl.clientHeight : units.Y(tmpl.cy));
    // A window without controls shows its surface, in a way chosen as the
    // window is first shown (picture_output_factory.h).
    m_showsSurface = tmpl.controls.empty();

    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the size of its contents and keeps it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The window manager's own window menu cannot be extended, so the system
    // menu becomes a menu bar of one menu. Only the application's main window
    // gets it: on a small box such as the About box it would be clutter.
    m_wantsMenuBar = systemMenu && m_appWindow;
    m_client = new QtClientWidget(*m_widget, surface, m_clientSize, m_showsSurface);
    // The picture is the same in every language, never mirrored, and its
    // presses land where its buttons are painted; the windows around it
    // follow the language's direction.
    if (m_showsSurface)
        m_client->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(m_client);
    m_widget->SetClient(m_client);
    AddControls(tmpl, units);
    if (m_widget->DefaultButton() != nullptr)
        m_widget->DefaultButton()->setFocus();
    else
        m_client->setFocus();

    // The picture is drawn at the window's scale, one surface pixel to each
    // device pixel of the client widget, and again whenever that changes.
    // Until the window is made, that is its screen's.
    surface.ResizeLogical(m_clientSize.width(), m_clientSize.height(),
                          m_widget->devicePixelRatioF());
    if (owner != nullptr)
        m_owner = owner->Widget();
}

void QtNativeWindow::MakeWindow() {
    if (m_widget->windowHandle() != nullptr)
        return;
    // Made where it opens, over its owner: the toolkit takes a new window's
    // screen from its place, whatever screen the widget was given, and a box
    // made in a corner of another screen would cross to its owner's as it is
    // shown, under a window manager that may still be placing it there.
    if (!m_owner.isNull() && m_owner->isVisible()) {
        QRect over(QPoint(), m_widget->size());
        over.moveCenter(m_owner->geometry().center());
        m_widget->move(over.topLeft());
    }
    m_widget->winId();
    QWindow* handle = m_widget->windowHandle();
    if (handle == nullptr)
        return;
    // Queued: the toolkit hands the window its new geometry after the signal.
    // A window torn down from its own handler outlives this object, detached.
    QObject::connect(
        handle, &QWindow::screenChanged, m_widget,
        [this, widget = m_widget.data()] {
            if (widget->Target() != nullptr)
                FollowScale();
        },
        Qt::QueuedConnection);
    // Until the window manager has mapped the window, the toolkit may read
    // its place from a frame not yet where it goes, and take it for a move to
    // another screen: its size follows the scale from the first expose on.
    new WindowEventWatch(*handle, QEvent::Expose, WindowEventWatch::Times::First, *m_widget,
                         [this, widget = m_widget.data()] {
                             if (widget->Target() == nullptr)
                                 return;
                             m_exposed = true;
                             FollowScale();
                         });
#if VELMORA_QT_REPORTS_SCALE_CHANGES
    // A change of scale on the same screen is followed as a move to a screen
    // of that scale is. The toolkit reports it from 6.6 on; before, the
    // window keeps the scale it had.
    new WindowEventWatch(*handle, QEvent::DevicePixelRatioChange, WindowEventWatch::Times::Each,
                         *m_widget, [this, widget = m_widget.data()] {
                             if (widget->Target() != nullptr)
                                 FollowScale();
                         });
#endif
    if (!m_owner.isNull()) {
        // Owned, not a child: disabling the owner must leave this window alone.
        m_owner->winId();
        handle->setTransientParent(m_owner->windowHandle());
    }
    // The window keeps its size, so it is never maximised, whatever its
    // frame offers: the toolkit's own title bar on Wayland has a maximise
    // button that reads no window flags. The state turns back at once,
    // whether the button asked for it or the compositor reports it, so
    // that nothing, the title bar least of all, is ever drawn from it.
    // Nor is it ever full screen, which a window manager may offer any
    // window whatever its size hints (openbox does): there it would sit
    // in a corner of an empty screen without its frame.
    QObject::connect(handle, &QWindow::windowStateChanged, m_widget, [handle] {
        const Qt::WindowStates states = handle->windowStates();
        if (!(states & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        if (states & Qt::WindowMaximized)
            internals::UnsetMaximizedNow(handle);
        handle->setWindowStates(states & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    });
    // Made on another screen than the one it was guessed for.
    FollowScale();
}

QtNativeWindow::~QtNativeWindow() {
    // Nothing may reach the CWnd from here on, so the widgets let go of it
    // first, and the picture's output goes with it, before the window.
    // Only then does the window hide, while its widgets are whole: hiding
    // ends a hold and gives the windows a modal box blocked back their
    // input, and neither may come back through a half-destroyed widget.
    if (m_widget != nullptr)
        m_widget->Detach();
    if (m_widget == nullptr)
        return;
    // On X11 the focus of a window that hides goes to its parent, the root
    // window, and with no window manager to pass it on keys would reach no
    // window: an active box gives it back to its owner.
    const bool active = m_widget->isActiveWindow();
    m_widget->hide();
    if (active && !m_owner.isNull() && m_owner->isVisible() &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        m_owner->activateWindow();
    if (m_widget->IsDispatching()) {
        // Destroyed from inside one of its own handlers: the widget goes once
        // the event that is being handled is done with it.
        m_widget->deleteLater();
    } else {
        delete m_widget.data();
    }
}

void QtNativeWindow::ChoosePicture() {
    if (!m_showsSurface || m_pictureChosen)
        return;
    m_pictureChosen = true;
    m_outputs.Choose(*m_client, m_surface);
}

void QtNativeWindow::FollowScale() {
    if (m_widget == nullptr)
        return;
    // The platform keeps the window's device size as it moves to a screen
    // of another scale, and the toolkit then takes it for a new logical size:
    // the window takes its own back.
    const QSize fixed = m_widget->minimumSize();
    if (m_exposed && !fixed.isEmpty() && fixed == m_widget->maximumSize()) {
        if (m_widget->size() != fixed)
            m_widget->resize(fixed);
        // As the scale of its screen changes under it, the widget keeps its
        // logical size and the window its device size: the window is asked
        // for its size at the new scale.
        if (QWindow* handle = m_widget->windowHandle();
            handle != nullptr && handle->size() != fixed)
            handle->resize(fixed);
    }
    for (IconControl& icon : m_icons)
        ShowIcon(icon);
    const double scale = ClampScale(m_widget->devicePixelRatioF());
    if (scale == m_surface.scale)
        return;
    // A shared-memory presenter gives the new size a segment of its own, and
    // the picture is the toolkit's to paint where none is to be had.
    m_surface.ResizeLogical(m_clientSize.width(), m_clientSize.height(), scale);
    if (m_client != nullptr) {
        m_client->FollowScale();
        if (m_pictureChosen)
            m_outputs.Follow(*m_client, m_surface);
        m_client->update();
    }
    m_wnd.Invalidate();
}

void QtNativeWindow::ShowIcon(IconControl& control) {
    // Drawn from an image of the icon's size in device pixels at the
    // window's scale, which the label then shows pixel for pixel; again
    // whenever that scale changes.
    const qreal scale = m_widget->devicePixelRatioF();
    if (control.scale == scale)
        return;
    control.scale = scale;
    const int device = int(std::lround(kIconSize * scale));
    if (QImage image = ToImage(*control.icon, device); !image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(qreal(device) / kIconSize);
        control.label->setPixmap(pixmap);
    }
}

void QtNativeWindow::AddControls(const DialogTemplate& tmpl, const DialogUnits& units) {
    // The template places its controls left to right; a language written
    // right to left has them mirrored, as the toolkit's layouts are.
    const QRect client(QPoint(0, 0), m_clientSize);
    const auto place = [&](const QRect& rect) {
        return QStyle::visualRect(m_client->layoutDirection(), client, rect);
    };
    for (const DialogControl& control : tmpl.controls) {
        const QRect area(units.X(control.x), units.Y(control.y), units.X(control.cx),
                         units.Y(control.cy));
        switch (control.kind) {
        case ControlKind::Icon: {
            // An icon control takes the icon's own size, whatever the template's
            // rectangle says, so the image is never squeezed.
            auto* label = new QLabel(m_client);
            label->setGeometry(place(QRect(area.x(), area.y(), kIconSize, kIconSize)));
            // A screen reader reads an image by its name alone: the icon is
            // the program's.
            label->setAccessibleName(Translated(u"%1 icon").arg(AppName()));
            if (HICON icon = LoadIconResource(control.iconId); icon != nullptr) {
                m_icons.push_back({label, icon});
                ShowIcon(m_icons.back());
            }
            break;
        }
        case ControlKind::Text: {
            // Plain text: an ampersand is shown as itself, never as a mnemonic.
            auto* label = new QLabel(m_client);
            label->setTextFormat(Qt::PlainText);
            label->setText(Translated(control.text));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setGeometry(place(area));
            break;
        }
        case ControlKind::DefaultButton:
        case ControlKind::Button: {
            auto* button = new QPushButton(Translated(control.text), m_client);
            button->setGeometry(place(area));
            const UINT id = UINT(control.id);
            QtTopLevelWidget* widget = m_widget;
            QObject::connect(button, &QPushButton::clicked, widget, [widget, id] {
                widget->SendInput(WM_COMMAND, MakeCommandWParam(id), 0);
            });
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

void QtNativeWindow::MakeMenuBar() {
    if (!m_wantsMenuBar || m_menuBar != nullptr)
        return;
    m_menuBar = new QMenuBar(m_widget);
    m_menuBar->setNativeMenuBar(false);
    // The desktop's style, but a lone Alt, or Esc on an open menu, leaves the
    // menu bar in no keyboard mode of its own: the style draws nothing for
    // that mode, so it would only swallow the next Esc, which must end the
    // dialog. Alt with a mnemonic still opens the menu.
    auto* style = new StyleWithout(QStyle::SH_MenuBar_AltKeyNavigation);
    style->setParent(m_menuBar);
    m_menuBar->setStyle(style);
    m_systemMenu = m_menuBar->addMenu(QStringLiteral("&") + AppName());
    // The toolkit announces the menu before it takes its size. A window torn
    // down from its own handler outlives this object, detached, and so does
    // its menu.
    QObject::connect(m_systemMenu, &QMenu::aboutToShow, m_widget, [this, widget = m_widget.data()] {
        if (widget->Target() != nullptr)
            MakeMenuEntries();
    });
    m_widget->layout()->setMenuBar(m_menuBar);
}

void QtNativeWindow::BeforeShowing() {
    // Made with the window's first show, so that a box shown before it, as
    // the hint is, waits for none of it; the bar, above the picture, is then
    // part of the size the window is placed by.
    MakeWindow();
    MakeMenuBar();
    ChoosePicture();
    PlaceOnce();
}

void QtNativeWindow::PlaceOnce() {
    if (m_placed)
        return;
    m_placed = true;
    // The size the layout fixes, known before the window is shown.
    if (QLayout* layout = m_widget->layout())
        layout->activate();
    PlaceOnScreen(*m_widget);
}

void QtNativeWindow::Show() {
    if (m_widget == nullptr)
        return;
    BeforeShowing();
    m_widget->show();
    m_widget->raise();
    m_widget->activateWindow();
}

bool QtNativeWindow::IsVisible() const {
    return m_widget != nullptr && m_widget->isVisible();
}

bool QtNativeWindow::IsMinimized() const {
    return m_widget != nullptr && m_widget->isMinimized();
}

void QtNativeWindow::Minimize() {
    if (m_widget == nullptr)
        return;
    // Minimised, the window is shown all the same.
    BeforeShowing();
    m_widget->showMinimized();
}

void QtNativeWindow::SetEnabled(bool enabled) {
    if (m_widget != nullptr)
        m_widget->setEnabled(enabled);
}

void QtNativeWindow::Present() {
    // At once, not at the loop's next turn: a frame drawn on a tick shows within the tick.
    if (m_client != nullptr && m_client->isVisible())
        m_client->Present();
}

void QtNativeWindow::SetIcon(HICON icon, bool big) {
    // The icons whose images make up the window icon: the small one only
    // when it is another icon than the big one.
    auto sources = [](HICON bigIcon, HICON smallIcon) {
        return std::pair(bigIcon, smallIcon != bigIcon ? smallIcon : nullptr);
    };
    // The CWnd still holds the icons shown so far.
    const HICON shownBig = m_wnd.GetIcon(TRUE);
    const HICON shownSmall = m_wnd.GetIcon(FALSE);
    const auto [bigIcon, smallIcon] = big ? sources(icon, shownSmall) : sources(shownBig, icon);
    // The same icon given again for the other size changes nothing, and its
    // images are not converted and kept a second time.
    if (m_widget == nullptr || std::pair(bigIcon, smallIcon) == sources(shownBig, shownSmall))
        return;
    // One icon with every size of both, so the desktop picks what it needs.
    std::vector<HICON> icons;
    for (HICON each : {bigIcon, smallIcon})
        if (each != nullptr)
            icons.push_back(each);
    const QIcon windowIcon =
        icons.empty() ? QIcon() : QIcon(new WindowIconEngine(std::move(icons)));
    m_widget->setWindowIcon(windowIcon);
    // The main window's icon stands for the program: the boxes that set none
    // of their own, the hint box and the About box, show it too.
    if (m_appWindow)
        QApplication::setWindowIcon(windowIcon);
}

void QtNativeWindow::SystemMenuChanged(const CMenu& menu) {
    if (!m_wantsMenuBar)
        return;
    m_menuItems = menu.Items();
    m_menuEntriesMade = false;
    // An open menu shows the change at once; a closed one as it next opens.
    if (m_systemMenu != nullptr && m_systemMenu->isVisible())
        MakeMenuEntries();
}

void QtNativeWindow::MakeMenuEntries() {
    if (m_systemMenu == nullptr || m_menuEntriesMade)
        return;
    m_menuEntriesMade = true;
    m_systemMenu->clear();
    for (const CMenu::Item& item : m_menuItems) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            m_systemMenu->addSeparator();
            continue;
        }
        // The entry's words are translated; its key, after a tab, the
        // toolkit names in the user's language itself.
        std::u16string_view text = item.text;
        QString shortcut;
        if (const std::size_t tab = text.find(u'\t'); tab != std::u16string_view::npos) {
            shortcut = ToQString(text.substr(tab + 1));
            text = text.substr(0, tab);
        }
        QAction* action = m_systemMenu->addAction(Translated(text));
        if (!shortcut.isEmpty()) {
            // Shown beside the entry; the key is the window manager's where
            // it binds one, and otherwise the window's own (IsCloseKey).
            action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        const UINT id = item.id;
        QtTopLevelWidget* widget = m_widget;
        // Queued: the command runs once the menu has closed, so a modal box it
        // opens does not run inside the menu's own event handling.
        QObject::connect(
            action, &QAction::triggered, widget,
            [widget, id] { widget->SendInput(WM_SYSCOMMAND, id, 0); }, Qt::QueuedConnection);
    }
}

void QtNativeWindow::AccessiblePartsChanged() {
    if (m_client != nullptr)
        m_client->AccessiblePartsChanged();
}

void QtNativeWindow::AccessibleFocusChanged() {
    if (m_client != nullptr)
        m_client->AccessibleFocusChanged();
}

} // namespace winsys
