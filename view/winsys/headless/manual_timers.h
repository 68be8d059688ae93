// SPDX-License-Identifier: MIT
// Window timers on a clock that moves only when told to, so tests drive time
// without sleeping.
#pragma once

#include <cstdint>
#include <vector>

#include "view/winsys/backend.h"

namespace winsys {

class ManualTimers : public TimerService {
public:
    void Start(CWnd& wnd, UINT_PTR id, UINT periodMs) override;
    bool Stop(CWnd& wnd, UINT_PTR id) override;
    void StopAll(CWnd& wnd) override;

    // Moves the clock on by `ms`, sending every tick that falls due on the
    // way, in time order (timers due at the same moment in the order they
    // were started).
    void Advance(std::uint64_t ms);
    std::uint64_t Now() const { return m_now; }
    bool IsRunning(const CWnd& wnd, UINT_PTR id) const;
    std::size_t RunningCount() const { return m_timers.size(); }

private:
    struct Timer {
        CWnd* wnd;
        UINT_PTR id;
        UINT period;
        std::uint64_t due;
        std::uint64_t order;
    };
    std::vector<Timer> m_timers;
    std::uint64_t m_now = 0;
    std::uint64_t m_nextOrder = 0;
};

} // namespace winsys
