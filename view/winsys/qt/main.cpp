// The program's entry: starts the toolkit, puts the backend in place and runs
// the framework's main routine. The program itself writes no entry of its own.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <signal.h>
#include <thread>
#include <unistd.h>
#include <wayland-client-core.h>

#include "view/winsys/app.h"
#include "view/winsys/qt/qt_backend.h"
#include "view/winsys/qt/qt_convert.h"
#include "view/winsys/qt/qt_wayland.h"
#include "view/winsys/resources.h"

namespace {

// Until the toolkit has started, its messages are held back: a display that
// cannot be opened makes it talk at length and then abort, and the user gets
// one line instead.
bool g_startingUp = true;
QStringList g_heldBack;
QtMessageHandler g_previousHandler = nullptr;
// The -platform argument, which the toolkit prefers to QT_QPA_PLATFORM.
QByteArray g_platformArgument;

QByteArray Environment(const char* name) {
    return qgetenv(name);
}

bool UsesWayland() {
    const QByteArray platform = Environment("QT_QPA_PLATFORM");
    return platform.startsWith("wayland") ||
           (platform.isEmpty() && Environment("DISPLAY").isEmpty() &&
            !Environment("WAYLAND_DISPLAY").isEmpty());
}

// The display the toolkit connects to, as the messages name it: "display ':0'"
// or "Wayland display 'wayland-0'"; empty when none is set.
QByteArray DisplayName() {
    if (UsesWayland() && !Environment("WAYLAND_DISPLAY").isEmpty())
        return "Wayland display '" + Environment("WAYLAND_DISPLAY") + "'";
    if (!Environment("DISPLAY").isEmpty())
        return "display '" + Environment("DISPLAY") + "'";
    return {};
}

[[noreturn]] void Fail(const QByteArray& reason) {
    const QByteArray line = "velmora: " + reason + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
    // Not abort(): no core dump and no crash report for a missing display.
    _exit(1);
}

// The platforms asked for, as the toolkit reads them: a list separated by ';'
// of names, each with its options after a ':'.
QByteArray RequestedPlatforms() {
    return g_platformArgument.isEmpty() ? Environment("QT_QPA_PLATFORM") : g_platformArgument;
}

// When no platform asked for is one the toolkit has, that is the fault, not
// the display. The toolkit's start-up failure lists the platforms it has.
QByteArray UnknownPlatform(const QString& reason) {
    static constexpr QStringView kListed = u"Available platform plugins are: ";
    const qsizetype at = reason.indexOf(kListed);
    QStringList requested;
    for (const QString& entry :
         QString::fromLocal8Bit(RequestedPlatforms()).split(u';', Qt::SkipEmptyParts))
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
    return "unknown platform '" + RequestedPlatforms() +
           "' (available: " + available.join(QStringLiteral(", ")).toLocal8Bit() + ")";
}

[[noreturn]] void FailToStart(const QString& reason) {
    if (const QByteArray unknown = UnknownPlatform(reason); !unknown.isEmpty())
        Fail(unknown);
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

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if ((type == QtWarningMsg || type == QtFatalMsg) && SaysConnectionLost(text))
        Fail("lost the connection to " + DisplayName());
    if (g_startingUp) {
        if (type == QtFatalMsg)
            FailToStart(text);
        g_heldBack.append(qFormatLogMessage(type, context, text));
        return;
    }
    // Any other fatal message while the program runs.
    if (type == QtFatalMsg)
        Fail(text.section(u'\n', 0, 0).toLocal8Bit());
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, text);
}

void EndStartUp() {
    g_startingUp = false;
    // The toolkit started after all: what it said on the way is worth reading.
    for (const QString& line : std::as_const(g_heldBack))
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    g_heldBack.clear();
}

bool NeedsDisplay() {
    const QByteArray platform = Environment("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
}

// A display server that takes the connection and then never answers would
// hold the toolkit's connect for ever. An alarm bounds the wait: it is set
// before the toolkit connects and cleared as soon as the toolkit has its
// platform, so a live server is asked nothing more for it.
constexpr unsigned kAnswerSeconds = 10;
QByteArray g_silentLine;
struct sigaction g_previousAlarm;

void OnSilentDisplay(int) {
    // Only calls that are safe in a signal handler: the line was made before.
    const ssize_t written = write(STDERR_FILENO, g_silentLine.constData(), g_silentLine.size());
    static_cast<void>(written);
    _exit(1);
}

void EndDisplayWatch() {
    alarm(0);
    sigaction(SIGALRM, &g_previousAlarm, nullptr);
}

void StartDisplayWatch() {
    g_silentLine = "velmora: " + DisplayName() + " does not answer\n";
    struct sigaction action = {};
    action.sa_handler = OnSilentDisplay;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &g_previousAlarm);
    alarm(kAnswerSeconds);
}

