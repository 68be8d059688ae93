// SPDX-License-Identifier: MIT
#include "view/winsys/qt/input/held_key_filter.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "view/winsys/qt/input/held_keys.h"
#include "view/winsys/qt/start/startup_messages.h"

namespace winsys {
namespace {

class HeldKeyFilter : public QObject, public QAbstractNativeEventFilter {
public:
    // Null, with the reason in `whyNot`, where the server reports no presses.
    static HeldKeyFilter* Open(QByteArray& whyNot);
    ~HeldKeyFilter() override;

    bool eventFilter(QObject* receiver, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    HeldKeyFilter(xcb_connection_t* connection, std::uint8_t opcode);
    // Takes in the reports the server has sent, without waiting.
    void Read();
    // Takes in every report the server sent before now: the answer to a
    // request comes after them.
    void Catch();
    bool Broken() const { return xcb_connection_has_error(m_connection) != 0; }

    xcb_connection_t* m_connection;
    std::uint8_t m_opcode;
    std::unique_ptr<QSocketNotifier> m_readable;
    HeldKeys m_keys;
};

HeldKeyFilter::HeldKeyFilter(xcb_connection_t* connection, std::uint8_t opcode)
    : m_connection(connection), m_opcode(opcode),
      m_readable(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                   QSocketNotifier::Read)) {
    connect(m_readable.get(), &QSocketNotifier::activated, this, [this] { Read(); });
}

HeldKeyFilter::~HeldKeyFilter() {
    m_readable.reset();
    xcb_disconnect(m_connection);
}

HeldKeyFilter* HeldKeyFilter::Open(QByteArray& whyNot) {
    // $DISPLAY's, as the toolkit's is: the program gives it no -display.
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const auto fail = [&](const char* why) {
        whyNot = why;
        xcb_disconnect(connection);
        return nullptr;
    };
    if (xcb_connection_has_error(connection) != 0)
        return fail("cannot connect to the display a second time");
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
    if (input == nullptr || !input->present)
        return fail("the X server has no XInput extension");
    // Raw events go to every client that selects them on the root window
    // from 2.1 on; before, only while no grab is active.
    xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(
        connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
    const bool recent =
        version != nullptr && (version->major_version > 2 ||
                               (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent)
        return fail("the X server's XInput extension is older than 2.1");
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
        xcb_screen_next(&screen);
    if (screen.rem == 0)
        return fail("the display has no such screen");
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
    xcb_generic_error_t* error = xcb_request_check(
        connection,
        xcb_input_xi_select_events_checked(connection, screen.data->root, 1, &mask.head));
    if (error != nullptr) {
        std::free(error);
        return fail("the X server does not report key presses");
    }
    return new HeldKeyFilter(connection, input->major_opcode);
}

void HeldKeyFilter::Read() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC && raw->extension == m_opcode &&
            raw->event_type == XCB_INPUT_RAW_KEY_PRESS)
            m_keys.Reported(raw->detail, raw->time);
        std::free(event);
    }
    if (Broken())
        m_readable->setEnabled(false);
}

void HeldKeyFilter::Catch() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    Read();
}

bool HeldKeyFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    // A press another client sent is no repeat of the server's, and has no
    // raw report.
    const auto* event = static_cast<const xcb_key_press_event_t*>(message);
    if (event->response_type == (XCB_KEY_PRESS | 0x80))
        m_keys.Sent(event->detail, event->time);
    return false;
}

bool HeldKeyFilter::eventFilter(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::Hide &&
        type != QEvent::FocusOut)
        return false;
    // What the platform delivers goes to a window; its widgets get it from there.
    auto* window = qobject_cast<QWindow*>(receiver);
    if (window == nullptr)
        return false;
    if (type == QEvent::Hide || type == QEvent::FocusOut) {
        m_keys.Left(window);
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!event->spontaneous() || key->nativeScanCode() == 0 || Broken())
        return false;
    const HeldKeys::Keycode code = key->nativeScanCode();
    const auto time = static_cast<HeldKeys::Time>(key->timestamp());
    if (!m_keys.Knows(code, time))
        Read();
    if (!m_keys.Knows(code, time))
        Catch();
    if (Broken() || m_keys.Deliver(code, time, window))
        return false;
    // Taken here: neither a shortcut nor the window's own key.
    event->accept();
    return true;
}

} // namespace

void RouteHeldKeys() {
    static QPointer<HeldKeyFilter> filter;
    if (!filter.isNull() || qApp == nullptr ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    QByteArray whyNot;
    filter = HeldKeyFilter::Open(whyNot);
    if (filter.isNull()) {
        SayOnceStarted(whyNot + ": a key held down in a box may reach the window behind it");
        return;
    }
    // The application takes it along as it goes.
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
    qApp->installNativeEventFilter(filter);
}

} // namespace winsys
