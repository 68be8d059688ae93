/*
 * Keeps one routine and has the toolkit call it from its start-up routines, provided the platform
 * already has a name by then.
 */
#include "view/winsys/qt/internals/platform_start_routine.h"

#if VELMORA_QT_NEEDS_PLATFORM_START_ROUTINE

#include <QCoreApplication>
#include <QGuiApplication>

#include "view/winsys/qt/internals/probe.h"

namespace winsys::internals {
namespace {

Probe g_probe{"platform_start_routine", "the display's alarm ends once the toolkit has started"};
void (*g_routine)() = nullptr;

void OnStartUpRoutine() {
    if (QGuiApplication::platformName().isEmpty()) {
        g_probe.Missing("platform connected as its start-up routines run");
        return;
    }
    g_routine();
}

} // namespace

void CallOncePlatformIsConnected(void (*routine)()) {
    // Stored before registering, since qAddPreRoutine runs its function at once if the application
    // already exists.
    g_routine = routine;
    qAddPreRoutine(OnStartUpRoutine);
}

} // namespace winsys::internals

#endif
