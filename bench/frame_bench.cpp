// SPDX-License-Identifier: MIT
// In-process figures: one frame of the real main dialog drawn into its client
// surface, against the floor of one fill of the whole 600 x 400 surface in the
// same run; the scene's transforms and projection; and a frame whose edges run
// to points near the ends of 32-bit client coordinates; the frame at screen
// scales 1.5 and 2, drawn at device resolution, against the frame at 1; and
// the damage of held ticks joined into puts, by the present's joins and by
// the union of two regions.
//
// The dialog runs modally on the headless backend, so nothing is put on a
// screen and a frame costs exactly its drawing. The labels are drawn with the
// toolkit's own default font, rendered once into glyph masks as the program
// does; the toolkit runs on its offscreen platform for that alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <pixman.h>

#include "app/velmoradlg.h"
#include "bench/bench_start.h"
#include "scene/projection.h"
#include "scene/shape.h"
#include "scene/transforms.h"
#include "view/winsys/headless/headless_backend.h"
#include "view/winsys/qt/windows/backend.h"
#include "view/winsys/qt/windows/glyphs.h"
#include "view/winsys/raster/damage_puts.h"

namespace {

// The dialog whose modal run the benchmarks execute in.
CMyVelmoraDlg* g_dialog = nullptr;

class BenchBackend : public winsys::HeadlessBackend {
public:
    explicit BenchBackend(QFont font) : m_toolkitFont(std::move(font)) {}

    using HeadlessBackend::DefaultFont;
    const winsys::Font& DefaultFont(double scale) override {
        if (useBlockFont)
            return HeadlessBackend::DefaultFont(scale);
        auto it = m_rendered.find(scale);
        if (it == m_rendered.end())
            it = m_rendered.emplace(scale, winsys::RenderFont(m_toolkitFont, scale)).first;
        return it->second;
    }

