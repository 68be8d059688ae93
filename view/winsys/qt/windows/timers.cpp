// SPDX-License-Identifier: MIT
#include "view/winsys/qt/windows/timers.h"

#include <QTimer>

#include <algorithm>
#include <climits>

#include "view/winsys/wnd.h"

namespace winsys {

// Keeps one repeating toolkit timer per pair of window and id and sends its ticks to the window as
// WM_TIMER; the timer holds a plain pointer, so a window's timers must be stopped before it is
// destroyed.
QtTimers::QtTimers() = default;

QtTimers::~QtTimers() = default;

void QtTimers::Start(CWnd& wnd, UINT_PTR id, UINT periodMs) {
    // Raised to the minimum, then capped, as the toolkit takes an int: 3000000000 becomes
    // 2147483647.
    const int period =
        int(std::min<UINT>(std::max(periodMs, TimerService::kMinimumPeriodMs), INT_MAX));
    const auto key = std::make_pair(static_cast<const CWnd*>(&wnd), id);
    if (auto it = m_timers.find(key); it != m_timers.end()) {
        // An id already running starts its wait afresh with the new period, without a second
        // timer.
        it->second->start(period);
        return;
    }
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    CWnd* target = &wnd;
    QObject::connect(timer, &QTimer::timeout, timer,
                     [target, id] { target->SendMessage(WM_TIMER, WPARAM(id), 0); });
    m_timers.emplace(key, timer);
    timer->start(period);
}

bool QtTimers::Stop(CWnd& wnd, UINT_PTR id) {
    auto it = m_timers.find(std::make_pair(static_cast<const CWnd*>(&wnd), id));
    if (it == m_timers.end())
        return false;
    Retire(it->second);
    m_timers.erase(it);
    return true;
}

void QtTimers::StopAll(CWnd& wnd) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == &wnd) {
            Retire(it->second);
            // The erased iterator is invalid, so the loop goes on from the one returned.
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void QtTimers::Retire(QTimer* timer) {
    // A timer may be stopped from its own tick, so it is deleted later, not here.
    timer->stop();
    // Cuts the link to the window now, as the timer object lives on until its deferred deletion.
    timer->disconnect();
    timer->deleteLater();
}

} // namespace winsys
