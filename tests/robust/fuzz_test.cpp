// SPDX-License-Identifier: MIT
// Random input through the real dispatch of the main dialog: presses and
// releases anywhere, ticks of any id, paints and system commands, the About
// box opened in between, on the manual clock from a fixed seed.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "res/resource.h"
#include "robust_fixture.h"
#include "tests/support/close_ways.h"
#include "view/hold_controller.h"

namespace robust {
namespace {

// The run ends once this many presses and releases have been sent; the other
// messages come in between.
constexpr int kPressesAndReleases = 100'000;
// The full frame comparison is costly; it is made on every this many frames.
constexpr int kFrameCheckEvery = 256;

class Fuzz {
public:
    explicit Fuzz(std::uint64_t seed) : m_rng(seed) {}

    std::uint64_t Below(std::uint64_t n) { return m_rng() % n; }
    LONG Between(LONG lo, LONG hi) { return LONG(lo + LONG(Below(std::uint64_t(hi - lo) + 1))); }
    LONG Any() { return LONG(std::uint32_t(m_rng())); }

    // Mostly on or near the panel, often elsewhere in the client area, and
    // now and then far outside it, the ends of the 32-bit range included.
    LPARAM Point() {
        static constexpr LONG kExtremes[] = {INT_MIN, INT_MIN + 1, -1,  0,           599,
                                             600,     399,         400, INT_MAX - 1, INT_MAX};
        switch (Below(10)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            return MakePointLParam(Between(0, 70), Between(0, 170));
        case 5:
        case 6:
        case 7:
            return MakePointLParam(Between(-10, 610), Between(-10, 410));
        case 8:
            return MakePointLParam(Any(), Any());
        default:
            return MakePointLParam(kExtremes[Below(std::size(kExtremes))],
                                   kExtremes[Below(std::size(kExtremes))]);
        }
    }

