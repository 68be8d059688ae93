// SPDX-License-Identifier: MIT
// The Qt backend in use for a test's life, with a watchdog: a test that
// leaves a modal loop running would hang, and this ends the run instead. It
// never fires in a passing run.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "view/winsys/qt/windows/backend.h"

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

} // namespace qttest
