// The program's entry: starts the toolkit, puts the backend in place and runs
// the framework's main routine. The program itself writes no entry of its own.
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "view/winsys/app.h"
#include "view/winsys/qt/qt_backend.h"
#include "view/winsys/qt/qt_convert.h"
#include "view/winsys/resources.h"

namespace {

// Until the toolkit has started, its messages are held back: a display that
// cannot be opened makes it talk at length and then abort, and the user gets
// one line instead.
bool g_startingUp = true;
QStringList g_heldBack;
QtMessageHandler g_previousHandler = nullptr;

QByteArray Environment(const char* name) {
    return qgetenv(name);
}

bool UsesWayland() {
    const QByteArray platform = Environment("QT_QPA_PLATFORM");
    return platform.startsWith("wayland") ||
           (platform.isEmpty() && Environment("DISPLAY").isEmpty() &&
            !Environment("WAYLAND_DISPLAY").isEmpty());
}

[[noreturn]] void FailToStart(const QString& reason) {
    QByteArray line;
    if (UsesWayland() && !Environment("WAYLAND_DISPLAY").isEmpty())
        line = "velmora: cannot open Wayland display '" + Environment("WAYLAND_DISPLAY") + "'";
    else if (!Environment("DISPLAY").isEmpty())
        line = "velmora: cannot open display '" + Environment("DISPLAY") + "'";
    else
        line =
            "velmora: cannot start the window system: " + reason.section(u'\n', 0, 0).toLocal8Bit();
    line += '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
    // Not abort(): no core dump and no crash report for a missing display.
    _exit(1);
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_startingUp) {
        if (type == QtFatalMsg)
            FailToStart(text);
        g_heldBack.append(qFormatLogMessage(type, context, text));
        return;
    }
    if (type == QtFatalMsg) {
        // The display went away while the program ran.
        const QByteArray line = "velmora: " + text.section(u'\n', 0, 0).toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        std::fflush(stderr);
        _exit(1);
    }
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

} // namespace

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
    g_previousHandler = qInstallMessageHandler(OnMessage);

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
    return status;
}
