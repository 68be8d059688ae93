// SPDX-License-Identifier: MIT
// The main dialog's frames drawn over the surface's record of its last
// background, against the same frames drawn whole: long random runs of
// moves, rotations, far-off shapes and the focus mark, at every scale the
// dialog is shown at, compared byte for byte after every frame; and the
// damage each present takes covers every pixel that changed since the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "scene/projection.h"
#include "scene/shape.h"
#include "scene/transforms.h"
#include "tests/support/program_test.h"
#include "tests/view/scale_rows.h"
#include "view/winsys/raster/device_scale.h"

namespace {

using namespace velmora_test;
using winsys::Pixel;
using winsys::PixelRect;
using winsys::Surface;
using winsys::SurfaceDamage;

constexpr ScaleRow kRedrawScales[] = {{1, 1}, {5, 4}, {3, 2}, {7, 4}, {2, 1}, {3, 1}};

class RedrawTest : public ProgramTest, public testing::WithParamInterface<ScaleRow> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        backend.SetWindowScale(GetParam().Value());
    }

    static void Key(CWnd& w, UINT key) {
        w.SendMessage(WM_KEYDOWN, key, MakeKeyLParam(1, 0));
        w.SendMessage(WM_KEYUP, key, MakeKeyLParam(1, KF_REPEAT | KF_UP));
    }

    // The frame drawn whole into a surface of its own, the dialog's own
    // surface and its record put back afterwards.
    static winsys::SurfacePixels FullFrame(CMyVelmoraDlg& w) {
        Surface& s = w.ClientSurface();
        Surface kept = std::move(s);
        s.ResizeLogical(600, 400, kept.scale, 0xFF123456u);
        w.OnPaint();
        winsys::SurfacePixels full = s.pixels;
        s = std::move(kept);
        return full;
    }

    // A point anywhere: near the picture, near the 32-bit limits, or far beyond.
    static float Coordinate(std::mt19937& rng) {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        switch (rng() % 4) {
        case 0:
            return unit(rng) * 2.2e9f;
        case 1:
            return unit(rng) * 1e12f;
        default:
            return unit(rng) * 500.0f;
        }
    }

    static void Step(CMyVelmoraDlg& w, std::mt19937& rng) {
        static constexpr int kMoves[] = {1, 5, 20, 100, 1000};
        const int sign = rng() % 2 == 0 ? 1 : -1;
        const int move = sign * kMoves[rng() % std::size(kMoves)];
        const int degrees = sign * int(1 + rng() % 90);
        switch (rng() % 12) {
        case 0:
            MoveX(move);
            break;
        case 1:
            MoveY(move);
            break;
        case 2:
            MoveZ(move);
            break;
        case 3:
            RotateXY(degrees);
            break;
        case 4:
            RotateXZ(degrees);
            break;
        case 5:
            RotateZY(degrees);
            break;
        case 6:
            InitShape();
            break;
        case 7:
            for (CPoint3D& p : g_shape)
                p.Set(Coordinate(rng), Coordinate(rng), Coordinate(rng));
            break;
        case 8:
            w.SendMessage(WM_SETFOCUS);
            Key(w, VK_TAB);
            break;
        case 9:
            w.SendMessage(WM_KILLFOCUS);
            break;
        default:
            // The same frame again.
            break;
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Screens, RedrawTest, testing::ValuesIn(kRedrawScales),
                         [](const testing::TestParamInfo<ScaleRow>& info) {
                             return "Scale" + std::to_string(info.param.num) + "by" +
                                    std::to_string(info.param.den);
                         });

TEST_P(RedrawTest, EveryFrameIsTheFullRedrawByteForByteAndItsDamageCoversWhatChanged) {
    Run([&](CMyVelmoraDlg& w) {
        std::mt19937 rng(20240611u + std::uint32_t(GetParam().num * 16 + GetParam().den));
        const int steps = GetParam().Value() > 2.5 ? 120 : 400;
        Surface& s = w.ClientSurface();
        w.OnPaint();
        winsys::SurfacePixels presented = s.pixels;
        s.TakeDamage();
        int partial = 0;
        for (int t = 0; t < steps; ++t) {
            Step(w, rng);
            w.OnPaint();
            const winsys::SurfacePixels full = FullFrame(w);
            ASSERT_EQ(s.pixels.size(), full.size());
            ASSERT_TRUE(s.pixels == full) << "step " << t << " differs from the full redraw";
            // Every fifth frame is not presented: the next damage also covers
            // what this one changed.
            if (t % 5 == 4)
                continue;

            const SurfaceDamage damage = s.TakeDamage();
            ASSERT_LE(damage.count, SurfaceDamage::kMaxRects);
            partial += damage.whole ? 0 : 1;
            std::vector<bool> covered(s.pixels.size(), false);
            for (const PixelRect& r : damage.Rects()) {
                ASSERT_TRUE(0 <= r.left && r.left < r.right && r.right <= s.width && 0 <= r.top &&
                            r.top < r.bottom && r.bottom <= s.height)
                    << "step " << t;
                for (int y = r.top; y < r.bottom; ++y)
                    std::fill_n(covered.begin() + std::ptrdiff_t(y) * s.width + r.left,
                                r.right - r.left, true);
            }
            for (std::size_t i = 0; i < full.size(); ++i)
                ASSERT_TRUE(covered[i] || full[i] == presented[i])
                    << "step " << t << ": pixel " << i % std::size_t(s.width) << ","
                    << i / std::size_t(s.width) << " changed outside the damage";
            presented = full;
        }
        EXPECT_GT(partial, steps / 2) << "the record was dropped on most frames";
    });
}

// The damage of a frame that moves the cube a little is a few rectangles
// around what was drawn, well under one box around the cube and the panel.
TEST_P(RedrawTest, TheDamageOfASmallMoveIsFarLessThanThePicture) {
    Run([&](CMyVelmoraDlg& w) {
        Surface& s = w.ClientSurface();
        w.OnPaint();
        s.TakeDamage();
        MoveX(1);
        w.OnPaint();
        const SurfaceDamage damage = s.TakeDamage();
        ASSERT_FALSE(damage.whole);
        std::int64_t area = 0;
        for (const PixelRect& r : damage.Rects())
            area += std::int64_t(r.right - r.left) * (r.bottom - r.top);
        EXPECT_LT(area * 2, std::int64_t(s.width) * s.height)
            << "damage " << area << " of " << s.width * s.height;

        const SurfaceDamage again = s.TakeDamage();
        EXPECT_FALSE(again.whole) << "nothing was drawn since";
        s.DamageAll();
        const SurfaceDamage exposed = s.TakeDamage();
        EXPECT_TRUE(exposed.whole);
        ASSERT_EQ(exposed.count, 1);
        EXPECT_EQ(exposed.rects[0], (PixelRect{0, 0, s.width, s.height}));
    });
}

// One tick of a held button: the cube moved or turned a step. Its damage
// covers every pixel that changed and lies inside the boxes around each
// edge's old and new place: the axes, the buttons, the labels and the focus mark
// are drawn again the same and are no damage of their own.
TEST_P(RedrawTest, AHeldTickDamagesTheEdgesThatMovedAndNothingDrawnAgainTheSame) {
    struct Tick {
        const char* name;
        void (*step)(int);
        int by;
    };
    static constexpr Tick kTicks[] = {
        {"move x", MoveX, 10},      {"move x back", MoveX, -10}, {"move y", MoveY, 10},
        {"move z", MoveZ, 10},      {"move z back", MoveZ, -10}, {"turn xy", RotateXY, 10},
        {"turn xz", RotateXZ, -10}, {"turn zy", RotateZY, 10},
    };
    Run([&](CMyVelmoraDlg& w) {
        Surface& s = w.ClientSurface();
        const Surface& view = s;
        const double scale = view.scale;
        w.SendMessage(WM_SETFOCUS);
        Key(w, VK_TAB); // the focus mark drawn too
        // Each edge's device box, a pen's width around its end points.
        const auto edges = [&] {
            const std::int64_t pen = winsys::PenWidthAt(scale);
            std::vector<PixelRect> boxes;
            for (int k = 0; k < 12; ++k) {
                const ScreenPoint a = ProjectPoint(g_shape[2 * k]);
                const ScreenPoint b = ProjectPoint(g_shape[2 * k + 1]);
                const std::int64_t ax = winsys::DeviceOf(a.x, scale);
                const std::int64_t ay = winsys::DeviceOf(a.y, scale);
                const std::int64_t bx = winsys::DeviceOf(b.x, scale);
                const std::int64_t by = winsys::DeviceOf(b.y, scale);
                boxes.push_back({int(std::min(ax, bx) - pen), int(std::min(ay, by) - pen),
                                 int(std::max(ax, bx) + pen), int(std::max(ay, by) + pen)});
            }
            return boxes;
        };
        for (const Tick& tick : kTicks) {
            SCOPED_TRACE(tick.name);
            w.OnPaint();
            s.TakeDamage();
            const std::vector<Pixel> before(view.pixels.begin(), view.pixels.end());
            const std::vector<PixelRect> was = edges();
            tick.step(tick.by);
            const std::vector<PixelRect> now = edges();
            // Where an edge was and is now, in one box.
            std::vector<bool> edgeBoxes(before.size(), false);
            for (std::size_t k = 0; k < was.size(); ++k) {
                const PixelRect& a = was[k];
                const PixelRect& b = now[k];
                for (int y = std::max(std::min(a.top, b.top), 0);
                     y < std::min(std::max(a.bottom, b.bottom), view.height); ++y)
                    for (int x = std::max(std::min(a.left, b.left), 0);
                         x < std::min(std::max(a.right, b.right), view.width); ++x)
                        edgeBoxes[std::size_t(y) * std::size_t(view.width) + std::size_t(x)] = true;
            }
            w.OnPaint();
            const SurfaceDamage damage = s.TakeDamage();
            ASSERT_FALSE(damage.whole);

            std::vector<bool> covered(before.size(), false);
            for (const PixelRect& r : damage.Rects())
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) {
                        const std::size_t i =
                            std::size_t(y) * std::size_t(view.width) + std::size_t(x);
                        ASSERT_TRUE(edgeBoxes[i])
                            << "damage at " << x << "," << y << " outside the moved edges' boxes";
                        covered[i] = true;
                    }
            bool changed = false;
            for (std::size_t i = 0; i < before.size(); ++i) {
                if (before[i] == view.pixels[i])
                    continue;
                changed = true;
                ASSERT_TRUE(covered[i])
                    << "pixel " << i % std::size_t(view.width) << "," << i / std::size_t(view.width)
                    << " changed outside the damage";
            }
            EXPECT_TRUE(changed) << "the step changed nothing";
        }
    });
}

} // namespace
