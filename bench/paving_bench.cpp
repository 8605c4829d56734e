// Speed of the computational core: the robot test on one box, the paving
// alone (classification and bisection, nothing painted) at the update's
// precision 0.05 and at the finer 0.002 and 0.0005 (breadth first should be
// within 1.3 times depth first there), and the full update as the main window does it
// (clear the 360 x 360 image, pave at 0.05, paint every box); collecting
// the final boxes of a paving; preparing and reading polygons of many
// corners.
#include "Geometry.h"
#include "SceneFile.h"
#include "Sivia.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 360;
// The ceiling the robot test reads: handed down in main.
double ceiling = 2.3;

box Domain()
{
    box b(2, true);
    b[1] = interval(-kPi, kPi);
    b[2] = interval(-kPi, kPi);
    return b;
}

void BM_RobotTest(benchmark::State& state)
{
    box b(2, true);
    b[1] = interval(0.1, 0.2);
    b[2] = interval(0.0, 0.1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.comp);
        benchmark::DoNotOptimize(RobotTest(b));
    }
}
BENCHMARK(BM_RobotTest);

// Paving without painting; the argument is the mode (0 recursive, 1 queue).
void PaveAlone(benchmark::State& state, double precision)
{
    box d = Domain();
    SiviaStats stats;
    for (auto _ : state) {
        SiviaPave(d, static_cast<int>(state.range(0)), precision, &stats, nullptr);
        benchmark::DoNotOptimize(stats.red);
    }
    state.counters["boxes"] = static_cast<double>(stats.red + stats.blue + stats.yellow + stats.bisections);
}
void BM_Pave_0_05(benchmark::State& state) { PaveAlone(state, 0.05); }
void BM_Pave_0_002(benchmark::State& state) { PaveAlone(state, 0.002); }
void BM_Pave_0_0005(benchmark::State& state) { PaveAlone(state, 0.0005); }
BENCHMARK(BM_Pave_0_05)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pave_0_002)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pave_0_0005)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same pavings through the test as a value, in both rounding policies:
// the first argument is the order (0 depth first, 1 breadth first), the
// second the policy (0 to nearest, 1 outward). "per box" is the time of a
// classified box.
void PaveWithPolicy(benchmark::State& state, double precision)
{
    const box d = Domain();
    const FeasibilityTest test(armscene::BuiltInScene(), ceiling,
                               state.range(1) == 0 ? RoundingPolicy::ToNearest : RoundingPolicy::Outward);
    const PavingOrder order = state.range(0) == 0 ? PavingOrder::DepthFirst : PavingOrder::BreadthFirst;
    long long boxes = 0;
    for (auto _ : state) {
        const PavingResult result = Pave(d, test, order, precision, PavingControl{}, nullptr);
        boxes = result.classified;
        benchmark::DoNotOptimize(boxes);
    }
    state.counters["boxes"] = static_cast<double>(boxes);
    state.counters["per box"] = benchmark::Counter(
        static_cast<double>(boxes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_PavePolicy_0_05(benchmark::State& state) { PaveWithPolicy(state, 0.05); }
void BM_PavePolicy_0_002(benchmark::State& state) { PaveWithPolicy(state, 0.002); }
void BM_PavePolicy_0_0005(benchmark::State& state) { PaveWithPolicy(state, 0.0005); }
BENCHMARK(BM_PavePolicy_0_05)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PavePolicy_0_002)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PavePolicy_0_0005)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// A fine paving (1e-4, about 1.1 million boxes) painted into the window's
// image as quellor-pave and the window's paving thread make it, on 1, 2 and
// all the machine's threads (the first argument), in both orders (the
// second: 0 depth first, 1 breadth first). Real time: on N threads at least
// 0.8 x N times faster than on one, up to the machine's cores.
void BM_PaveOnThreads_1e_4(benchmark::State& state)
{
    const box d = Domain();
    const FeasibilityTest test(armscene::BuiltInScene(), ceiling);
    const PavingOrder order = state.range(1) == 0 ? PavingOrder::DepthFirst : PavingOrder::BreadthFirst;
    PavingControl control;
    control.jobs = static_cast<int>(state.range(0));
    TImage image(nullptr);
    image.SetBounds(0, 0, 360, 360);
    ViewPainter painter(image, PlaneView(d));
    long long boxes = 0;
    for (auto _ : state) {
        const PavingResult result =
            PaveAndPaint(d, test, order, 1e-4, control, painter, [&painter] { painter.Clear(); });
        boxes = result.classified;
    }
    state.counters["boxes"] = static_cast<double>(boxes);
}
// The same paving without an image: the boxes classified and counted, on 1,
// 2 and all the machine's threads, in both orders.
void BM_PaveOnThreadsAlone_1e_4(benchmark::State& state)
{
    const box d = Domain();
    const FeasibilityTest test(armscene::BuiltInScene(), ceiling);
    const PavingOrder order = state.range(1) == 0 ? PavingOrder::DepthFirst : PavingOrder::BreadthFirst;
    PavingControl control;
    control.jobs = static_cast<int>(state.range(0));
    long long boxes = 0;
    for (auto _ : state)
        boxes = Pave(d, test, order, 1e-4, control, nullptr).classified;
    state.counters["boxes"] = static_cast<double>(boxes);
}
BENCHMARK(BM_PaveOnThreadsAlone_1e_4)
    ->ArgsProduct({{1, 2, std::max(2, static_cast<int>(std::thread::hardware_concurrency()))}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PaveOnThreads_1e_4)
    ->ArgsProduct({{1, 2, std::max(2, static_cast<int>(std::thread::hardware_concurrency()))}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The paving as data: the final boxes of the paving at 0.002 collected into
// a Paving (compare with BM_Pave_0_002, the paving alone: at most 1.2 times
// it). The argument is the mode (0 depth first, 1 breadth first).
void BM_CollectPaving_0_002(benchmark::State& state)
{
    const box d = Domain();
    const FeasibilityTest test(armscene::BuiltInScene(), ceiling);
    const PavingOrder order = state.range(0) == 0 ? PavingOrder::DepthFirst : PavingOrder::BreadthFirst;
    std::size_t boxes = 0;
    for (auto _ : state) {
        const Paving paving = PaveToPaving(d, test, order, 0.002, PavingControl{});
        benchmark::DoNotOptimize(&paving[0]);
        boxes = paving.Size();
    }
    state.counters["final boxes"] = static_cast<double>(boxes);
}
BENCHMARK(BM_CollectPaving_0_002)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Recording a paving for a play, as the window's play does it: the update's
// paving with every paint stored by the paver's recorder in a vector of its
// own, nothing painted. Compare with BM_FullUpdate, the instant paving into
// the image (at most 1.2 times it).
void BM_RecordPaints(benchmark::State& state)
{
    box d = Domain();
    std::size_t paints = 0;
    for (auto _ : state) {
        PaintRecorder recorder;
        SiviaPave(d, kSiviaQueue, kPavingPrecision, nullptr, &recorder);
        benchmark::DoNotOptimize(recorder.paints.data());
        paints = recorder.paints.size();
    }
    state.counters["paints"] = static_cast<double>(paints);
}
BENCHMARK(BM_RecordPaints)->Unit(benchmark::kMicrosecond);

// The update operation's painting: clear the image by painting the domain
// white, then Sivia with mode 1 and precision 0.05.
void BM_FullUpdate(benchmark::State& state)
{
    TImage image(nullptr);
    image.SetBounds(0, 0, kSide, kSide);
    box d = Domain();
    for (auto _ : state) {
        PaveConfigurationSpace(&image, d, kSiviaQueue, kPavingPrecision, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullUpdate)->Unit(benchmark::kMicrosecond);

// A zoomed view of the window: the paving and painting of a domain of side
// 2 pi / zoom centred on a point of the boundary of the feasible set (under
// the ceiling 2.3), at precision 0.05 / zoom, for zooms 1 to 10^6 (at most
// 2 ms each).
void BM_ZoomedView(benchmark::State& state)
{
    const double zoom = static_cast<double>(state.range(0));
    // 2 sin(0.6) + 1.5 sin(0.6 + 0.29542795...) = 2.3.
    constexpr double kCentre1 = 0.6, kCentre2 = 0.2954279526304415;
    const double half = kPi / zoom;
    TImage image(nullptr);
    image.SetBounds(0, 0, kSide, kSide);
    box d(2, true);
    SiviaStats stats;
    for (auto _ : state) {
        d[1] = interval(kCentre1 - half, kCentre1 + half);
        d[2] = interval(kCentre2 - half, kCentre2 + half);
        PaveDomain(&image, d, kSiviaQueue, kPavingPrecision / zoom, &stats);
        benchmark::ClobberMemory();
    }
    state.counters["boxes"] = static_cast<double>(stats.red + stats.blue + stats.yellow + stats.bisections);
}
BENCHMARK(BM_ZoomedView)->RangeMultiplier(10)->Range(1, 1'000'000)->Unit(benchmark::kMicrosecond);

// Painting alone: every paint of the update's paving, without classifying.
void BM_PaintOnly(benchmark::State& state)
{
    struct Collect : SiviaObserver {
        std::vector<std::pair<box, SiviaRow>> paints;
        void Paint(const box& b, SiviaRow row) override { paints.emplace_back(b, row); }
    } collect;
    box d = Domain();
    SiviaPave(d, kSiviaQueue, 0.05, nullptr, &collect);
    TImage image(nullptr);
    image.SetBounds(0, 0, kSide, kSide);
    repere frame(&image, -kPi, kPi, -kPi, kPi);
    for (auto _ : state) {
        frame.DrawBox(d, clWhite, clWhite, bsSolid);
        for (const auto& [b, row] : collect.paints) {
            const SiviaColours c = SiviaRowColours(row);
            frame.DrawBox(b, c.brush, c.pen, bsSolid);
        }
        benchmark::ClobberMemory();
    }
    state.counters["rectangles"] = static_cast<double>(collect.paints.size() + 1);
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMicrosecond);

// The window's update in each example scene (clear, pave at 0.05 in mode 1,
// paint), to nearest and with outward rounding (--rigorous): what a drag of
// an obstacle costs.
const char* const kExamples[] = {"builtin", "pillar", "gap", "disc", "workshop"};

void SceneUpdate(benchmark::State& state, bool rigorous)
{
    const std::string name = kExamples[state.range(0)];
    armscene::ArmScene scene = armscene::ReadSceneFile(std::string(QUELLOR_EXAMPLES) + "/" + name + ".toml");
    scene.rigorous = rigorous;
    double height = scene.ceilingHeight;
    SetSceneSource(&scene);
    SetCeilingSource(&height);
    TImage image(nullptr);
    image.SetBounds(0, 0, kSide, kSide);
    box d = Domain();
    for (auto _ : state) {
        PaveConfigurationSpace(&image, d, kSiviaQueue, kPavingPrecision, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetLabel(name);
    SetSceneSource(nullptr);
    SetCeilingSource(&ceiling);
}
void BM_SceneUpdate(benchmark::State& state) { SceneUpdate(state, false); }
void BM_SceneUpdateRigorous(benchmark::State& state) { SceneUpdate(state, true); }
BENCHMARK(BM_SceneUpdate)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdateRigorous)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Preparing a convex polygon of many corners for a paving, as every paving
// and every change of the scene in the window does: its edges and each
// edge's reach, to nearest and with outward rounding. The argument is the
// number of corners.
armscene::Obstacle RoundPolygon(std::size_t corners)
{
    armscene::Obstacle o;
    o.kind = armscene::Obstacle::Kind::Polygon;
    for (std::size_t k = 0; k < corners; ++k) {
        const double t = 2 * kPi * static_cast<double>(k) / static_cast<double>(corners);
        o.points.push_back({1.5 + 0.5 * std::cos(t), 1.5 + 0.5 * std::sin(t)});
    }
    return o;
}

struct BenchSine {
    double operator()(double v) const { return std::sin(v); }
};

template <class Rounding>
void PreparePolygon(benchmark::State& state)
{
    const armscene::Obstacle polygon = RoundPolygon(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto shape = armscene::ShapeOf<armscene::IntervalArithmetic<Rounding, BenchSine>>(polygon);
        benchmark::DoNotOptimize(shape.reach.data());
    }
    state.SetComplexityN(state.range(0));
}
void BM_PreparePolygon(benchmark::State& state) { PreparePolygon<round_to_nearest>(state); }
void BM_PreparePolygonRigorous(benchmark::State& state) { PreparePolygon<round_outward>(state); }
BENCHMARK(BM_PreparePolygon)->Arg(64)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PreparePolygonRigorous)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reading a polygon's corners from a scene file's text and checking that it
// is convex, exactly.
void BM_ReadPolygon(benchmark::State& state)
{
    armscene::ArmScene scene;
    scene.obstacles.push_back(RoundPolygon(static_cast<std::size_t>(state.range(0))));
    const std::string text = armscene::SceneText(scene);
    for (auto _ : state)
        benchmark::DoNotOptimize(armscene::ParseScene(text, "bench.toml").obstacles.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPolygon)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    SetCeilingSource(&ceiling);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
