// SPDX-License-Identifier: MIT
// A surface in memory that the backend gives the window, which the display
// reads on its own from a present until the next wait. A fake memory stands
// for the display: it takes a picture at each present and reports any pixel
// that changed before the program waited for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "tests/support/program_test.h"
#include "view/winsys/raster/surface.h"

namespace {

using namespace velmora_test;
using winsys::Pixel;
using winsys::Surface;

constexpr Pixel kRed = 0xFFFF0000u;

class DisplayMemory : public winsys::SurfaceMemory {
public:
    Pixel* Allocate(std::size_t count) override {
        ++allocations;
        if (refuse)
            return nullptr;
        block.assign(count, 0);
        return block.data();
    }
    void AwaitReaders() override {
        ++waits;
        if (reading)
            Compare();
        reading = false;
    }
    // A present: the display reads the picture from now on.
    void Read() {
        ++reads;
        if (reading)
            Compare();
        shown = block;
        reading = true;
    }

    std::vector<Pixel> block;
    bool refuse = false;
    int allocations = 0;
    int waits = 0;
    int reads = 0;
    // Pixels drawn while the display read them.
    int torn = 0;

private:
    void Compare() {
        for (std::size_t i = 0; i < block.size(); ++i)
            torn += block[i] != shown[i] ? 1 : 0;
    }

    std::vector<Pixel> shown;
    bool reading = false;
};

Surface Filled(int w, int h, Pixel fill) {
    Surface s;
    s.Resize(w, h, fill);
    return s;
}

TEST(SurfaceMemoryTest, ThePictureMovesIntoTheMemoryAndBackWhole) {
    DisplayMemory memory;
    Surface s = Filled(3, 2, kBlue);
    ASSERT_TRUE(s.pixels.UseMemory(&memory));
    EXPECT_EQ(s.pixels.data(), memory.block.data());
    EXPECT_EQ(memory.block, std::vector<Pixel>(6, kBlue));
    winsys::DrawRectangle(s, CRect(2, 1, 3, 2), nullptr, &kRed);
    EXPECT_EQ(memory.block[5], kRed) << "drawing goes straight into the memory";

    ASSERT_TRUE(s.pixels.UseMemory(nullptr));
    EXPECT_NE(s.pixels.data(), memory.block.data());
    EXPECT_EQ(s.pixels.Memory(), nullptr);
    std::vector<Pixel> want(6, kBlue);
    want[5] = kRed;
    EXPECT_EQ(s.pixels, want);
}

TEST(SurfaceMemoryTest, AMemoryWithoutRoomLeavesThePixelsOnTheHeap) {
    DisplayMemory memory;
    memory.refuse = true;
    Surface s = Filled(3, 2, kBlue);
    EXPECT_FALSE(s.pixels.UseMemory(&memory));
    EXPECT_EQ(s.pixels.Memory(), nullptr);
    EXPECT_EQ(s.pixels, std::vector<Pixel>(6, kBlue));

    // A memory that stops giving room on a resize hands the pixels back.
    memory.refuse = false;
    ASSERT_TRUE(s.pixels.UseMemory(&memory));
    memory.refuse = true;
    s.Resize(4, 4, kRed);
    EXPECT_EQ(s.pixels.Memory(), nullptr);
    EXPECT_EQ(s.pixels, std::vector<Pixel>(16, kRed));
}

TEST(SurfaceMemoryTest, ACopyIsAPictureOfItsOwnAndAnAssignmentStaysInTheMemory) {
    DisplayMemory memory;
    Surface s = Filled(3, 2, kBlue);
    ASSERT_TRUE(s.pixels.UseMemory(&memory));

    Surface copy = s;
    EXPECT_EQ(copy.pixels.Memory(), nullptr);
    EXPECT_NE(copy.pixels.data(), memory.block.data());
    winsys::DrawRectangle(copy, CRect(0, 0, 3, 2), nullptr, &kRed);
    EXPECT_EQ(memory.block, std::vector<Pixel>(6, kBlue)) << "the copy shares the window's memory";

    // Assigned, the window's surface keeps its memory and waits before
    // writing into it.
    memory.Read();
    s = copy;
    EXPECT_EQ(s.pixels.Memory(), &memory);
    EXPECT_EQ(s.pixels.data(), memory.block.data());
    EXPECT_EQ(memory.block, std::vector<Pixel>(6, kRed));
    EXPECT_EQ(memory.torn, 0);

    Surface moved = std::move(copy);
    EXPECT_EQ(moved.pixels, std::vector<Pixel>(6, kRed));
    EXPECT_TRUE(copy.pixels.empty());
}

TEST(SurfaceMemoryTest, AResizeWaitsForTheDisplayBeforeItFills) {
    DisplayMemory memory;
    Surface s = Filled(3, 2, kBlue);
    ASSERT_TRUE(s.pixels.UseMemory(&memory));
    memory.Read();
    s.Resize(3, 2, kRed);
    EXPECT_EQ(memory.torn, 0);
    EXPECT_EQ(memory.waits, 1);
    EXPECT_EQ(memory.block, std::vector<Pixel>(6, kRed));
}

// The main window's picture lives in the memory; each present lets the
// display read it.
class ReadWindow : public winsys::NativeWindow {
public:
    ReadWindow(std::unique_ptr<winsys::NativeWindow> inner, Surface& surface, DisplayMemory& memory)
        : m_inner(std::move(inner)), m_surface(surface), m_memory(memory) {
        m_surface.pixels.UseMemory(&m_memory);
    }
    ~ReadWindow() override { m_surface.pixels.UseMemory(nullptr); }

