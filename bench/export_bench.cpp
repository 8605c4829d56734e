// Speed of writing pavings for other programs: the SVG and PDF drawings of
// the default paving (ceiling 2.3, precision 0.05) and the CSV list of the
// paving at precision 0.002. The paving is made once; only the writing is
// timed, into memory.
#include "PavingExport.h"

#include <benchmark/benchmark.h>

namespace {

const double ceiling = 2.3;

const Paving& Boxes(double precision)
{
    const auto pave = [](double p) {
        const FeasibilityTest test(armscene::BuiltInScene(), ceiling);
        return PaveToPaving(PlaneView().Shown(), test, PavingOrder::BreadthFirst, p, PavingControl{});
    };
    static const Paving coarse = pave(kPavingPrecision);
    static const Paving fine = pave(0.002);
    return precision == kPavingPrecision ? coarse : fine;
}

void Vector(benchmark::State& state, PavingFormat format)
{
    const Paving& boxes = Boxes(kPavingPrecision);
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeVectorPaving(format, boxes, PavingCaption{ceiling, kPavingPrecision}));
    state.counters["boxes"] = static_cast<double>(boxes.Size());
}
void BM_WriteSvg(benchmark::State& state) { Vector(state, PavingFormat::Svg); }
void BM_WritePdf(benchmark::State& state) { Vector(state, PavingFormat::Pdf); }
BENCHMARK(BM_WriteSvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

void BM_WriteCsvFine(benchmark::State& state)
{
    const Paving& boxes = Boxes(0.002);
    for (auto _ : state)
        benchmark::DoNotOptimize(PavedBoxesCsv(boxes));
    state.counters["lines"] = static_cast<double>(boxes.Size());
}
BENCHMARK(BM_WriteCsvFine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
