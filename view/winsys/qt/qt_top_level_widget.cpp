#include "view/winsys/qt/qt_top_level_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>
#include <xcb/xcb.h>

#include "view/winsys/message_map.h"
#include "view/winsys/qt/qt_client_widget.h"
#include "view/winsys/wnd.h"

namespace winsys {
namespace {

// A key pressed in a modal box belongs to the box until it is released. A
// box that closes on a key's press leaves the key down, and the X server's
// repeats of it, which come as presses alone (internals/xkb_detectable_repeat.h),
// then go to a window the box blocked, which would take them for new presses:
// Return held in a box would end the main dialog. Such a press, and its
// shortcut, go nowhere. Once the box is gone its key's release may reach no
// window of the program, the toolkit dropping it for the window that went,
// so a press there counts as a repeat only while the server says the key is
// still down.
class KeyOwners : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride &&
            type != QEvent::KeyRelease)
            return false;
        // What the platform delivers, to the window it is for; a widget
        // gets it from there.
        auto* window = qobject_cast<QWindow*>(receiver);
        if (window == nullptr || !event->spontaneous())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const quint32 code =
            key->nativeScanCode() != 0 ? key->nativeScanCode() : quint32(key->key());
        if (type == QEvent::KeyRelease) {
            m_down.erase(code);
            return false;
        }
        if (const auto held = m_down.find(code); held != m_down.end()) {
            const QWindow* owner = held->second.owner;
            const bool ownerGone = owner == nullptr || !owner->isVisible();
            if (owner != window &&
                std::find(held->second.blocked.begin(), held->second.blocked.end(), window) !=
                    held->second.blocked.end() &&
                (!ownerGone || IsDown(key->nativeScanCode()))) {
                event->accept();
                return true;
            }
            if (held->second.owner == window)
                return false;
        }
        Held& held = m_down[code];
        held.owner = window;
        held.blocked.clear();
        if (QGuiApplication::modalWindow() == window) {
            for (QWindow* other : QGuiApplication::topLevelWindows())
                if (other != window)
                    held.blocked.emplace_back(other);
        }
        return false;
    }

private:
    // Whether the X server has the key of that code down now; on a platform
    // that cannot say, it is taken for down.
    static bool IsDown(quint32 keycode) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr || x11->connection() == nullptr || keycode == 0 || keycode > 255)
            return true;
        xcb_connection_t* connection = x11->connection();
        xcb_query_keymap_reply_t* reply =
            xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
        if (reply == nullptr)
            return true;
        const bool down = (reply->keys[keycode / 8] & (1u << (keycode % 8))) != 0;
        std::free(reply);
        return down;
    }

    struct Held {
        QPointer<QWindow> owner;
        // The windows the box blocked as the key went down.
        std::vector<QPointer<QWindow>> blocked;
    };
    std::map<quint32, Held> m_down;
};

void WatchKeyOwners() {
    // One for each application object, which takes it along as it goes. Only
    // the X server repeats a key by itself: on Wayland the toolkit repeats it
    // for the surface that has the keyboard, and stops as the box goes, whose
    // release then reaches no window at all and would cost the next press.
    static QPointer<KeyOwners> owners;
    if (!owners.isNull() || qApp == nullptr ||
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    owners = new KeyOwners;
    owners->setParent(qApp);
    qApp->installEventFilter(owners);
}

} // namespace

QtTopLevelWidget::QtTopLevelWidget(CWnd& wnd, Qt::WindowFlags flags)
    : QDialog(nullptr, flags), m_wnd(&wnd) {
    WatchKeyOwners();
}

void QtTopLevelWidget::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_wnd == nullptr)
        return;
    // A count, not a flag, because a handler may send again: it then goes 1, 2, 1, 0, and
    // IsDispatching holds until the outermost call returns. The widget must outlive that call, as
    // the decrement touches it.
    ++m_dispatching;
    m_wnd->SendMessage(message, wParam, lParam);
    --m_dispatching;
}

void QtTopLevelWidget::SendInput(UINT message, WPARAM wParam, LPARAM lParam) {
    if (TakesInput())
        Send(message, wParam, lParam);
}

void QtTopLevelWidget::UpdateTarget() {
    if (m_wnd == nullptr)
        return;
    ++m_dispatching;
    m_wnd->UpdateWindow();
    --m_dispatching;
}

void QtTopLevelWidget::Detach() {
    // Cleared first, so that nothing the client's detaching sets off can reach the CWnd.
    m_wnd = nullptr;
    if (m_client != nullptr)
        m_client->Detach();
    m_client = nullptr;
}

bool QtTopLevelWidget::event(QEvent* event) {
    if (event->type() == QEvent::WindowBlocked)
        m_blocked = true;
    else if (event->type() == QEvent::WindowUnblocked)
        m_blocked = false;
    return QDialog::event(event);
}

void QtTopLevelWidget::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Shift+Enter is not
    // plain and falls through.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (TakesInput() && plain) {
        switch (event->key()) {
        case Qt::Key_Escape:
            SendInput(WM_COMMAND, MakeCommandWParam(IDCANCEL), 0);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The QPointer turns null when the button is deleted; then, or while it is disabled,
            // Enter sends IDOK.
            if (m_defaultButton != nullptr && m_defaultButton->isEnabled())
                m_defaultButton->click();
            else
                SendInput(WM_COMMAND, MakeCommandWParam(IDOK), 0);
            return;
        default:
            break;
        }
    }
    // Not the dialog's own handling: that would hide the window behind the CWnd's back.
    QWidget::keyPressEvent(event);
}

void QtTopLevelWidget::closeEvent(QCloseEvent* event) {
    // The window stays; the CWnd decides, as with its system menu's Close.
    event->ignore();
    SendInput(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void QtTopLevelWidget::changeEvent(QEvent* event) {
    if (m_client != nullptr) {
        if (event->type() == QEvent::ActivationChange && !isActiveWindow())
            m_client->FocusLeft();
        // A minimised window is unmapped, and the pointer's grab goes with it.
        else if (event->type() == QEvent::WindowStateChange && isMinimized())
            m_client->EndHold();
    }
    QDialog::changeEvent(event);
}

} // namespace winsys