    void Present() override {
        m_inner->Present();
        m_memory.Read();
    }
    void Show() override { m_inner->Show(); }
    bool IsVisible() const override { return m_inner->IsVisible(); }
    bool IsMinimized() const override { return m_inner->IsMinimized(); }
    void Minimize() override { m_inner->Minimize(); }
    void SetEnabled(bool enabled) override { m_inner->SetEnabled(enabled); }
    int ClientWidth() const override { return m_inner->ClientWidth(); }
    int ClientHeight() const override { return m_inner->ClientHeight(); }
    void SetIcon(HICON icon, bool big) override { m_inner->SetIcon(icon, big); }
    void SystemMenuChanged(const CMenu& menu) override { m_inner->SystemMenuChanged(menu); }

private:
    std::unique_ptr<winsys::NativeWindow> m_inner;
    Surface& m_surface;
    DisplayMemory& m_memory;
};

class ReadingBackend : public winsys::HeadlessBackend {
public:
    std::unique_ptr<winsys::NativeWindow> CreateDialogWindow(CWnd& wnd,
                                                             const winsys::DialogTemplate& tmpl,
                                                             Surface& surface,
                                                             winsys::NativeWindow* owner) override {
        auto window = HeadlessBackend::CreateDialogWindow(wnd, tmpl, surface, owner);
        if (window == nullptr || !tmpl.controls.empty())
            return window;
        return std::make_unique<ReadWindow>(std::move(window), surface, memory);
    }

    DisplayMemory memory;
};

using SurfaceMemoryWindowTest = ProgramTestOn<ReadingBackend>;

TEST_F(SurfaceMemoryWindowTest, NoFrameIsDrawnIntoAPictureTheDisplayStillReads) {
    Run([&](CMyVelmoraDlg& w) {
        DisplayMemory& memory = backend.memory;
        ASSERT_EQ(w.ClientSurface().pixels.Memory(), &memory);
        const winsys::SurfacePixels first = w.ClientSurface().pixels;

        // A paint message, the ticks of a hold, a minimised window's paint
        // (which presents twice, the icon and then the frame) and a window
        // restored.
        w.SendMessage(WM_PAINT);
        w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(45, 20));
        backend.Clock().Advance(300);
        w.SendMessage(WM_LBUTTONUP, 0, MakePointLParam(45, 20));
        Window(w).SetMinimized(true);
        w.SendMessage(WM_PAINT);
        Window(w).SetMinimized(false);
        w.SendMessage(WM_PAINT);

        EXPECT_GE(memory.reads, 6);
        EXPECT_EQ(memory.torn, 0);
        EXPECT_NE(w.ClientSurface().pixels, first) << "the hold moved nothing";
    });
}

} // namespace
