// SPDX-License-Identifier: MIT
#include "view/winsys/qt/start/display_alarm.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "view/winsys/qt/start/startup_messages.h"

namespace winsys {
namespace {

constexpr unsigned kAnswerSeconds = 10;
QByteArray g_silentLine;
struct sigaction g_previousAlarm;
bool g_watching = false;

void OnSilentDisplay(int) {
    // A failure said already, perhaps by the thread this handler interrupts,
    // ends the program on its own.
    if (!FirstFailure())
        return;
    // Only calls that are safe in a signal handler: the line was made before.
    const ssize_t written = write(STDERR_FILENO, g_silentLine.constData(), g_silentLine.size());
    static_cast<void>(written);
    _exit(1);
}

// The process's limits that may be why a start does not finish: an address
// space limit, under which the toolkit and its libraries lose replies and
// threads, and fewer open files than the system's usual 1024, under which a
// file descriptor the X server sends is dropped and waited for.
QByteArray TightLimits() {
    QByteArrayList said;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        said.append("address space limited to " + QByteArray::number(limit.rlim_cur >> 20) +
                    " MiB");
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 1024)
        said.append("open files limited to " + QByteArray::number(limit.rlim_cur));
    return said.isEmpty() ? QByteArray() : " (" + said.join(", ") + ")";
}

void SetAlarm(const QByteArray& line) {
    g_silentLine = line + TightLimits() + '\n';
    struct sigaction action = {};
    action.sa_handler = OnSilentDisplay;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, g_watching ? nullptr : &g_previousAlarm);
    g_watching = true;
    alarm(kAnswerSeconds);
}

// Ends the watch once the first window's first expose has been handled, its
// picture painted and flushed: at the next turn of the event loop.
class FirstExpose : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                EndDisplayWatch();
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

void EndDisplayWatch() {
    if (!g_watching)
        return;
    g_watching = false;
    alarm(0);
    sigaction(SIGALRM, &g_previousAlarm, nullptr);
}

void StartDisplayWatch() {
    SetAlarm("velmora: " + DisplayName() + " does not answer");
}

void WatchTheFirstWindow() {
    SetAlarm("velmora: the start did not finish within " + QByteArray::number(kAnswerSeconds) +
             " s");
    QCoreApplication::instance()->installEventFilter(new FirstExpose);
}

} // namespace winsys
