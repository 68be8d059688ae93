// SPDX-License-Identifier: MIT
// What the workarounds that watch the program's windows share: a hook on
// each window as the toolkit makes its platform window.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QWindow>

namespace winsys::internals {

class WindowWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface && target->isWindowType() &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated)
            Made(static_cast<QWindow*>(target));
        return false;
    }

protected:
    // Once for each platform window made; a window may get another one after
    // it was destroyed, so connections made here are unique ones.
    virtual void Made(QWindow* window) = 0;
};

} // namespace winsys::internals
