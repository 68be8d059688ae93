// SPDX-License-Identifier: MIT
// Running the program's dialogs in a test: the backend in use, and waiting,
// from inside whatever loop runs, for the window a step of the test needs.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "view/winsys/dialog.h"
#include "view/winsys/qt/windows/backend.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/qt/windows/native_window.h"

namespace qttest {

// The Qt backend in use for a test's life, with a watchdog: a test that
// leaves a modal loop running would hang, and this ends the run instead. It
// never fires in a passing run.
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

// Runs `then` once `ready` gives a widget, checking every few milliseconds
// from inside whatever loop is running.
inline void Await(std::function<QWidget*()> ready, std::function<void(QWidget*)> then) {
    QTimer::singleShot(5, qApp, [ready = std::move(ready), then = std::move(then)]() mutable {
        if (QWidget* w = ready())
            then(w);
        else
            Await(std::move(ready), std::move(then));
    });
}

// The program's modal top-level window of that type, with that title unless null.
template <class W = QWidget>
std::function<QWidget*()> Shown(const char* title) {
    return [title]() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (title == nullptr || w->windowTitle() == QLatin1String(title)) &&
                qobject_cast<W*>(w) != nullptr && QApplication::activeModalWidget() == w)
                return w;
        return nullptr;
    };
}

} // namespace qttest
