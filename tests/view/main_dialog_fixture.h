// Runs the real main dialog on the headless backend: its own message table,
// its initialisation, its paint and hold handlers, against the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "app/velmoradlg.h"
#include "scene/shape.h"
#include "view/buttons.h"
#include "view/velmoradlg_hold.h"
#include "view/winsys/headless_backend.h"

namespace velmora_test {

inline constexpr winsys::Pixel kWhite = 0xFFFFFFFFu;
inline constexpr winsys::Pixel kBlack = 0xFF000000u;
inline constexpr winsys::Pixel kBlue = 0xFF0000FFu;
inline constexpr winsys::Pixel kOrange = 0xFFFF7F00u;
inline constexpr winsys::Pixel kIcon = 0xFF2E7D32u; // every headless icon image

// The globals as a fresh process has them. InitShape leaves the pivots alone,
// so without this one test's moves would carry into the next.
inline void ResetGlobals() {
    std::fill(std::begin(g_shape), std::end(g_shape), CPoint3D{});
    std::fill(std::begin(g_buttons), std::end(g_buttons), CRect{});
    g_step = 0.0f;
}

class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        winsys::SetBackend(&backend);
        ResetGlobals();
    }
    void TearDown() override { winsys::SetBackend(nullptr); }

    // Runs `body` inside the modal run of a fresh dialog, after its
    // initialisation and first frame.
    template <class Dlg = CMyVelmoraDlg, class Body>
    void Run(Body body) {
        Dlg dlg;
        backend.QueueModal([&](CWnd&) { body(dlg); });
        dlg.DoModal();
    }

    winsys::HeadlessWindow& Window(const CWnd& w) { return *backend.WindowOf(w); }

    winsys::HeadlessBackend backend;
};

} // namespace velmora_test
