// SPDX-License-Identifier: MIT
// One tick of a held button through the real Qt backend, against the floor's
// tick in the same process: the bare dialog filling its 600 x 400 image and
// repainting it at once. Both run on the toolkit's offscreen platform, so the
// figure is what our layer and frame add in the program's own process; the
// display server's share is left out, and it is the same for both.
//
// The main dialog starts as in the program: its hint box is answered as soon
// as it is up, and the benchmarks run inside the dialog's modal loop once the
// window is shown. A tick is the timer message itself, sent to the dialog as
// the backend's timer sends it: the transform, the frame and its present.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>

#include "app/velmoradlg.h"
#include "bench/bench_start.h"
#include "bench/floor/picture.h"
#include "scene/shape.h"
#include "view/hold_controller.h"
#include "view/winsys/qt/windows/backend.h"

namespace {

CMyVelmoraDlg* g_dialog = nullptr;
FloorPicture* g_floor = nullptr;

// Plus x and minus x in turn, so that the cube stays in the picture.
void ProgramTick() {
    g_step = -g_step;
    g_dialog->SendMessage(WM_TIMER, 1, 0);
}

void FloorTick() {
    g_floor->Tick();
}

void BM_Tick(benchmark::State& state) {
    for (auto _ : state)
        ProgramTick();
    InitShape();
}

void BM_FloorTick(benchmark::State& state) {
    for (auto _ : state)
        FloorTick();
}

// Side by side: each iteration makes one tick of each, timing each alone.
void BM_PairTick(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration program{}, floor{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        ProgramTick();
        const Clock::time_point t1 = Clock::now();
        FloorTick();
        const Clock::time_point t2 = Clock::now();
        program += t1 - t0;
        floor += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    InitShape();
    const double n = double(state.iterations());
    state.counters["ratio"] = double(program.count()) / double(floor.count());
    state.counters["a_us"] = std::chrono::duration<double, std::micro>(program).count() / n;
    state.counters["b_us"] = std::chrono::duration<double, std::micro>(floor).count() / n;
}

BENCHMARK(BM_Tick);
BENCHMARK(BM_FloorTick);
BENCHMARK(BM_PairTick)->Name("BM_Pair/Tick/FloorTick")->UseManualTime();

bool AllExposed() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowHandle() == nullptr || !w->windowHandle()->isExposed()))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv))
        return 1;
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, argv);

    QDialog floorDialog;
    auto* layout = new QVBoxLayout(&floorDialog);
    layout->setContentsMargins(0, 0, 0, 0);
    FloorPicture floor;
    layout->addWidget(&floor);
    floorDialog.setFixedSize(600, 400);
    floorDialog.show();
    g_floor = &floor;

    winsys::QtBackend backend;
    winsys::SetBackend(&backend);
    int status = 1;
    {
        CMyVelmoraDlg dialog;
        // Polls until the hint box is up, answers it, then waits for the main
        // window and runs the benchmarks inside its modal loop.
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->button(QMessageBox::Ok)->click();
                return;
            }
            // Shown is not yet on screen: a window that is not exposed skips its repaints.
            if (dialog.Native() == nullptr || !dialog.Native()->IsVisible() || !AllExposed())
                return;
            driver.stop();
            g_dialog = &dialog;
            g_step = 10.0f;
            benchmark::RunSpecifiedBenchmarks();
            g_dialog = nullptr;
            status = 0;
            dialog.EndDialog(IDOK);
        });
        driver.start();
        dialog.DoModal();
    }
    winsys::SetBackend(nullptr);
    benchmark::Shutdown();
    return status;
}
