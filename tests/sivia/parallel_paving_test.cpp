// Pavings spread over threads: what the observer is told, the counts, the
// areas and the image equal the paving on one thread's, and a paving past
// its budget stops where it always stopped.
#include "ParallelPaving.h"
#include "paver_fixture.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// A final box as a collector keeps it, its bounds as bits (so that -0 and
// 0 differ).
struct Final {
    std::uint64_t lo1, hi1, lo2, hi2;
    SiviaRow row;
    int depth;
    bool operator==(const Final&) const = default;
};

std::vector<Final> FinalsOf(const Paving& paving)
{
    std::vector<Final> out;
    for (const PaintedBox& p : paving)
        out.push_back(Final{std::bit_cast<std::uint64_t>(p.lo1), std::bit_cast<std::uint64_t>(p.hi1),
                            std::bit_cast<std::uint64_t>(p.lo2), std::bit_cast<std::uint64_t>(p.hi2), p.row, p.cuts});
    return out;
}

struct PavedRun {
    PavingResult result;
    std::vector<Final> finals;
    std::vector<std::uint32_t> pixels;
};

PavedRun PaveWithJobs(const box& X, const FeasibilityTest& test, PavingOrder order, double precision,
                      long long maxBoxes, int jobs)
{
    PavingControl control;
    control.maxBoxes = maxBoxes;
    control.jobs = jobs;
    PavedRun run;
    PavingCollector collector(X);
    TBitmap image;
    image.SetSize(120, 90);
    ViewPainter painter(image, PlaneView(X));
    run.result = PaveAndPaint(
        X, test, order, precision, control, painter, [&painter] { painter.Clear(); }, &collector);
    run.finals = FinalsOf(collector.Result());
    run.pixels.assign(image.Surface().pixels.begin(), image.Surface().pixels.end());
    return run;
}

void ExpectSameStats(const SiviaStats& a, const SiviaStats& b)
{
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.blue, b.blue);
    EXPECT_EQ(a.yellow, b.yellow);
    EXPECT_EQ(a.bisections, b.bisections);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.redArea), std::bit_cast<std::uint64_t>(b.redArea));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.blueArea), std::bit_cast<std::uint64_t>(b.blueArea));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.yellowArea), std::bit_cast<std::uint64_t>(b.yellowArea));
}

}  // namespace

// On 2 and 5 threads, in both orders: the built-in arm, a pillar under
// outward rounding and a zoomed view give the one-thread paving's final
// boxes (bounds to the bit, rows, depths, order), counts, areas and image;
// with a budget one box short of the paving, the same boxes up to the same
// stop; with a budget of exactly the paving, the whole paving.
TEST(PaveOnThreads, GivesThePavingOfOneThread)
{
    struct Case {
        const char* name;
        armscene::ArmScene scene;
        double ceiling;
        RoundingPolicy rounding;
        box domain;
        double precision;
    };
    const Case cases[] = {
        {"built-in", armscene::BuiltInScene(), 2.3, RoundingPolicy::ToNearest, Domain(), 0.001},
        {"pillar, outward", PillarScene(), 3.0, RoundingPolicy::Outward, Domain(), 0.0015},
        {"zoomed, outward", armscene::BuiltInScene(), 2.0, RoundingPolicy::Outward, MakeBox(0.5, 1.3, -0.2, 0.6),
         0.00003},
    };
    for (const Case& c : cases) {
        const FeasibilityTest test(c.scene, c.ceiling, c.rounding);
        for (const PavingOrder order : {PavingOrder::BreadthFirst, PavingOrder::DepthFirst}) {
            const PavedRun one = PaveWithJobs(c.domain, test, order, c.precision, kUnlimitedBoxes, 1);
            ASSERT_EQ(one.result.outcome, PavingOutcome::Complete);
            // Large enough to be shared among threads.
            ASSERT_GT(one.result.classified, 100000) << c.name;
            const PavedRun short1 = PaveWithJobs(c.domain, test, order, c.precision, one.result.classified - 1, 1);
            ASSERT_EQ(short1.result.outcome, PavingOutcome::TooFine);
            for (const int jobs : {2, 5}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", " << (order == PavingOrder::DepthFirst ? "depth" : "breadth") << " first, "
                             << jobs << " threads");
                // The paving is spread indeed, not left to one thread.
                PavingControl control;
                control.maxBoxes = kUnlimitedBoxes;
                control.jobs = jobs;
                ASSERT_TRUE(PaveOnThreads(c.domain, test, order, c.precision, control, nullptr).has_value());
                const PavedRun many = PaveWithJobs(c.domain, test, order, c.precision, kUnlimitedBoxes, jobs);
                EXPECT_EQ(many.result.outcome, PavingOutcome::Complete);
                EXPECT_EQ(many.result.classified, one.result.classified);
                ExpectSameStats(many.result.stats, one.result.stats);
                EXPECT_TRUE(many.finals == one.finals) << "the final boxes differ";
                EXPECT_TRUE(many.pixels == one.pixels) << "the images differ";

                const PavedRun exact = PaveWithJobs(c.domain, test, order, c.precision, one.result.classified, jobs);
                EXPECT_EQ(exact.result.outcome, PavingOutcome::Complete);
                EXPECT_TRUE(exact.finals == one.finals);

                const PavedRun stopped =
                    PaveWithJobs(c.domain, test, order, c.precision, one.result.classified - 1, jobs);
                EXPECT_EQ(stopped.result.outcome, PavingOutcome::TooFine);
                EXPECT_EQ(stopped.result.classified, short1.result.classified);
                ExpectSameStats(stopped.result.stats, short1.result.stats);
                EXPECT_TRUE(stopped.finals == short1.finals);
                EXPECT_TRUE(stopped.pixels == short1.pixels);
            }
        }
    }
}

// A cancelled paving on threads ends cancelled; an exception from the
// observer reaches the caller.
TEST(PaveOnThreads, EndsCancelledOrWithTheObserversException)
{
    const FeasibilityTest test(armscene::BuiltInScene(), 2.3);
    const std::atomic<bool> cancelled{true};
    PavingControl control;
    control.maxBoxes = kUnlimitedBoxes;
    control.jobs = 3;
    control.cancel = &cancelled;
    for (const PavingOrder order : {PavingOrder::BreadthFirst, PavingOrder::DepthFirst})
        EXPECT_EQ(Pave(Domain(), test, order, 0.001, control, nullptr).outcome, PavingOutcome::Cancelled);

    class Throwing : public PavingObserver {
    public:
        Throwing() : PavingObserver(Watches::FinalBoxes) {}
        void OnPaint(const box&, SiviaRow, int, std::size_t) override
        {
            if (++seen == 1000)
                throw std::runtime_error("observer failed");
        }
        int seen = 0;
    };
    control.cancel = nullptr;
    Throwing observer;
    EXPECT_THROW(Pave(Domain(), test, PavingOrder::BreadthFirst, 0.001, control, &observer), std::runtime_error);
    EXPECT_EQ(observer.seen, 1000);
}
