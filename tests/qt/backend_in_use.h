// SPDX-License-Identifier: MIT
// The Qt backend in use for a test's life, with a watchdog: a test that
// leaves a modal loop running would hang, and this ends the run instead. It
// never fires in a passing run.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "view/winsys/dialog.h"
#include "view/winsys/qt/windows/backend.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/qt/windows/native_window.h"

namespace qttest {

class BackendInUse {
public:
    BackendInUse() : m_watchdog(new QTimer) {
        winsys::SetBackend(&backend);
        m_watchdog->setSingleShot(true);
        QObject::connect(m_watchdog, &QTimer::timeout, [] {
            std::fputs("qt test: a modal loop did not end\n", stderr);
            std::fflush(stderr);
            std::_Exit(2);
        });
        m_watchdog->start(60000);
    }
    ~BackendInUse() {
        delete m_watchdog;
        winsys::SetBackend(nullptr);
    }
    BackendInUse(const BackendInUse&) = delete;
    BackendInUse& operator=(const BackendInUse&) = delete;

    winsys::QtBackend backend;

private:
    QTimer* m_watchdog;
};

// The dialog's picture once its modal loop runs and the picture has the
// keyboard focus, the window being active; null until then.
inline QWidget* FocusedPicture(CDialog& dlg) {
    if (!dlg.IsModalRunning())
        return nullptr;
    QWidget* client = static_cast<winsys::QtNativeWindow*>(dlg.Native())->Client();
    return client->hasFocus() ? client : nullptr;
}

} // namespace qttest
