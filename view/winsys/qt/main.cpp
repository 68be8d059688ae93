// SPDX-License-Identifier: MIT
// The program's entry: starts the toolkit, puts the backend in place and runs
// the framework's main routine. The program itself writes no entry of its own.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "view/winsys/app.h"
#include "view/winsys/qt/internals/wayland_dropped_release.h"
#include "view/winsys/qt/present/wayland/wayland_display.h"
#include "view/winsys/qt/start/display_alarm.h"
#include "view/winsys/qt/start/session_bus_probe.h"
#include "view/winsys/qt/start/startup_messages.h"
#include "view/winsys/qt/start/translations.h"
#include "view/winsys/qt/windows/backend.h"
#include "view/winsys/qt/windows/convert.h"
#include "view/winsys/resources.h"

namespace {

QByteArray Environment(const char* name) {
    return qgetenv(name);
}

bool NeedsDisplay() {
    const QByteArray platform = Environment("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
}

// The toolkit asks no session bus for anything.
void DisableSessionBus() {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // Without a bus there is no desktop portal to ask either. The toolkit
    // (6.5 and later) would ask it for its settings all the same, and keep the
    // unanswered call until the program ends.
    if (!qEnvironmentVariableIsSet("QT_NO_XDG_DESKTOP_PORTAL"))
        qputenv("QT_NO_XDG_DESKTOP_PORTAL", "1");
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
    DisableSessionBus();
}

// The most a bus that does not answer costs the start. A bus that answers
// within it, however slowly, is used.
constexpr std::chrono::milliseconds kBusAnswer{2000};

// The toolkit would wait for a bus that takes the connection and never
// answers for ever: the program goes without it, and so without screen
// readers, whose bridge is on the bus. The bridge's own bus, the
// accessibility bus, is the launcher's to name; one that does not answer,
// or a launcher that does not, leaves the program without the bridge too,
// which the toolkit starts only where the session bus is its to use.
void LeaveASilentSessionBus() {
    QByteArray address = Environment("DBUS_SESSION_BUS_ADDRESS");
    // Without an address the library takes the bus in the runtime directory.
    if (address.isEmpty())
        address = QByteArray::fromStdString(
            winsys::UnixBusAddress((Environment("XDG_RUNTIME_DIR") + "/bus").toStdString()));
    const winsys::BusProbe probe = winsys::ProbeSessionBus(address.toStdString(), kBusAnswer);
    if (probe.bus == winsys::BusAnswer::Silent) {
        DisableSessionBus();
        winsys::SayOnceStarted(
            "the session bus does not answer; screen readers will not see the window");
        return;
    }
    if (probe.bus != winsys::BusAnswer::Answers)
        return;
    const bool silent =
        probe.launcher == winsys::BusAnswer::Silent ||
        (probe.launcher == winsys::BusAnswer::Answers &&
         winsys::ProbeBus(probe.accessibilityBus, kBusAnswer) == winsys::BusAnswer::Silent);
    if (!silent)
        return;
    DisableSessionBus();
    winsys::SayOnceStarted(
        "the accessibility bus does not answer; screen readers will not see the window");
}

// The file descriptors the program needs free as it starts: with its main
// window up it holds 11, the standard three among them, and the toolkit
// opens more for a moment as it loads its plugins. With fewer the toolkit
// aborts in its event loop's set-up, or drops a descriptor the X server
// sends and waits for it for ever.
constexpr rlim_t kFreeFiles = 13;

// Raises the process's limit of open files to what the start needs, where
// the hard limit allows; says so in one line and ends otherwise.
void HaveFilesToOpen() {
    rlimit limit{};
    // Only a limit far below the usual 1024 is worth counting against.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= 64)
        return;
    rlim_t open = 0;
    for (rlim_t fd = 0; fd < limit.rlim_cur; ++fd)
        if (fcntl(int(fd), F_GETFD) != -1)
            ++open;
    if (limit.rlim_cur - open >= kFreeFiles)
        return;
    const rlim_t needed = open + kFreeFiles;
    if (limit.rlim_max >= needed) {
        limit.rlim_cur = needed;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return;
    }
    winsys::Fail("too few open files: the limit is " +
                 QByteArray::number(qulonglong(limit.rlim_cur)) + " and " +
                 QByteArray::number(qulonglong(open)) + " are open; the start needs " +
                 QByteArray::number(qulonglong(kFreeFiles)) + " free");
}

// The end of a run on Wayland, once the main dialog has ended and the
// program has let go of all its windows. The toolkit's teardown there can
// hang: its event thread, stopped while a read is prepared for it, neither
// reads nor cancels the read, and its frame thread waits for that read for
// ever. Nothing the teardown does is the program's to keep: the program
// keeps no files or settings and offers nothing to the clipboard, and the
// compositor lets go of every object of a client whose connection closes.
// So the process ends without it, once the requests still in the
// connection's buffer are sent and the program's output written.
[[noreturn]] void EndWithoutTeardown(wl_display* display, int status) {
    wl_display_flush(display);
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check the sanitizers' runtime makes as the process exits,
    // which _Exit skips; a leak found ends the run with its failure status.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv) {
    // The program takes no arguments, and gives the toolkit none: its own
    // options would set the windows' title and direction, or have it read a
    // style sheet from disk. The platform is QT_QPA_PLATFORM's alone.
    char defaultName[] = "velmora";
    char* toolkitArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : defaultName, nullptr};
    int toolkitArgc = 1;
    // The X client library writes to its connections with writev, which on a
    // connection the server has closed raises SIGPIPE and ends the process
    // before the connection's error can be seen and said. Ignored, the write
    // fails instead, and each connection's owner (the toolkit's, the
    // picture's, the key filter's) finds its connection broken.
    std::signal(SIGPIPE, SIG_IGN);
    // A file grown past the limit on file sizes (ulimit -f) raises SIGXFSZ,
    // which would end the process as the picture's shared memory is sized.
    // Ignored, the growing fails with EFBIG, and a segment of that size is
    // one that cannot be had: the toolkit paints the picture instead.
    std::signal(SIGXFSZ, SIG_IGN);
    if (NeedsDisplay() && Environment("DISPLAY").isEmpty() &&
        Environment("WAYLAND_DISPLAY").isEmpty()) {
        std::fputs("velmora: no display: set DISPLAY or WAYLAND_DISPLAY\n", stderr);
        return 1;
    }
    // The Wayland library finds a display by name in XDG_RUNTIME_DIR, and
    // without one it complains on stderr itself, out of the toolkit's reach.
    const QByteArray wayland = Environment("WAYLAND_DISPLAY");
    if (winsys::UsesWayland() && !wayland.startsWith('/') &&
        Environment("XDG_RUNTIME_DIR").isEmpty()) {
        std::fprintf(stderr,
                     "velmora: cannot open Wayland display '%s': XDG_RUNTIME_DIR is not set\n",
                     winsys::WaylandDisplayName().constData());
        return 1;
    }
    winsys::SayUncaughtExceptions();
    winsys::HoldBackStartUpMessages();
    HaveFilesToOpen();
    UseOnlyARunningSessionBus();
    LeaveASilentSessionBus();
    // The menu bar stays in the window, so the desktop's global menu is not
    // looked for on the session bus.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // A server that takes the connection and never answers would hold the
    // toolkit's start for ever; the alarm bounds the start as a whole, the
    // toolkit announcing no moment its platform is connected.
    if (NeedsDisplay() && !winsys::DisplayName().isEmpty())
        winsys::StartDisplayWatch();

    QApplication application(toolkitArgc, toolkitArgv);
    winsys::EndDisplayWatch();
    if (NeedsDisplay())
        winsys::WatchTheFirstWindow();
    winsys::EndStartUp();
    // The desktop entry's id is the application id on Wayland; on X11 the
    // window class is the application's name, which the entry names as its
    // StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    QCoreApplication::setApplicationName(
        winsys::ToQString(winsys::FindVersionString(u"FileDescription")));
    QCoreApplication::setApplicationVersion(
        winsys::ToQString(winsys::FindVersionString(u"ProductVersion")));
    // The program's catalogues are installed beside it, at the same place
    // relative to its binary in every prefix and in the build tree.
    winsys::InstallTranslations(QCoreApplication::applicationDirPath() +
                                QStringLiteral("/" VELMORA_TRANSLATIONS_FROM_BIN));

    winsys::QtBackend backend;
    winsys::SetBackend(&backend);
    const int status = AfxWinMain();
    winsys::SetBackend(nullptr);
    winsys::internals::EndReleaseWatch();
    // A widget still alive is the teardown's to close, and a leak of the
    // program's that only the teardown shows the leak check: the toolkit
    // holds every widget until then.
    if (QApplication::allWidgets().isEmpty())
        if (wl_display* display = winsys::WaylandDisplay(); display != nullptr)
            EndWithoutTeardown(display, status);
    return status;
}
