#include "view/winsys/qt/internals/wayland_exit_reads.h"

#if VELMORA_QT_NEEDS_WAYLAND_EXIT_READS

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <thread>

#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/present/wayland/wayland.h"
#include "view/winsys/qt/start/display_alarm.h"

namespace winsys::internals {
namespace {

Probe g_probe{"wayland_exit_reads", "the toolkit is torn down with its event thread as it is"};

// Takes the call that the toolkit's Wayland event thread posts to the main
// thread once it has read, which would have the main thread dispatch what was
// read and prepare the thread's next read. Notes that it came.
class HandOverWatch : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::MetaCall ||
            !target->inherits("QtWaylandClient::QWaylandDisplay"))
            return false;
        handedOver = true;
        return true;
    }

    bool handedOver = false;
};

// How long the event thread may take to hand over what it read.
constexpr auto kHandOver = std::chrono::seconds(1);

} // namespace

// A round trip from the main thread ends only once every read prepared
// before it has been done: the event thread has read too, or had read before
// and waits already. Either way it posts the main thread its call, once, and
// then waits to be asked to read again; it is stopped while it waits. The
// call is taken here and never run, so no read is prepared again. Until it is
// posted the thread may post it at any moment, also while the toolkit is
// being torn down, after the application's event dispatcher has gone and
// before the thread is stopped; so the main thread waits for it first.
void FinishWaylandReads() {
    wl_display* display = WaylandDisplay();
    const WaylandCalls* wayland = Wayland();
    if (display == nullptr || wayland == nullptr)
        return;
    // A compositor that stops answering is bounded as at the start.
    StartDisplayWatch();
    wayland->displayRoundtrip(display);
    EndDisplayWatch();

    HandOverWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    const auto end = std::chrono::steady_clock::now() + kHandOver;
    for (;;) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (watch.handedOver || std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::instance()->removeEventFilter(&watch);
    if (!watch.handedOver)
        g_probe.Missing("call from QtWaylandClient::QWaylandDisplay's event thread after the round "
                        "trip");
}

} // namespace winsys::internals

#endif
