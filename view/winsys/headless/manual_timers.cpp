// SPDX-License-Identifier: MIT
#include "view/winsys/headless/manual_timers.h"

#include <algorithm>

#include "view/winsys/wnd.h"

namespace winsys {

// Keeps window timers in a list and sends their WM_TIMER messages only while Advance moves the
// clock. A window and an id together name one timer, so starting it again replaces its period, due
// time and place in the order instead of adding a second.
void ManualTimers::Start(CWnd& wnd, UINT_PTR id, UINT periodMs) {
    // A period of 0 would leave the due time standing still, and Advance would never get past it.
    UINT period = std::max(periodMs, kMinimumPeriodMs);
    for (Timer& t : m_timers) {
        if (t.wnd == &wnd && t.id == id) {
            t.period = period;
            t.due = m_now + period;
            t.order = m_nextOrder++;
            return;
        }
    }
    m_timers.push_back(Timer{&wnd, id, period, m_now + period, m_nextOrder++});
}

bool ManualTimers::Stop(CWnd& wnd, UINT_PTR id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.wnd == &wnd && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

void ManualTimers::StopAll(CWnd& wnd) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.wnd == &wnd; });
}

bool ManualTimers::IsRunning(const CWnd& wnd, UINT_PTR id) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.wnd == &wnd && t.id == id; });
}

void ManualTimers::Advance(std::uint64_t ms) {
    const std::uint64_t target = m_now + ms;
    for (;;) {
        // A handler may start or stop timers, so the next one is looked up
        // afresh after every tick.
        auto next =
            std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == m_timers.end() || next->due > target)
            break;
        // The clock stands at the tick's own time during the handler, so a timer started there
        // counts from that moment.
        m_now = next->due;
        // Rescheduled, with window and id copied, before the message goes out: the handler may
        // change the list and invalidate the iterator. With period 100 from time 0, Advance(250)
        // ticks at 100 and 200 and leaves 300 due.
        next->due += next->period;
        CWnd* wnd = next->wnd;
        UINT_PTR id = next->id;
        wnd->SendMessage(WM_TIMER, WPARAM(id), 0);
    }
    m_now = target;
}

} // namespace winsys