void WatchDisplay() {
    StartDisplayWatch();
    // The toolkit runs its start-up routines once the platform is connected.
    qAddPreRoutine(EndDisplayWatch);
}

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

// On Wayland the toolkit reads the connection on a thread of its own, and
// that thread reads only once the main thread has prepared the read for it
// (the library's protocol for several readers). When the toolkit is torn
// down just after such a preparation, before the thread has taken it up, the
// thread stops without reading or cancelling, and the toolkit's other reader,
// the thread of its frame events, then waits for it for ever. A round trip
// from the main thread ends only once every read prepared before it has been
// done: the event thread has read too, or had read before and waits already.
// Either way it posts the main thread its call, once, and then waits to be
// asked to read again; it is stopped while it waits. The call is taken here
// and never run, so no read is prepared again. Until it is posted the thread
// may post it at any moment, also while the toolkit is being torn down, after
// the application's event dispatcher has gone and before the thread is
// stopped; so the main thread waits for it first.
void FinishWaylandReads() {
    auto* display =
        static_cast<wl_display*>(winsys::WaylandObject(QByteArrayLiteral("wl_display")));
    const winsys::WaylandCalls* wayland = winsys::Wayland();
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
}

// Where no session bus is given, the D-Bus library starts one of its own for
// the display when the toolkit first asks for the bus (its accessibility
// bridge does at start), and that bus outlives the program and leaves its
// address in the home directory. The program uses the session's bus, where
// the library would find one, and never starts one.
void UseOnlyARunningSessionBus() {
    if (!Environment("DBUS_SESSION_BUS_ADDRESS").isEmpty())
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

void ReadArguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "-platform" || arg == "--platform")
            g_platformArgument = argv[i + 1];
    }
}

} // namespace

// The toolkit's start asks whether it runs in a sandbox by looking for a file
// in the runtime directory, and asking for that directory creates one under
// TMPDIR, with a warning, when XDG_RUNTIME_DIR is unset or unsuitable. The
// program keeps nothing on disk, so lookups there are answered here, only
// reading XDG_RUNTIME_DIR; every other lookup is the toolkit's own.
QString QStandardPaths::locate(StandardLocation type, const QString& fileName,
                               LocateOptions options) {
    if (type == RuntimeLocation) {
        const QString directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!QDir::isAbsolutePath(directory))
            return {};
        const QFileInfo found(directory + u'/' + fileName);
        const bool exists = options.testFlag(LocateDirectory) ? found.isDir() : found.isFile();
        return exists ? found.absoluteFilePath() : QString();
    }
    using Locate = QString (*)(StandardLocation, const QString&, LocateOptions);
    static const auto toolkit = reinterpret_cast<Locate>(
        dlsym(RTLD_NEXT, "_ZN14QStandardPaths6locateENS_16StandardLocationERK7QString6QFlagsINS_"
                         "12LocateOptionEE"));
    return toolkit != nullptr ? toolkit(type, fileName, options) : QString();
}

int main(int argc, char** argv) {
    if (NeedsDisplay() && Environment("DISPLAY").isEmpty() &&
        Environment("WAYLAND_DISPLAY").isEmpty()) {
        std::fputs("velmora: no display: set DISPLAY or WAYLAND_DISPLAY\n", stderr);
        return 1;
    }
    // The Wayland library finds a display by name in XDG_RUNTIME_DIR, and
    // without one it complains on stderr itself, out of the toolkit's reach.
    const QByteArray wayland = Environment("WAYLAND_DISPLAY");
    if (UsesWayland() && !wayland.startsWith('/') && Environment("XDG_RUNTIME_DIR").isEmpty()) {
        std::fprintf(stderr,
                     "velmora: cannot open Wayland display '%s': XDG_RUNTIME_DIR is not set\n",
                     wayland.isEmpty() ? "wayland-0" : wayland.constData());
        return 1;
    }
    ReadArguments(argc, argv);
    g_previousHandler = qInstallMessageHandler(OnMessage);
    UseOnlyARunningSessionBus();
    // The menu bar stays in the window, so the desktop's global menu is not
    // looked for on the session bus.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    if (NeedsDisplay() && !DisplayName().isEmpty())
        WatchDisplay();

    QApplication application(argc, argv);
    EndStartUp();
    // The desktop entry's id is the application id on Wayland; on X11 the
    // window class is the application's name, which the entry names as its
    // StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    QCoreApplication::setApplicationName(
        winsys::ToQString(winsys::FindVersionString(u"FileDescription")));
    QCoreApplication::setApplicationVersion(
        winsys::ToQString(winsys::FindVersionString(u"ProductVersion")));

    winsys::QtBackend backend;
    winsys::SetBackend(&backend);
    const int status = AfxWinMain();
    winsys::SetBackend(nullptr);
    FinishWaylandReads();
    return status;
}
