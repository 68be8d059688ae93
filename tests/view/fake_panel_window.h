// SPDX-License-Identifier: MIT
// A window for HoldController and ButtonFocus with nothing behind it: timers
// on a clock that moves only when told to, and a record of the frames drawn,
// the invalidations and the accessible focus.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "scene/shape.h"
#include "view/button_focus.h"
#include "view/hold_controller.h"

namespace panel_fake {

class FakeWindow final : public HoldController::Window, public ButtonFocus::Window {
public:
    void StartTimer(UINT_PTR id, UINT periodMs) override {
        EXPECT_EQ(periodMs, 100u) << "timer " << id;
        StopTimer(id);
        m_timers.push_back({id, periodMs, m_now + periodMs});
    }
    void StopTimer(UINT_PTR id) override {
        std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
    }
    void DrawFrame() override {
        ++frames;
        drawnX0 = g_shape[0].x;
    }
    void InvalidateFrame() override { ++invalidations; }
    void MoveAccessibleFocus(int button) override { accessibleFocus = button; }

    // Moves the clock on by `ms`, giving `tick` every timer that falls due on
    // the way, in time order; timers due together tick in the order they
    // were started. The list is kept in that order: a restart puts a timer
    // last, and min_element takes the first of equals.
    void Advance(std::uint64_t ms, const std::function<void(UINT_PTR)>& tick) {
        const std::uint64_t target = m_now + ms;
        for (;;) {
            auto next =
                std::min_element(m_timers.begin(), m_timers.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
            if (next == m_timers.end() || next->due > target)
                break;
            m_now = next->due;
            next->due += next->period;
            const UINT_PTR id = next->id;
            ++ticks;
            tick(id);
        }
        m_now = target;
    }

    std::set<UINT_PTR> Running() const {
        std::set<UINT_PTR> ids;
        for (const Timer& t : m_timers)
            ids.insert(t.id);
        return ids;
    }

    int frames = 0;
    float drawnX0 = 0.0f; // g_shape[0].x as the last frame was drawn
    int ticks = 0;
    int invalidations = 0;
    int accessibleFocus = 0; // the dialog gives the first button the accessible focus at the start

private:
    struct Timer {
        UINT_PTR id;
        UINT period;
        std::uint64_t due;
    };
    std::vector<Timer> m_timers;
    std::uint64_t m_now = 0;
};

} // namespace panel_fake
