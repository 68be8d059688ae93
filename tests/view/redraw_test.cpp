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

constexpr ScaleRow kRedrawScales[] = {{1, 1}, {5, 4}, {3, 2}, {2, 1}, {3, 1}};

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
                    for (int x = r.left; x < r.right; ++x) {
                        const std::size_t i = std::size_t(y) * std::size_t(s.width) + x;
                        ASSERT_FALSE(covered[i]) << "rectangles overlap at " << x << "," << y;
                        covered[i] = true;
                    }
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
// is the old and the new edges and what they crossed: none of the buttons
// or of the labels that the edges did not cross, which are drawn again the
// same, and a part of the box around the pixels that changed.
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
        const auto device = [&](const CRect& r) {
            return PixelRect{
                int(winsys::DeviceOf(r.left, scale)), int(winsys::DeviceOf(r.top, scale)),
                int(winsys::DeviceOf(r.right, scale)), int(winsys::DeviceOf(r.bottom, scale))};
        };
        std::vector<PixelRect> panel;
        for (const CRect& r : g_buttons)
            panel.push_back(device(r));
        const winsys::Font& font = backend.DefaultFont(scale);
        for (const ButtonLabel& label : g_labels) {
            const PixelRect at = device(CRect(label.x, label.y, label.x, label.y));
            panel.push_back(
                {at.left, at.top, at.left + font.TextWidth(label.text), at.top + font.height});
        }
        for (const Tick& tick : kTicks) {
            SCOPED_TRACE(tick.name);
            w.OnPaint();
            s.TakeDamage();
            const std::vector<Pixel> before(view.pixels.begin(), view.pixels.end());
            tick.step(tick.by);
            w.OnPaint();
            const SurfaceDamage damage = s.TakeDamage();
            ASSERT_FALSE(damage.whole);

            PixelRect changed{view.width, view.height, 0, 0};
            std::vector<bool> crossed(panel.size(), false);
            for (int y = 0; y < view.height; ++y)
                for (int x = 0; x < view.width; ++x) {
                    const std::size_t i = std::size_t(y) * std::size_t(view.width) + std::size_t(x);
                    if (before[i] == view.pixels[i])
                        continue;
                    changed = {std::min(changed.left, x), std::min(changed.top, y),
                               std::max(changed.right, x + 1), std::max(changed.bottom, y + 1)};
                    for (std::size_t k = 0; k < panel.size(); ++k) {
                        const PixelRect& p = panel[k];
                        crossed[k] = crossed[k] ||
                                     (x >= p.left && x < p.right && y >= p.top && y < p.bottom);
                    }
                }
            ASSERT_LT(changed.left, changed.right) << "the step changed nothing";
            for (std::size_t k = 0; k < std::size(g_buttons); ++k)
                ASSERT_FALSE(crossed[k]) << "the step reaches button " << k;

            std::int64_t area = 0;
            for (const PixelRect& r : damage.Rects()) {
                area += std::int64_t(r.right - r.left) * (r.bottom - r.top);
                EXPECT_TRUE(r.left >= changed.left && r.top >= changed.top &&
                            r.right <= changed.right && r.bottom <= changed.bottom)
                    << "damage outside the box around what changed";
                for (std::size_t k = 0; k < panel.size(); ++k) {
                    const PixelRect& p = panel[k];
                    EXPECT_FALSE(!crossed[k] && r.left < p.right && p.left < r.right &&
                                 r.top < p.bottom && p.top < r.bottom)
                        << "damage " << r.left << "," << r.top << " - " << r.right << ","
                        << r.bottom << " takes in the unchanged panel at " << p.left << ","
                        << p.top;
                }
            }
            const std::int64_t box =
                std::int64_t(changed.right - changed.left) * (changed.bottom - changed.top);
            // The edges are thin lines across that box; the rectangles around
            // them, few and a block of columns wide, take in less than 60 %.
            EXPECT_LT(area * 5, box * 3)
                << "damage " << area << " of the changed pixels' box " << box;
        }
    });
}

} // namespace
