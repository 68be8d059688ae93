// SPDX-License-Identifier: MIT
// Runs the program's real start-up on the headless backend and checks what
// must hold of the shape and of the frame whatever the user does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/scene/shape_fixture.h"
#include "tests/support/program_test.h"

namespace robust {

using ::Bits;
using ::SameBits;
using velmora_test::kBlue;

// The 24 records hold the 8 corners of the cube, each in three records; the
// records of a corner are the ones that start at the same position.
using Corners = std::array<std::array<int, 3>, 8>;

inline Corners CornersOfStartingShape() {
    CPoint3D saved[24];
    std::copy(std::begin(g_shape), std::end(g_shape), saved);
    std::fill(std::begin(g_shape), std::end(g_shape), CPoint3D{});
    InitShape();
    std::vector<std::vector<int>> groups;
    for (int i = 0; i < 24; ++i) {
        auto same = std::find_if(groups.begin(), groups.end(), [i](const std::vector<int>& g) {
            return SameBits(g_shape[g.front()], g_shape[i]);
        });
        if (same == groups.end())
            groups.push_back({i});
        else
            same->push_back(i);
    }
    std::copy(std::begin(saved), std::end(saved), g_shape);

    Corners corners{};
    EXPECT_EQ(groups.size(), 8u);
    for (std::size_t c = 0; c < groups.size() && c < 8; ++c) {
        EXPECT_EQ(groups[c].size(), 3u);
        for (std::size_t r = 0; r < groups[c].size() && r < 3; ++r)
            corners[c][r] = groups[c][r];
    }
    return corners;
}

// Empty when every record carries the pivot of record 0 and the three records
// of each corner are bit-identical; otherwise what broke.
inline std::string ShapeFault(const Corners& corners) {
    for (int i = 1; i < 24; ++i) {
        const CPoint3D& a = g_shape[0];
        const CPoint3D& b = g_shape[i];
        if (Bits(a.pivotX) != Bits(b.pivotX) || Bits(a.pivotY) != Bits(b.pivotY) ||
            Bits(a.pivotZ) != Bits(b.pivotZ))
            return "the pivot of record " + std::to_string(i) + " differs from record 0's";
    }
    for (const auto& corner : corners)
        for (int r = 1; r < 3; ++r)
            if (!SameBits(g_shape[corner[0]], g_shape[corner[r]]))
                return "records " + std::to_string(corner[0]) + " and " +
                       std::to_string(corner[r]) + " of one corner differ";
    return {};
}

inline bool ShapeIsFinite() {
    return std::all_of(std::begin(g_shape), std::end(g_shape), [](const CPoint3D& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

// The frame of a shape whose every edge has length zero: background, axes,
// buttons and labels, and nothing of the shape. The shape is put back.
inline std::vector<winsys::Pixel> FrameWithoutEdges(CWnd& dlg) {
    CPoint3D saved[24];
    std::copy(std::begin(g_shape), std::end(g_shape), saved);
    std::fill(std::begin(g_shape), std::end(g_shape), CPoint3D{});
    dlg.SendMessage(WM_PAINT);
    std::copy(std::begin(saved), std::end(saved), g_shape);
    const winsys::SurfacePixels& pixels = dlg.ClientSurface().pixels;
    return {pixels.begin(), pixels.end()};
}

// Empty when the surface is the edgeless frame with only blue edge pixels
// added to it, which is what any shape, however far off, must give.
inline std::string FrameFault(const winsys::Surface& surface,
                              const std::vector<winsys::Pixel>& edgeless) {
    if (surface.width != 600 || surface.height != 400 || surface.pixels.size() != edgeless.size())
        return "the client surface is not 600 x 400";
    for (std::size_t i = 0; i < edgeless.size(); ++i)
        if (surface.pixels[i] != edgeless[i] && surface.pixels[i] != kBlue)
            return "pixel (" + std::to_string(i % 600) + ", " + std::to_string(i / 600) +
                   ") is neither the edgeless frame's nor an edge's";
    return {};
}

// The client point in the middle of button `index`.
inline LPARAM ButtonCentre(int index) {
    const CRect& r = g_buttons[index];
    return MakePointLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class RobustTest : public velmora_test::ProgramTest {
protected:
    // Runs the program's start-up with `body` as the main dialog's modal run,
    // and checks that it ran and ended the program with no timer left.
    void RunProgram(const std::function<void(CMyVelmoraDlg&)>& body) {
        bool ran = false;
        EXPECT_EQ(RunApp([&](CMyVelmoraDlg& dlg) {
                      ran = true;
                      body(dlg);
                  }),
                  FALSE);
        EXPECT_TRUE(ran);
        EXPECT_EQ(backend.Clock().RunningCount(), 0u);
    }
};

} // namespace robust
