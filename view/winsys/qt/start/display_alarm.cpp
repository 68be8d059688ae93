// SPDX-License-Identifier: MIT
#include "view/winsys/qt/start/display_alarm.h"

#include <QByteArray>

#include <signal.h>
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

} // namespace

void EndDisplayWatch() {
    if (!g_watching)
        return;
    g_watching = false;
    alarm(0);
    sigaction(SIGALRM, &g_previousAlarm, nullptr);
}

void StartDisplayWatch() {
    g_silentLine = "velmora: " + DisplayName() + " does not answer\n";
    struct sigaction action = {};
    action.sa_handler = OnSilentDisplay;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &g_previousAlarm);
    g_watching = true;
    alarm(kAnswerSeconds);
}

} // namespace winsys
