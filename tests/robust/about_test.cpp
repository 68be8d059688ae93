// SPDX-License-Identifier: MIT
// The About box shown and closed a thousand times in one run: none of the
// showings leaves memory behind, and the main window goes on as before.
#include <gtest/gtest.h>

#include <malloc.h>

#include "app/aboutdlg.h"
#include "res/resource.h"
#include "robust_fixture.h"
#include "tests/support/close_ways.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime exports it; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace robust {
namespace {

constexpr int kShowings = 1'000;
// Showings before the first measurement, so that containers which keep
// their capacity have reached it.
constexpr int kWarmUp = 20;
// Room for a container that grows once more by chance; a leak of even a few
// bytes per showing goes well beyond it.
constexpr std::size_t kSlackBytes = 1024;

// Heap bytes in use. The sanitizer's allocator replaces the C library's, so
// under it the sanitizer is asked.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

using velmora_test::kCloseWays;

// The ways a box is closed are taken in turn, and after them one showing is
// left to the backend, which cancels a run that its script leaves open.
constexpr std::size_t kTurns = std::size(kCloseWays) + 1;

using AboutRepeatTest = RobustTest;

TEST_F(AboutRepeatTest, ThousandShowingsLeaveNoMemoryBehind) {
    RunProgram([&](CMyVelmoraDlg& dlg) {
        const winsys::HeadlessWindow& main = *backend.WindowOf(dlg);
        int shown = 0;

        auto show = [&](int i) {
            const std::size_t turn = std::size_t(i) % kTurns;
            if (turn < std::size(kCloseWays)) {
                backend.QueueModal([&, turn](CWnd& box) {
                    ++shown;
                    EXPECT_NE(dynamic_cast<CAboutDlg*>(&box), nullptr);
                    EXPECT_EQ(backend.ModalDepth(), 2);
                    EXPECT_FALSE(main.IsEnabled());
                    EXPECT_EQ(backend.Windows().size(), 2u);
                    kCloseWays[turn].Close(box);
                    EXPECT_FALSE(static_cast<CDialog&>(box).IsModalRunning());
                });
            }
            // The low four bits belong to the system; any of them opens the box.
            dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX | WPARAM(i % 16), 0);
            ASSERT_EQ(backend.ModalDepth(), 1);
            ASSERT_TRUE(main.IsEnabled());
            ASSERT_EQ(backend.Windows().size(), 1u);
            ASSERT_TRUE(dlg.IsModalRunning());
        };

        for (int i = 0; i < kWarmUp; ++i)
            show(i);
        const std::size_t tagged = winsys::LiveTaggedBlocks();
        const std::size_t heap = HeapInUse();

        for (int i = kWarmUp; i < kWarmUp + kShowings; ++i) {
            show(i);
            if (i % 250 == 0) {
                ASSERT_EQ(winsys::LiveTaggedBlocks(), tagged) << "after " << i << " showings";
                ASSERT_LE(HeapInUse(), heap + kSlackBytes) << "after " << i << " showings";
            }
        }
        EXPECT_EQ(winsys::LiveTaggedBlocks(), tagged);
        EXPECT_LE(HeapInUse(), heap + kSlackBytes);
        EXPECT_EQ(shown, (kWarmUp + kShowings) * int(std::size(kCloseWays)) / int(kTurns));
        // The main window goes on unchanged and still answers.
        EXPECT_TRUE(main.IsVisible());
        dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, ButtonCentre(1));
        EXPECT_EQ(backend.Clock().RunningCount(), 1u);
        dlg.SendMessage(WM_LBUTTONUP, 0, ButtonCentre(1));
        EXPECT_EQ(backend.Clock().RunningCount(), 0u);
    });
    EXPECT_TRUE(trace.empty()) << trace.front();
}

} // namespace
} // namespace robust
