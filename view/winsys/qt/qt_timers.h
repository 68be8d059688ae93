// Window timers on the toolkit's precise timers, which keep their schedule
// rather than drifting by the time each tick takes.
#pragma once

#include <QObject>

#include <map>
#include <memory>
#include <utility>

#include "view/winsys/backend.h"

class QTimer;

namespace winsys {

class QtTimers : public TimerService {
public:
    QtTimers();
    ~QtTimers() override;

    void Start(CWnd& wnd, UINT_PTR id, UINT periodMs) override;
    bool Stop(CWnd& wnd, UINT_PTR id) override;
    void StopAll(CWnd& wnd) override;

    // The running timer, or null; for tests.
    QTimer* Find(const CWnd& wnd, UINT_PTR id) const;

private:
    void Retire(QTimer* timer);

    // Parent of every timer, so none outlives the service.
    std::unique_ptr<QObject> m_owner;
    std::map<std::pair<const CWnd*, UINT_PTR>, QTimer*> m_timers;
};

} // namespace winsys