    // A system command that does not close the window: the About range with
    // any low bits, minimise, move, or any other id.
    WPARAM SystemCommand() {
        switch (Below(4)) {
        case 0:
        case 1:
            return IDM_ABOUTBOX | WPARAM(Below(16));
        case 2:
            return Below(2) == 0 ? SC_MINIMIZE : SC_MOVE;
        default:
            for (;;) {
                WPARAM id = WPARAM(std::uint32_t(m_rng()));
                if ((id & 0xFFF0) != SC_CLOSE)
                    return id;
            }
        }
    }

private:
    std::mt19937_64 m_rng;
};

// The running timers of the dialog as a mask of ids 0 to 10.
unsigned RunningIds(winsys::HeadlessBackend& backend, const CWnd& dlg) {
    unsigned mask = 0;
    for (UINT_PTR id = 0; id <= 10; ++id)
        if (backend.Clock().IsRunning(dlg, id))
            mask |= 1u << id;
    return mask;
}

constexpr unsigned kActionIds = 0b111'1110;

using FuzzTest = RobustTest;

TEST_F(FuzzTest, RandomMessagesKeepTheShapeWholeAndEveryReleaseStopsAllTimers) {
    RunProgram([&](CMyVelmoraDlg& dlg) {
        const Corners corners = CornersOfStartingShape();
        const std::vector<winsys::Pixel> edgeless = FrameWithoutEdges(dlg);
        winsys::HeadlessWindow& window = *backend.WindowOf(dlg);
        Fuzz fuzz(0x5EED'0F'FE'57ull);

        int pressesAndReleases = 0;
        int ticks = 0;
        int abouts = 0;
        int nextFrameCheck = window.Presents() + kFrameCheckEvery;
        while (pressesAndReleases < kPressesAndReleases) {
            CPoint3D before[24];
            std::memcpy(before, g_shape, sizeof g_shape);
            const unsigned runningBefore = RunningIds(backend, dlg);
            const float stepBefore = g_step;
            // Only a tick of an action may change the shape.
            bool mayMove = false;

            const std::uint64_t kind = fuzz.Below(100);
            if (kind < 52) {
                const LPARAM at = fuzz.Point();
                dlg.SendMessage(WM_LBUTTONDOWN, WPARAM(fuzz.Below(0x100)), at);
                ++pressesAndReleases;
                const CPoint p = PointFromLParam(at);
                const int button = HitTestButton(p.x, p.y);
                if (button >= 0) {
                    ASSERT_EQ(Bits(g_step), Bits(StepOfButton(button)));
                    ASSERT_EQ(RunningIds(backend, dlg),
                              runningBefore | (1u << ActionOfButton(button)));
                } else {
                    ASSERT_EQ(Bits(g_step), Bits(stepBefore));
                    ASSERT_EQ(RunningIds(backend, dlg), runningBefore);
                }
            } else if (kind < 84) {
                dlg.SendMessage(WM_LBUTTONUP, WPARAM(fuzz.Below(0x100)), fuzz.Point());
                ++pressesAndReleases;
                ASSERT_EQ(backend.Clock().RunningCount(), 0u);
            } else if (kind < 90) {
                const UINT_PTR id = UINT_PTR(fuzz.Below(11));
                dlg.SendMessage(WM_TIMER, id, 0);
                mayMove = id >= 1 && id <= 6;
                ++ticks;
            } else if (kind < 96) {
                backend.Clock().Advance(fuzz.Below(400));
                mayMove = true;
            } else if (kind < 99) {
                dlg.SendMessage(WM_PAINT);
                // A minimised window is put back now and then, so that both
                // ways through the paint routine are taken.
                if (window.IsMinimized() && fuzz.Below(4) == 0)
                    window.SetMinimized(false);
            } else {
                const WPARAM command = fuzz.SystemCommand();
                if ((command & 0xFFF0) == IDM_ABOUTBOX) {
                    ++abouts;
                    mayMove = true;
                    // Most boxes get a script: time goes on while the box is
                    // open, and the box is closed one way or another; the
                    // rest are cancelled by the backend.
                    if (fuzz.Below(4) != 0) {
                        backend.QueueModal([&](CWnd& box) {
                            EXPECT_EQ(backend.ModalDepth(), 2);
                            EXPECT_FALSE(window.IsEnabled());
                            backend.Clock().Advance(fuzz.Below(400));
                            dlg.SendMessage(WM_PAINT);
                            // One draw past the ways of closing leaves the box open.
                            using velmora_test::kCloseWays;
                            const std::uint64_t way = fuzz.Below(std::size(kCloseWays) + 1);
                            if (way < std::size(kCloseWays))
                                kCloseWays[way].Close(box);
                        });
                    }
                }
                dlg.SendMessage(WM_SYSCOMMAND, command, fuzz.Any());
                ASSERT_EQ(backend.ModalDepth(), 1);
                ASSERT_TRUE(window.IsEnabled());
                ASSERT_EQ(backend.Windows().size(), 1u);
                ASSERT_TRUE(dlg.IsModalRunning());
            }

            const std::string fault = ShapeFault(corners);
            ASSERT_EQ(fault, "") << "after " << pressesAndReleases << " presses and releases";
            if (!mayMove) {
                ASSERT_EQ(std::memcmp(before, g_shape, sizeof g_shape), 0);
            }
            ASSERT_EQ(RunningIds(backend, dlg) & ~kActionIds, 0u);
            ASSERT_EQ(backend.Clock().RunningCount(),
                      std::size_t(std::popcount(RunningIds(backend, dlg))));
            if (window.Presents() >= nextFrameCheck) {
                nextFrameCheck = window.Presents() + kFrameCheckEvery;
                dlg.SendMessage(WM_PAINT);
                ASSERT_EQ(FrameFault(dlg.ClientSurface(), edgeless), "");
            }
        }

        dlg.SendMessage(WM_LBUTTONUP, 0, MakePointLParam(300, 200));
        EXPECT_EQ(backend.Clock().RunningCount(), 0u);
        // Nothing is left to move the shape once everything has stopped.
        CPoint3D still[24];
        std::memcpy(still, g_shape, sizeof g_shape);
        backend.Clock().Advance(10'000);
        EXPECT_EQ(std::memcmp(still, g_shape, sizeof g_shape), 0);

        EXPECT_GT(ticks, 1000);
        EXPECT_GT(abouts, 100);
        dlg.SendMessage(WM_PAINT);
        EXPECT_EQ(FrameFault(dlg.ClientSurface(), edgeless), "");
    });
    // No assertion of the layer fired on the way.
    EXPECT_TRUE(trace.empty()) << trace.front();
}

} // namespace
} // namespace robust