    bool useBlockFont = false;

private:
    QFont m_toolkitFont;
    std::map<double, winsys::Font> m_rendered;
};

BenchBackend* g_backend = nullptr;

// Shows the dialog at `scale`, its font rendered for it before any figure is
// timed; a surface of the same size keeps its memory.
void ShowAt(double scale) {
    winsys::HeadlessWindow* window = g_backend->WindowOf(*g_dialog);
    if (window->Scale() != scale)
        window->SetScale(scale);
    g_backend->DefaultFont(scale);
}

// A far-off frame: twelve edges whose end points project to within a few
// percent of the 32-bit limits, or beyond them where the projection saturates.
// Four cross the picture, two across and two down, lighting about as many
// pixels as the cube's edges do; eight lie wholly outside it. A rasteriser that
// walked these lines step by step would take seconds per frame.
//
// Each edge has a near twin: the same visible pixels from end points on or
// just outside the picture's border, so the far frame's cost over its twin is
// what the far end points alone add.
struct FarEdge {
    float from[2], to[2];         // scene x, y; with z = 0 client x = x + 300, y = 200 - y
    float nearFrom[2], nearTo[2]; // the twin
};

constexpr float L = 2.1e9f;
constexpr float H = 1e10f; // beyond the 32-bit range
constexpr FarEdge kFarEdges[12] = {
    {{-L, 100}, {L, 100}, {-300, 100}, {300, 100}},      // across at y 100
    {{L, -100}, {-L, -100}, {299, -100}, {-301, -100}},  // across at y 300, leftwards
    {{-150, L}, {-150, -L}, {-150, 200}, {-150, -200}},  // down at x 150
    {{150, -L}, {150, L}, {150, -199}, {150, 201}},      // up at x 450
    {{L, L}, {L, -L}, {400, 100}, {400, -100}},          // right of the picture
    {{-L, L}, {-L, -L}, {-400, 100}, {-400, -100}},      // left of it
    {{-L, L}, {L, L}, {-100, 300}, {100, 300}},          // above it
    {{-L, -L}, {L, -L}, {-100, -300}, {100, -300}},      // below it
    {{H, H}, {-H, H}, {100, 400}, {-100, 400}},          // saturated, above
    {{-H, -H}, {H, -H}, {-100, -400}, {100, -400}},      // saturated, below
    {{L, -L}, {L * 0.5f, -L}, {400, -300}, {350, -300}}, // beyond the bottom-right corner
    {{-L, H}, {-H, L}, {-400, 300}, {-450, 250}},        // beyond the top-left corner
};

void SetFarShape(bool nearTwin) {
    for (std::size_t k = 0; k < 12; ++k) {
        const FarEdge& e = kFarEdges[k];
        const float* from = nearTwin ? e.nearFrom : e.from;
        const float* to = nearTwin ? e.nearTo : e.to;
        g_shape[2 * k].Set(from[0], from[1], 0.0f);
        g_shape[2 * k + 1].Set(to[0], to[1], 0.0f);
    }
}

// What one measured figure draws: the scene it needs, then the drawing.
struct Case {
    const char* name;
    void (*setUp)();
    void (*draw)();
};

// A full fill: an outside write first drops the surface's record, which
// would otherwise make a fill over an unchanged background free.
void FillSurface() {
    static constexpr winsys::Pixel kWhite = 0xFFFFFFFFu;
    winsys::Surface& s = g_dialog->ClientSurface();
    s.Row(0)[0] = kWhite;
    winsys::DrawRectangle(s, CRect(0, 0, 600, 400), nullptr, &kWhite);
    benchmark::ClobberMemory();
}

void DrawFrame() {
    g_dialog->OnPaint();
    benchmark::ClobberMemory();
}

const Case kFill = {"Fill", [] { ShowAt(1.0); }, FillSurface};
// The starting cube, as the frames after start-up show it, at a scale. One
// frame is drawn untimed first, so that the timed one follows a frame, as
// each does in a run.
template <double Scale>
void StartingCubeAt() {
    InitShape();
    g_backend->useBlockFont = false;
    ShowAt(Scale);
    g_dialog->OnPaint();
}
const Case kFrame = {"Frame", StartingCubeAt<1.0>, DrawFrame};
// The same frame on screens of scale 2 and 1.5: four and 2.25 times the
// pixels, the lines two device pixels wide.
const Case kFrameScale2 = {"FrameScale2", StartingCubeAt<2.0>, DrawFrame};
const Case kFrameScale15 = {"FrameScale1.5", StartingCubeAt<1.5>, DrawFrame};
// The same frame with the headless backend's block glyphs in place of the
// toolkit's font: how much of a frame the labels' glyphs are.
const Case kFrameBlockFont = {"FrameBlockFont",
                              [] {
                                  InitShape();
                                  g_backend->useBlockFont = true;
                                  ShowAt(1.0);
                                  g_dialog->OnPaint();
                              },
                              DrawFrame};
const Case kFarFrame = {"FarFrame",
                        [] {
                            SetFarShape(false);
                            g_backend->useBlockFont = false;
                            ShowAt(1.0);
                            g_dialog->OnPaint();
                        },
                        DrawFrame};
const Case kFarFrameNearTwin = {"FarFrameNearTwin",
                                [] {
                                    SetFarShape(true);
                                    g_backend->useBlockFont = false;
                                    ShowAt(1.0);
                                    g_dialog->OnPaint();
                                },
                                DrawFrame};

void Restore() {
    InitShape();
    g_backend->useBlockFont = false;
    ShowAt(1.0);
}

// One figure alone: the floor, a frame.
void RunCase(benchmark::State& state, const Case& c) {
    c.setUp();
    for (auto _ : state)
        c.draw();
    Restore();
}

// Two figures side by side: each iteration draws one of each, timing each
// alone, so that both see the same machine at the same moments. The ratio of
// their total times is the figure; load on the machine slows both alike.
void RunPair(benchmark::State& state, const Case& a, const Case& b) {
    using Clock = std::chrono::steady_clock;
    Clock::duration sumA{}, sumB{};
    for (auto _ : state) {
        a.setUp();
        const Clock::time_point t0 = Clock::now();
        a.draw();
        const Clock::time_point t1 = Clock::now();
        b.setUp();
        const Clock::time_point t2 = Clock::now();
        b.draw();
        const Clock::time_point t3 = Clock::now();
        sumA += t1 - t0;
        sumB += t3 - t2;
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
    Restore();
    const double n = double(state.iterations());
    state.counters["ratio"] = double(sumA.count()) / double(sumB.count());
    state.counters["a_us"] = std::chrono::duration<double, std::micro>(sumA).count() / n;
    state.counters["b_us"] = std::chrono::duration<double, std::micro>(sumB).count() / n;
}

void RegisterFrames() {
    for (const Case* c : {&kFill, &kFrame, &kFrameBlockFont, &kFarFrame, &kFarFrameNearTwin,
                          &kFrameScale2, &kFrameScale15})
        benchmark::RegisterBenchmark((std::string("BM_") + c->name).c_str(), RunCase, *c);
    const std::pair<const Case*, const Case*> pairs[] = {
        {&kFrame, &kFill},        {&kFrameBlockFont, &kFill},
        {&kFarFrame, &kFrame},    {&kFarFrame, &kFarFrameNearTwin},
        {&kFrameScale2, &kFrame}, {&kFrameScale15, &kFrame},
    };
    for (const auto& [a, b] : pairs)
        benchmark::RegisterBenchmark((std::string("BM_Pair/") + a->name + "/" + b->name).c_str(),
                                     RunPair, *a, *b)
            ->UseManualTime();
}

// One transform of the 24 points, as one tick applies it. The sign alternates
// so that the shape stays near the starting cube however long the run.
template <void (*Transform)(int)>
void BM_Transform(benchmark::State& state) {
    InitShape();
    int step = 10;
    for (auto _ : state) {
        Transform(step);
        step = -step;
        benchmark::ClobberMemory();
    }
    InitShape();
}

// One projection; each iteration projects the frame's 24 points, and the
// figure is per point.
void BM_Projection(benchmark::State& state) {
    InitShape();
    for (auto _ : state) {
        for (const CPoint3D& p : g_shape)
            benchmark::DoNotOptimize(ProjectPoint(p));
    }
    state.SetItemsProcessed(state.iterations() * 24);
}

// How many pixels of the picture the far frame and its twin draw differently;
// 0 when the twin is a fair control.
std::size_t FarTwinDifference(CMyVelmoraDlg& dialog) {
    SetFarShape(false);
    dialog.OnPaint();
    const winsys::SurfacePixels far = dialog.ClientSurface().pixels;
    SetFarShape(true);
    dialog.OnPaint();
    const winsys::SurfacePixels& twin = dialog.ClientSurface().pixels;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < far.size() && i < twin.size(); ++i)
        differ += far[i] != twin[i] ? 1 : 0;
    InitShape();
    return differ;
}

// Held ticks at a scale: each moves or turns the cube a step, as a held
// button does, draws the frame and takes its damage as a present does. The
// time is the frame and the damage; the counters are the share of the
// picture that the X11 present puts once its rectangles are joined
// (CoalesceDamage), and how many puts that makes.
// The cube at the start, at a scale, its first frame drawn and presented.
winsys::Surface& StartHolding(double scale) {
    InitShape();
    g_backend->useBlockFont = false;
    ShowAt(scale);
    winsys::Surface& s = g_dialog->ClientSurface();
    g_dialog->OnPaint();
    s.TakeDamage();
    return s;
}

// A held tick's step and frame, each step there and back, so that the cube
// stays near the start; the damage is left to take.
void HeldTick(std::size_t tick) {
    static void (*const kSteps[])(int) = {MoveX, MoveY, MoveZ, RotateXY, RotateXZ, RotateZY};
    kSteps[tick / 2 % std::size(kSteps)](tick % 2 == 0 ? 10 : -10);
    g_dialog->OnPaint();
}

double Area(const winsys::PixelRect& r) {
    return double(r.right - r.left) * double(r.bottom - r.top);
}

template <double Scale>
void BM_HeldTick(benchmark::State& state) {
    winsys::Surface& s = StartHolding(Scale);
    std::size_t tick = 0;
    double put = 0, puts = 0, taken = 0;
    for (auto _ : state) {
        HeldTick(tick++);
        const winsys::SurfaceDamage raw = s.TakeDamage();
        const winsys::SurfaceDamage damage = winsys::CoalesceDamage(raw, winsys::kPutPixels);
        for (const winsys::PixelRect& r : raw.Rects())
            taken += Area(r);
        for (const winsys::PixelRect& r : damage.Rects())
            put += Area(r);
        puts += damage.count;
    }
    const double picture = double(s.width) * double(s.height) * double(state.iterations());
    state.counters["put_%"] = 100 * put / picture;
    state.counters["damage_%"] = 100 * taken / picture;
    state.counters["puts"] = puts / double(state.iterations());
    Restore();
}

std::vector<winsys::SurfaceDamage> HeldTicksDamage(double scale) {
    winsys::Surface& s = StartHolding(scale);
    std::vector<winsys::SurfaceDamage> out;
    for (std::size_t tick = 0; tick < 240; ++tick) {
        HeldTick(tick);
        out.push_back(s.TakeDamage());
    }
    Restore();
    return out;
}

using Rects = std::vector<winsys::PixelRect>;

// A put for each rectangle of the damage.
Rects Unjoined(const winsys::SurfaceDamage& d) {
    return Rects(d.Rects().begin(), d.Rects().end());
}

Rects ByCoalesce(const winsys::SurfaceDamage& d) {
    return Unjoined(winsys::CoalesceDamage(d, winsys::kPutPixels));
}

Rects ByQRegion(const winsys::SurfaceDamage& d) {
    QRegion region;
    for (const winsys::PixelRect& r : d.Rects())
        region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    Rects out;
    for (const QRect& r : region)
        out.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return out;
}

Rects ByPixman(const winsys::SurfaceDamage& d) {
    pixman_box32_t boxes[winsys::SurfaceDamage::kMaxRects];
    int n = 0;
    for (const winsys::PixelRect& r : d.Rects())
        boxes[n++] = {r.left, r.top, r.right, r.bottom};
    pixman_region32_t region;
    pixman_region32_init_rects(&region, boxes, n);
    const pixman_box32_t* banded = pixman_region32_rectangles(&region, &n);
    Rects out;
    for (int i = 0; i < n; ++i)
        out.push_back({banded[i].x1, banded[i].y1, banded[i].x2, banded[i].y2});
    pixman_region32_fini(&region);
    return out;
}

// CoalesceDamage's boxes, their overlaps taken out by pixman.
Rects ByCoalesceThenPixman(const winsys::SurfaceDamage& d) {
    return ByPixman(winsys::CoalesceDamage(d, winsys::kPutPixels));
}

// The damage of 240 held ticks, recorded once, joined into the puts that
// present it: by CoalesceDamage, or as the union of its rectangles in the
// toolkit's region or in pixman's, each of whose rectangles is a put. The
// time is the join of one tick's damage; `puts` and `put_%` are what the X
// server is sent, and `cost_px` the pixels it copies with each put counted
// as kPutPixels more, the figure the joins weigh.
template <double Scale, Rects (*Join)(const winsys::SurfaceDamage&)>
void BM_DamageJoin(benchmark::State& state) {
    static const std::vector<winsys::SurfaceDamage> ticks = HeldTicksDamage(Scale);
    std::size_t tick = 0;
    double put = 0, puts = 0;
    for (auto _ : state) {
        const Rects rects = Join(ticks[tick++ % ticks.size()]);
        for (const winsys::PixelRect& r : rects)
            put += Area(r);
        puts += double(rects.size());
        benchmark::DoNotOptimize(rects.data());
    }
    const double n = double(state.iterations());
    state.counters["puts"] = puts / n;
    state.counters["put_%"] = 100 * put / (Scale * 600 * Scale * 400 * n);
    state.counters["cost_px"] = (put + puts * double(winsys::kPutPixels)) / n;
}

BENCHMARK(BM_DamageJoin<1.0, Unjoined>)->Name("BM_DamageJoin/Scale1/Unjoined");
BENCHMARK(BM_DamageJoin<1.0, ByCoalesce>)->Name("BM_DamageJoin/Scale1/Coalesce");
BENCHMARK(BM_DamageJoin<1.0, ByQRegion>)->Name("BM_DamageJoin/Scale1/QRegion");
BENCHMARK(BM_DamageJoin<1.0, ByPixman>)->Name("BM_DamageJoin/Scale1/Pixman");
BENCHMARK(BM_DamageJoin<1.0, ByCoalesceThenPixman>)->Name("BM_DamageJoin/Scale1/CoalescePixman");
BENCHMARK(BM_DamageJoin<2.0, Unjoined>)->Name("BM_DamageJoin/Scale2/Unjoined");
BENCHMARK(BM_DamageJoin<2.0, ByCoalesce>)->Name("BM_DamageJoin/Scale2/Coalesce");
BENCHMARK(BM_DamageJoin<2.0, ByQRegion>)->Name("BM_DamageJoin/Scale2/QRegion");
BENCHMARK(BM_DamageJoin<2.0, ByPixman>)->Name("BM_DamageJoin/Scale2/Pixman");
BENCHMARK(BM_DamageJoin<2.0, ByCoalesceThenPixman>)->Name("BM_DamageJoin/Scale2/CoalescePixman");

BENCHMARK(BM_HeldTick<1.0>)->Name("BM_HeldTick/Scale1");
BENCHMARK(BM_HeldTick<2.0>)->Name("BM_HeldTick/Scale2");

BENCHMARK(BM_Transform<MoveX>)->Name("BM_Transform/MoveX");
BENCHMARK(BM_Transform<MoveY>)->Name("BM_Transform/MoveY");
BENCHMARK(BM_Transform<MoveZ>)->Name("BM_Transform/MoveZ");
BENCHMARK(BM_Transform<RotateXY>)->Name("BM_Transform/RotateXY");
BENCHMARK(BM_Transform<RotateXZ>)->Name("BM_Transform/RotateXZ");
BENCHMARK(BM_Transform<RotateZY>)->Name("BM_Transform/RotateZY");
BENCHMARK(BM_Projection);

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv))
        return 1;
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, argv);
    const QFont font = QApplication::font();
    benchmark::AddCustomContext("font", QStringLiteral("%1 %2pt (%3 px)")
                                            .arg(font.family())
                                            .arg(font.pointSizeF())
                                            .arg(QFontMetrics(font).height())
                                            .toStdString());

    BenchBackend backend(font);
    g_backend = &backend;
    benchmark::AddCustomContext("font_cell_at_1_1.5_2",
                                std::to_string(backend.DefaultFont(1.0).height) + " " +
                                    std::to_string(backend.DefaultFont(1.5).height) + " " +
                                    std::to_string(backend.DefaultFont(2.0).height) + " px");
    winsys::SetBackend(&backend);
    {
        CMyVelmoraDlg dialog;
        backend.QueueModal([](CWnd& wnd) {
            g_dialog = &static_cast<CMyVelmoraDlg&>(wnd);
            RegisterFrames();
            benchmark::AddCustomContext("far_twin_pixels_differ",
                                        std::to_string(FarTwinDifference(*g_dialog)));
            benchmark::RunSpecifiedBenchmarks();
            g_dialog = nullptr;
            static_cast<CDialog&>(wnd).EndDialog(IDOK);
        });
        dialog.DoModal();
    }
    winsys::SetBackend(nullptr);
    g_backend = nullptr;
    benchmark::Shutdown();
    return 0;
}
