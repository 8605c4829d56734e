// Speed of the computational core: the robot test on one box, the paving
// alone (classification and bisection, nothing painted) at the update's
// precision 0.05 and at 0.002, and the full update as the main window does it
// (clear the 360 x 360 image, pave at 0.05, paint every box).
#include "SceneFile.h"
#include "Sivia.h"

#include <benchmark/benchmark.h>

#include <string>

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
BENCHMARK(BM_Pave_0_05)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pave_0_002)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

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
