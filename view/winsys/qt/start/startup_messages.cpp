// SPDX-License-Identifier: MIT
#include "view/winsys/qt/start/startup_messages.h"

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <unistd.h>

namespace winsys {
namespace {

// The toolkit logs from whichever thread has something to say, its Wayland
// event thread among them, also while the main thread is still starting up.
// The lock keeps a message from going into the held-back list after it has
// been written out.
std::mutex g_heldBackLock;
bool g_startingUp = true;
QStringList g_heldBack;
std::atomic<QtMessageHandler> g_previousHandler = nullptr;

QByteArray Environment(const char* name) {
    return qgetenv(name);
}

// When no platform asked for is one the toolkit has, that is the fault, not
// the display. The toolkit's start-up failure lists the platforms it has.
QByteArray UnknownPlatform(const QString& reason) {
    static constexpr QStringView kListed = u"Available platform plugins are: ";
    const qsizetype at = reason.indexOf(kListed);
    QStringList requested;
    // A list separated by ';' of names, each with its options after a ':'.
    const QByteArray platforms = Environment("QT_QPA_PLATFORM");
    for (const QString& entry : QString::fromLocal8Bit(platforms).split(u';', Qt::SkipEmptyParts))
        requested.append(entry.section(u':', 0, 0));
    if (at < 0 || requested.isEmpty())
        return {};
    QString list = reason.mid(at + kListed.size()).section(u'\n', 0, 0).trimmed();
    if (list.endsWith(u'.'))
        list.chop(1);
    QStringList available = list.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    if (std::any_of(requested.cbegin(), requested.cend(),
                    [&](const QString& name) { return available.contains(name); }))
        return {};
    available.sort();
    return "unknown platform '" + platforms +
           "' (available: " + available.join(QStringLiteral(", ")).toLocal8Bit() + ")";
}

// The platform named in the toolkit's word that it could not load it, which
// it says both when the plugin's library cannot be loaded (as where memory
// is short) and when the plugin cannot connect; empty when it said neither.
QByteArray PluginNotLoaded() {
    static constexpr QStringView kNotLoaded = u"Could not load the Qt platform plugin \"";
    // What the X11 and the Wayland plugins say when the connection fails.
    static constexpr QStringView kNotConnected[] = {u"could not connect to display",
                                                    u"Failed to create wl_display"};
    QByteArray platform;
    for (const QString& line : std::as_const(g_heldBack)) {
        for (const QStringView connect : kNotConnected)
            if (line.contains(connect))
                return {};
        if (const qsizetype at = line.indexOf(kNotLoaded); at >= 0)
            platform = line.mid(at + kNotLoaded.size()).section(u'"', 0, 0).toLocal8Bit();
    }
    return platform;
}

[[noreturn]] void FailToStart(const QString& reason) {
    if (const QByteArray unknown = UnknownPlatform(reason); !unknown.isEmpty())
        Fail(unknown);
    if (const QByteArray platform = PluginNotLoaded(); !platform.isEmpty())
        Fail("cannot load the toolkit's platform plugin '" + platform + "'");
    if (const QByteArray display = DisplayName(); !display.isEmpty())
        Fail("cannot open " + display);
    Fail("cannot start the window system: " + reason.section(u'\n', 0, 0).toLocal8Bit());
}

// How the toolkit reports that the display server closed the connection: on
// X11 with a warning before it exits, on Wayland with a fatal message.
bool SaysConnectionLost(const QString& text) {
    return text.startsWith(u"The X11 connection broke") ||
           text.startsWith(u"The Wayland connection broke");
}

// Whether the message was held back; false once the start-up has ended.
bool HeldBack(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::unique_lock lock(g_heldBackLock);
    if (!g_startingUp)
        return false;
    if (type == QtFatalMsg)
        FailToStart(text);
    g_heldBack.append(qFormatLogMessage(type, context, text));
    return true;
}

// How the toolkit's Wayland platform reports a window's buffer that cannot
// be had, which it then goes on to draw into: the reason after it, or empty.
QString BufferFailure(const QString& text) {
    static constexpr QStringView kBuffer = u"QWaylandShmBuffer: ";
    static constexpr QStringView kFailed = u"failed: ";
    if (!text.startsWith(kBuffer))
        return {};
    const QString reason = text.mid(kBuffer.size());
    return reason.startsWith(kFailed) ? reason.mid(kFailed.size()) : reason;
}

// The toolkit goes on after a thread of its own failed to start, as where
// memory or processes are short, and then waits for it for ever: for its X11
// events, say. It says so, with the system's reason, and the program ends.
QByteArray ThreadNotStarted(const QString& text) {
    static constexpr QStringView kNotStarted = u"QThread::start: Thread creation error";
    if (!text.startsWith(kNotStarted))
        return {};
    const QString reason = text.mid(kNotStarted.size()).trimmed();
    return "cannot start a thread" + (reason.isEmpty() ? QByteArray() : ' ' + reason.toLocal8Bit());
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if ((type == QtWarningMsg || type == QtFatalMsg) && SaysConnectionLost(text))
        Fail("lost the connection to " + DisplayName());
    // A file the size of the window that cannot be made, past the limit on
    // file sizes say, leaves the toolkit without memory to draw the window
    // in, and it would crash in the attempt.
    if (const QString failure = BufferFailure(text); type == QtWarningMsg && !failure.isEmpty())
        Fail("cannot make the memory to draw a window in: " + failure.toLocal8Bit());
    if (const QByteArray thread = ThreadNotStarted(text); !thread.isEmpty())
        Fail(thread);
    if (HeldBack(type, context, text))
        return;
    // Any other fatal message while the program runs.
    if (type == QtFatalMsg)
        Fail(text.section(u'\n', 0, 0).toLocal8Bit());
    if (const QtMessageHandler previous = g_previousHandler.load(); previous != nullptr)
        previous(type, context, text);
}

} // namespace

bool UsesWayland() {
    const QByteArray platform = Environment("QT_QPA_PLATFORM");
    return platform.startsWith("wayland") ||
           (platform.isEmpty() && Environment("DISPLAY").isEmpty() &&
            !Environment("WAYLAND_DISPLAY").isEmpty());
}

QByteArray WaylandDisplayName() {
    const QByteArray name = Environment("WAYLAND_DISPLAY");
    return name.isEmpty() ? QByteArrayLiteral("wayland-0") : name;
}

QByteArray DisplayName() {
    if (UsesWayland())
        return "Wayland display '" + WaylandDisplayName() + "'";
    if (!Environment("DISPLAY").isEmpty())
        return "display '" + Environment("DISPLAY") + "'";
    return {};
}

bool FirstFailure() {
    static std::atomic_flag failed = ATOMIC_FLAG_INIT;
    return !failed.test_and_set();
}

void Fail(const QByteArray& reason) {
    // The first failure's thread says it and ends the process, this thread
    // with it.
    if (!FirstFailure())
        for (;;)
            pause();
    const QByteArray line = "velmora: " + reason + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
    // Not abort(): no core dump and no crash report for a missing display.
    _exit(1);
}

void HoldBackStartUpMessages() {
    g_previousHandler = qInstallMessageHandler(OnMessage);
}

void SayUncaughtExceptions() {
    std::set_terminate([] {
        try {
            if (const std::exception_ptr uncaught = std::current_exception())
                std::rethrow_exception(uncaught);
        } catch (const std::bad_alloc&) {
            Fail("out of memory");
        } catch (const std::exception& e) {
            Fail(e.what());
        } catch (...) {
        }
        Fail("ended by an error it did not expect");
    });
}

void SayOnceStarted(const QByteArray& reason) {
    const QString line = QString::fromLocal8Bit("velmora: " + reason);
    {
        const std::unique_lock lock(g_heldBackLock);
        if (g_startingUp) {
            g_heldBack.append(line);
            return;
        }
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

void EndStartUp() {
    QStringList heldBack;
    {
        const std::unique_lock lock(g_heldBackLock);
        g_startingUp = false;
        heldBack.swap(g_heldBack);
    }
    // The toolkit started after all: what it said on the way is worth reading.
    for (const QString& line : std::as_const(heldBack))
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace winsys
