// SPDX-License-Identifier: MIT
// Long holds: a million steps of each action, and shapes that have run far off
// the picture, to huge magnitudes and past them to infinities and NaN. The
// transforms are applied directly between ticks of the real timer, each of
// which steps once more and draws the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "robust_fixture.h"
#include "scene/transforms.h"
#include "view/hold_controller.h"

namespace robust {
namespace {

constexpr int kLongTicks = 1'000'000;
constexpr int kFarTicks = 20'000;
// Ticks between two dispatched ones that draw a frame.
constexpr int kLongFrameEvery = 10'000;
constexpr int kFarFrameEvery = 1'000;

struct Hold {
    const char* name;
    int button;
    void (*transform)(int);
    friend void PrintTo(const Hold& hold, std::ostream* os) { *os << hold.name; }
};

// One button of each action, plus and minus buttons alike.
constexpr Hold kHolds[] = {
    {"PlusX", 1, MoveX},      {"MinusY", 2, MoveY},    {"PlusZ", 5, MoveZ},
    {"MinusXY", 6, RotateXY}, {"PlusXZ", 9, RotateXZ}, {"MinusZY", 10, RotateZY},
};

class HoldTest : public RobustTest {
protected:
    // Holds `hold` for `ticks` steps; every `frameEvery`-th step is a tick of
    // the real timer, and the frame it draws is checked. Calls `onStep` after
    // every step.
    void Run(CMyVelmoraDlg& dlg, const Hold& hold, int ticks, int frameEvery,
             const std::function<void()>& onStep = {}) {
        SCOPED_TRACE(std::string(hold.name) + ", button " + std::to_string(hold.button));
        const winsys::HeadlessWindow& window = *backend.WindowOf(dlg);
        const UINT_PTR id = UINT_PTR(ActionOfButton(hold.button));
        dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, ButtonCentre(hold.button));
        ASSERT_TRUE(backend.Clock().IsRunning(dlg, id));
        for (int t = 1; t <= ticks; ++t) {
            if (t % frameEvery == 0) {
                const int presents = window.Presents();
                backend.Clock().Advance(100);
                ASSERT_EQ(window.Presents(), presents + 1) << "step " << t;
                ASSERT_EQ(FrameFault(dlg.ClientSurface(), edgeless), "") << "step " << t;
            } else {
                hold.transform(static_cast<int>(g_step));
            }
            ASSERT_EQ(ShapeFault(corners), "") << "step " << t;
            if (onStep)
                onStep();
        }
        dlg.SendMessage(WM_LBUTTONUP, 0, ButtonCentre(hold.button));
        ASSERT_EQ(backend.Clock().RunningCount(), 0u);
    }

    Corners corners{};
    std::vector<winsys::Pixel> edgeless;
};

class LongHoldTest : public HoldTest, public ::testing::WithParamInterface<Hold> {};

TEST_P(LongHoldTest, MillionStepsKeepTheShapeWholeAndTheFrameDrawing) {
    const Hold& hold = GetParam();
    RunProgram([&](CMyVelmoraDlg& dlg) {
        corners = CornersOfStartingShape();
        edgeless = FrameWithoutEdges(dlg);
        CPoint3D start[24];
        std::copy(std::begin(g_shape), std::end(g_shape), start);

        Run(dlg, hold, kLongTicks, kLongFrameEvery);

        const float step = StepOfButton(hold.button);
        const int action = ActionOfButton(hold.button);
        if (action <= 3) {
            // Steps of 10 stay exact below 2^24: the shape has moved by exactly
            // a million of them, and its pivot with it.
            const float moved = step * float(kLongTicks);
            float CPoint3D::*coordinate[] = {&CPoint3D::x, &CPoint3D::y, &CPoint3D::z};
            float CPoint3D::*pivot[] = {&CPoint3D::pivotX, &CPoint3D::pivotY, &CPoint3D::pivotZ};
            for (int i = 0; i < 24; ++i) {
                EXPECT_EQ(g_shape[i].*coordinate[action - 1],
                          start[i].*coordinate[action - 1] + moved);
                EXPECT_EQ(g_shape[i].*pivot[action - 1], moved);
            }
        } else {
            // Rounding drifts the turned points, but they stay finite and the
            // pivot stays where it was.
            EXPECT_TRUE(ShapeIsFinite());
            EXPECT_EQ(Bits(g_shape[0].pivotX), 0u);
            EXPECT_EQ(Bits(g_shape[0].pivotY), 0u);
            EXPECT_EQ(Bits(g_shape[0].pivotZ), 0u);
        }
    });
    EXPECT_TRUE(trace.empty()) << trace.front();
}

INSTANTIATE_TEST_SUITE_P(EachAction, LongHoldTest, ::testing::ValuesIn(kHolds),
                         [](const auto& info) { return std::string(info.param.name); });

// A shape put far away: each starting coordinate c becomes c * scale + offset
// and every pivot the offset, as a long run of moves would have left it.
struct FarStart {
    const char* name;
    float scale;
    float offsetX, offsetY, offsetZ;
    // Whether the run must reach an infinity or NaN on its way.
    bool becomesNonFinite;
    friend void PrintTo(const FarStart& far, std::ostream* os) { *os << far.name; }
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr FarStart kFarStarts[] = {
    {"FarRight", 1.0f, 1e30f, 0.0f, 0.0f, false},
    {"FarBehind", 1.0f, 0.0f, 0.0f, -1e30f, false},
    {"FarInFront", 1.0f, 0.0f, 0.0f, 1e9f, false},
    {"HugeCube", 1e36f, 0.0f, 0.0f, 0.0f, false},
    // Corners at +-3.4e38: a turn carries some of them past the largest
    // float to infinity, and the next turns make NaN of them.
    {"CubeAtTheEndOfTheRange", 3.4e36f, 0.0f, 0.0f, 0.0f, true},
    {"InfiniteCube", kInf, 0.0f, 0.0f, 0.0f, true},
    {"NaNCube", kNaN, 0.0f, 0.0f, 0.0f, true},
};

class FarHoldTest : public HoldTest, public ::testing::WithParamInterface<FarStart> {};

TEST_P(FarHoldTest, EveryActionKeepsTheShapeWholeAndTheFrameDrawing) {
    const FarStart& far = GetParam();
    RunProgram([&](CMyVelmoraDlg& dlg) {
        corners = CornersOfStartingShape();
        edgeless = FrameWithoutEdges(dlg);
        for (CPoint3D& p : g_shape) {
            p.Set(p.x * far.scale + far.offsetX, p.y * far.scale + far.offsetY,
                  p.z * far.scale + far.offsetZ);
            p.pivotX = far.offsetX;
            p.pivotY = far.offsetY;
            p.pivotZ = far.offsetZ;
        }
        ASSERT_EQ(ShapeFault(corners), "");

        bool sawNonFinite = !ShapeIsFinite();
        // Both directions of every action, moves and turns interleaved.
        for (int button = 0; button < 12; ++button) {
            // kHolds lists the actions in the order of their ids.
            const Hold hold{"far", button, kHolds[button / 2].transform};
            Run(dlg, hold, kFarTicks, kFarFrameEvery,
                [&] { sawNonFinite = sawNonFinite || !ShapeIsFinite(); });
        }
        EXPECT_EQ(sawNonFinite, far.becomesNonFinite);
    });
    EXPECT_TRUE(trace.empty()) << trace.front();
}

INSTANTIATE_TEST_SUITE_P(Starts, FarHoldTest, ::testing::ValuesIn(kFarStarts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace robust
