// SPDX-License-Identifier: MIT
// Window timers on the toolkit's precise timers, which keep their schedule
// rather than drifting by the time each tick takes. The service is the
// parent of every timer, so none outlives it.
#pragma once

#include <QObject>

#include <map>
#include <utility>

#include "view/winsys/backend.h"

class QTimer;

namespace winsys {

class QtTimers : public QObject, public TimerService {
public:
    QtTimers();
    ~QtTimers() override;

    void Start(CWnd& wnd, UINT_PTR id, UINT periodMs) override;
    bool Stop(CWnd& wnd, UINT_PTR id) override;
    void StopAll(CWnd& wnd) override;

private:
    void Retire(QTimer* timer);

    std::map<std::pair<const CWnd*, UINT_PTR>, QTimer*> m_timers;
};

} // namespace winsys
