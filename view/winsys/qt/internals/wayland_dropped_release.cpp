// SPDX-License-Identifier: MIT
#include "view/winsys/qt/internals/wayland_dropped_release.h"

#if VELMORA_QT_NEEDS_WAYLAND_DROPPED_RELEASE

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <linux/input-event-codes.h>

#include <wayland-client-protocol.h>

#include "view/winsys/qt/internals/probe.h"
#include "view/winsys/qt/present/wayland/wayland_display.h"

#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY
#include "view/winsys/qt/internals/native_resource.h"
#else
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#endif

namespace winsys::internals {
namespace {

Probe g_probe{"wayland_dropped_release",
              "a hold whose release no window gets goes on until the next click"};

// The newest pointer version whose every event the listener below takes: the
// compositor sends the events of the seat's version, and an event the
// listener has no entry for would be called through a null pointer.
constexpr std::uint32_t kListenerVersion = std::max({
    WL_POINTER_BUTTON_SINCE_VERSION,
    WL_POINTER_FRAME_SINCE_VERSION,
    WL_POINTER_AXIS_DISCRETE_SINCE_VERSION,
    WL_POINTER_AXIS_VALUE120_SINCE_VERSION,
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION,
#endif
});

struct Watch {
    wl_event_queue* queue = nullptr;
    wl_pointer* pointer = nullptr;
    std::uint32_t version = 0;
    // The left button's last event, on the program's pointer, was a release.
    bool released = false;
    // The last of the pointer's enter and leave events was a leave.
    bool taken = false;
    // Drains the queue at each turn of the event loop, hold or not.
    QMetaObject::Connection drain;
};
Watch g_watch;

template <typename... Arguments>
void Ignore(void*, wl_pointer*, Arguments...) {}

// Whichever surface: a leave names one that the toolkit has destroyed as null.
void Enter(void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {
    g_watch.taken = false;
}

void Leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {
    g_watch.taken = true;
}

void Button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
            std::uint32_t state) {
    if (button == BTN_LEFT)
        g_watch.released = state == WL_POINTER_BUTTON_STATE_RELEASED;
}

const wl_pointer_listener& Listener() {
    static const wl_pointer_listener listener = [] {
        wl_pointer_listener made{};
        made.enter = &Enter;
        made.leave = &Leave;
        made.motion = &Ignore;
        made.button = &Button;
        made.axis = &Ignore;
        made.frame = &Ignore;
        made.axis_source = &Ignore;
        made.axis_stop = &Ignore;
        made.axis_discrete = &Ignore;
        made.axis_value120 = &Ignore;
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
        made.axis_relative_direction = &Ignore;
#endif
        return made;
    }();
    return listener;
}

wl_seat* ToolkitSeat() {
#if VELMORA_QT_NEEDS_WAYLAND_PRIVATE_DISPLAY
    return static_cast<wl_seat*>(IntegrationResource("wl_seat"));
#else
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland != nullptr ? wayland->seat() : nullptr;
#endif
}

void Drain() {
    // Without a queue, as on X11, nothing is asked of the toolkit: a hold
    // checks its button at every turn of the event loop.
    if (g_watch.queue == nullptr)
        return;
    if (wl_display* display = WaylandDisplay())
        wl_display_dispatch_queue_pending(display, g_watch.queue);
}

// The pointer, on a queue that only the main thread dispatches, so that its
// listener is set before any of its events is dispatched.
void MakePointer(wl_display* display) {
    wl_seat* seat = ToolkitSeat();
    if (seat == nullptr) {
        g_probe.Missing("wl_seat");
        return;
    }
    const std::uint32_t version = wl_seat_get_version(seat);
    if (version > kListenerVersion) {
        g_probe.Missing("wl_seat of a version whose pointer events the program knows");
        return;
    }
    g_watch.queue = wl_display_create_queue(display);
    if (g_watch.queue == nullptr)
        return;
    auto* onQueue = static_cast<wl_seat*>(wl_proxy_create_wrapper(seat));
    if (onQueue == nullptr)
        return;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(onQueue), g_watch.queue);
    g_watch.pointer = wl_seat_get_pointer(onQueue);
    wl_proxy_wrapper_destroy(onQueue);
    if (g_watch.pointer == nullptr)
        return;
    g_watch.version = version;
    wl_pointer_add_listener(g_watch.pointer, &Listener(), nullptr);
    wl_display_flush(display);
    g_watch.drain = QObject::connect(QAbstractEventDispatcher::instance(),
                                     &QAbstractEventDispatcher::aboutToBlock,
                                     QCoreApplication::instance(), &Drain);
}

} // namespace

void WatchLeftRelease() {
    static bool tried = false;
    wl_display* display = WaylandDisplay();
    if (display == nullptr)
        return;
    if (!tried) {
        tried = true;
        MakePointer(display);
    }
    Drain();
    g_watch.released = false;
    g_watch.taken = false;
}

bool LeftReleaseSeen() {
    Drain();
    return g_watch.released;
}

bool PointerTaken() {
    Drain();
    return g_watch.taken;
}

void EndReleaseWatch() {
    QObject::disconnect(g_watch.drain);
    wl_display* display = WaylandDisplay();
    if (g_watch.queue == nullptr || display == nullptr)
        return;
    if (g_watch.pointer != nullptr) {
        if (g_watch.version >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(g_watch.pointer);
        else
            wl_pointer_destroy(g_watch.pointer);
        g_watch.pointer = nullptr;
    }
    wl_event_queue_destroy(g_watch.queue);
    g_watch.queue = nullptr;
    wl_display_flush(display);
}

} // namespace winsys::internals

#endif
