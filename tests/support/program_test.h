// SPDX-License-Identifier: MIT
// The fixture of the tests that run the program: its start-up, main dialog
// and About box on the headless backend against the manual clock, with the
// globals as a fresh process has them and every trace line collected.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmora.h"
#include "app/velmoradlg.h"
#include "scene/shape.h"
#include "view/buttons.h"
#include "view/hold_controller.h"
#include "view/winsys/headless/headless_backend.h"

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

// On the headless backend, or on a test's own kind of it.
template <class Headless = winsys::HeadlessBackend>
class ProgramTestOn : public ::testing::Test {
protected:
    void SetUp() override {
        winsys::SetBackend(&backend);
        winsys::SetTraceSink([this](std::string_view line) { trace.emplace_back(line); });
        theApp.m_pMainWnd = nullptr;
        ResetGlobals();
    }
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        winsys::SetTraceSink({});
        winsys::SetBackend(nullptr);
    }

    // Runs `body` inside the modal run of a fresh dialog, after its
    // initialisation and first frame.
    template <class Dlg = CMyVelmoraDlg, class Body>
    void Run(Body body) {
        Dlg dlg;
        backend.QueueModal([&](CWnd&) { body(dlg); });
        dlg.DoModal();
    }

    // Runs the program's start-up with `body` as the main dialog's modal run;
    // the backend cancels the dialog when the body leaves it open.
    BOOL RunApp(std::function<void(CMyVelmoraDlg&)> body) {
        backend.QueueModal([body](CWnd& wnd) { body(static_cast<CMyVelmoraDlg&>(wnd)); });
        return theApp.InitInstance();
    }

    winsys::HeadlessWindow& Window(const CWnd& wnd) {
        winsys::HeadlessWindow* window = backend.WindowOf(wnd);
        if (window == nullptr)
            throw std::logic_error("the window is not open");
        return *window;
    }

    Headless backend;
    std::vector<std::string> trace;
};

using ProgramTest = ProgramTestOn<>;

} // namespace velmora_test
