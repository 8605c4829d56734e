// The paver reached through values: Pave with a feasibility test, what its
// observer is told (each paint with its depth and the boxes waiting), the
// final boxes collected as a Paving and its lookup of a point, and how a
// paving stopped by its budget ends.
#include "paver_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <list>
#include <utility>
#include <vector>

namespace {

// One paint as an observer is told of it.
struct Seen {
    Painted paint;
    int depth;
    std::size_t waiting;
    bool operator==(const Seen& o) const { return paint == o.paint && depth == o.depth && waiting == o.waiting; }
};

Seen SeenOf(const box& b, SiviaRow row, int depth, std::size_t waiting)
{
    Painted p;
    p.c1 = Raw(b[1]);
    p.c2 = Raw(b[2]);
    p.empty = b.empty;
    p.row = row;
    return Seen{p, depth, waiting};
}

class SeenRecorder : public PavingObserver {
public:
    void OnPaint(const box& b, SiviaRow row, int depth, std::size_t waiting) override
    {
        seen.push_back(SeenOf(b, row, depth, waiting));
    }
    std::vector<Seen> seen;
};

SiviaRow RowOf(const tribool& v)
{
    if (v == tribool(true))
        return srFeasible;
    if (v == tribool(false))
        return srInfeasible;
    return srUndecided;
}

// The two orders written plainly: boxes kept whole with the cuts that made
// them, in a list (breadth first) or a stack (depth first); the boxes
// waiting are those in the list or on the stack.
std::vector<Seen> ReferencePaving(const box& X, const FeasibilityTest& test, PavingOrder order, double precision)
{
    std::vector<Seen> out;
    std::list<std::pair<box, int>> waiting;
    waiting.emplace_back(X, 0);
    while (!waiting.empty()) {
        std::pair<box, int> taken = order == PavingOrder::BreadthFirst ? waiting.front() : waiting.back();
        if (order == PavingOrder::BreadthFirst)
            waiting.pop_front();
        else
            waiting.pop_back();
        const box& current = taken.first;
        const int depth = taken.second;
        const tribool verdict = test(current);
        if (verdict != tribool() || !(max_width(current) >= precision)) {
            out.push_back(SeenOf(current, RowOf(verdict), depth, waiting.size()));
            continue;
        }
        box first(2, true), second(2, true);
        bisect(current, first, second);
        out.push_back(SeenOf(first, srHalf, depth + 1, waiting.size() + 1));
        out.push_back(SeenOf(second, srHalf, depth + 1, waiting.size() + 2));
        if (order == PavingOrder::BreadthFirst) {
            waiting.emplace_back(first, depth + 1);
            waiting.emplace_back(second, depth + 1);
        } else {
            waiting.emplace_back(second, depth + 1);
            waiting.emplace_back(first, depth + 1);
        }
    }
    return out;
}

armscene::Obstacle Disc(double x, double y, double r)
{
    armscene::Obstacle o;
    o.kind = armscene::Obstacle::Kind::Disc;
    o.centre = {x, y};
    o.radius = r;
    return o;
}

armscene::Obstacle Triangle()
{
    armscene::Obstacle o;
    o.kind = armscene::Obstacle::Kind::Polygon;
    o.points = {{-2.0, 0.5}, {-1.0, 0.5}, {-1.5, 2.0}};
    return o;
}

// No ceiling, a limit on the second angle, a disc and a triangle.
armscene::ArmScene OpenScene()
{
    armscene::ArmScene scene;
    scene.ceilingEnabled = false;
    scene.second = {-120.0, 150.0};
    scene.obstacles.push_back(Disc(-1.0, 2.5, 0.4));
    scene.obstacles.push_back(Triangle());
    return scene;
}

struct PavingCase {
    const char* name;
    armscene::ArmScene scene;
    double ceiling;
    RoundingPolicy rounding;
    double precision;
};

std::vector<PavingCase> PavingCases()
{
    return {
        {"built-in", armscene::BuiltInScene(), 2.3, RoundingPolicy::ToNearest, 0.02},
        {"pillar, outward", PillarScene(), 3.0, RoundingPolicy::Outward, 0.01},
        {"open, outward", OpenScene(), 0.0, RoundingPolicy::Outward, 0.02},
    };
}

const PavingControl& NoBudget()
{
    static const PavingControl control = [] {
        PavingControl c;
        c.maxBoxes = kUnlimitedBoxes;
        return c;
    }();
    return control;
}

// The final box holding (a1, a2), found by following the paving of `X` down
// to it: each box on the way classified, a decided or narrow one final, any
// other cut and the half holding the point followed (the second when the
// point lies on the cut). False outside X.
bool FollowToBox(const box& X, const FeasibilityTest& test, double precision, double a1, double a2, LocatedBox& found)
{
    const auto holds = [&](const box& b) {
        return inf(b[1]) <= a1 && a1 <= sup(b[1]) && inf(b[2]) <= a2 && a2 <= sup(b[2]);
    };
    if (!holds(X))
        return false;
    box current(X), first(X), second(X);
    for (int cuts = 0;; ++cuts) {
        const tribool verdict = test(current);
        const int w = width(current[1]) >= width(current[2]) ? 1 : 2;
        if (verdict != tribool() || !(width(current[w]) >= precision)) {
            found =
                LocatedBox{inf(current[1]), sup(current[1]), inf(current[2]), sup(current[2]), RowOf(verdict), cuts};
            return true;
        }
        bisect(current, first, second);
        current = holds(second) ? second : first;
    }
}

// ---- Paints, depths and the boxes waiting -----------------------------------------

// Every paint reaches the observer with the cuts that made the box and the
// boxes waiting after it, as the plain algorithms count them; the counts
// are those of the paints.
TEST(Pave, ReportsEachPaintWithItsDepthAndTheBoxesWaiting)
{
    for (const PavingCase& c : PavingCases()) {
        const FeasibilityTest test(c.scene, c.ceiling, c.rounding);
        for (PavingOrder order : {PavingOrder::BreadthFirst, PavingOrder::DepthFirst}) {
            SCOPED_TRACE(testing::Message() << c.name << (order == PavingOrder::BreadthFirst ? " breadth" : " depth"));
            const std::vector<Seen> expected = ReferencePaving(Domain(), test, order, c.precision);
            SeenRecorder recorder;
            const PavingResult result = Pave(Domain(), test, order, c.precision, NoBudget(), &recorder);
            EXPECT_EQ(result.outcome, PavingOutcome::Complete);
            ASSERT_EQ(recorder.seen.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_TRUE(recorder.seen[i] == expected[i])
                    << "paint " << i << ": depth " << recorder.seen[i].depth << " (expected " << expected[i].depth
                    << "), waiting " << recorder.seen[i].waiting << " (expected " << expected[i].waiting << ")";
            long long rows[4] = {0, 0, 0, 0};
            for (const Seen& s : expected)
                ++rows[s.paint.row];
            EXPECT_EQ(result.stats.red, rows[srFeasible]);
            EXPECT_EQ(result.stats.blue, rows[srInfeasible]);
            EXPECT_EQ(result.stats.yellow, rows[srUndecided]);
            EXPECT_EQ(result.stats.bisections * 2, rows[srHalf]);
            EXPECT_EQ(result.classified,
                      result.stats.red + result.stats.blue + result.stats.yellow + result.stats.bisections);
            EXPECT_EQ(recorder.seen.back().waiting, 0u) << "nothing waits after the last paint";
        }
    }
}

// A test made from a scene and a ceiling paves as the entry points do with
// that scene (rigorous for the outward policy) and ceiling as the sources,
// and keeps doing so after the scene it was made from changes.
TEST(Pave, TestAsAValuePavesAsTheSourcesDo)
{
    for (const PavingCase& c : PavingCases()) {
        SCOPED_TRACE(c.name);
        armscene::ArmScene scene = c.scene;
        scene.rigorous = c.rounding == RoundingPolicy::Outward;
        const FeasibilityTest test(scene, c.ceiling);
        ASSERT_EQ(test.Rounding(), c.rounding);
        const armscene::ArmScene kept = scene;
        scene.obstacles.clear();
        scene.first = {};

        SetCeiling(c.ceiling);
        SetSceneSource(&kept);
        Recorder fromSources;
        box X = Domain();
        SiviaPave(X, kSiviaQueue, c.precision, nullptr, &fromSources);
        SetSceneSource(nullptr);
        SetCeiling(c.ceiling + 1.0);  // the test's ceiling is its own

        Recorder fromValue;
        Pave(Domain(), test, PavingOrder::BreadthFirst, c.precision, NoBudget(), &fromValue);
        EXPECT_EQ(fromValue.paints, fromSources.paints);
    }
}

// ---- The paving as data -------------------------------------------------------------

// The Paving holds the final boxes the paints reported, box for box in their
// order, each with the cuts that made it.
TEST(Paving, HoldsTheFinalBoxesOfThePaintsInOrder)
{
    for (const PavingCase& c : PavingCases()) {
        const FeasibilityTest test(c.scene, c.ceiling, c.rounding);
        for (PavingOrder order : {PavingOrder::BreadthFirst, PavingOrder::DepthFirst}) {
            SCOPED_TRACE(testing::Message() << c.name << (order == PavingOrder::BreadthFirst ? " breadth" : " depth"));
            std::vector<Seen> finals;
            for (const Seen& s : ReferencePaving(Domain(), test, order, c.precision))
                if (s.paint.row != srHalf)
                    finals.push_back(s);
            PavingResult result;
            const Paving paving = PaveToPaving(Domain(), test, order, c.precision, NoBudget(), &result);
            ASSERT_EQ(paving.Size(), finals.size());
            EXPECT_EQ(static_cast<long long>(paving.Size()),
                      result.stats.red + result.stats.blue + result.stats.yellow);
            std::size_t i = 0;
            for (const PaintedBox& b : paving) {
                const Seen& s = finals[i];
                ASSERT_TRUE(b.lo1 == s.paint.c1.lo && b.hi1 == (s.paint.c1.proper ? s.paint.c1.hi : s.paint.c1.lo) &&
                            b.lo2 == s.paint.c2.lo && b.hi2 == (s.paint.c2.proper ? s.paint.c2.hi : s.paint.c2.lo))
                    << "box " << i;
                ASSERT_EQ(b.row, s.paint.row) << "box " << i;
                ASSERT_EQ(b.cuts, s.depth) << "box " << i;
                ++i;
            }
        }
    }
}

// More boxes than one of the Paving's blocks holds, in order, and the
// Paving moved keeps them.
TEST(Paving, KeepsManyBoxesAcrossItsBlocks)
{
    const FeasibilityTest test(armscene::BuiltInScene(), 2.3);
    Recorder paints;
    Pave(Domain(), test, PavingOrder::BreadthFirst, 0.002, NoBudget(), &paints);
    const std::vector<Painted> finals = [&] {
        std::vector<Painted> out;
        for (const Painted& p : paints.paints)
            if (p.row != srHalf)
                out.push_back(p);
        return out;
    }();
    ASSERT_GT(finals.size(), 30000u);
    Paving moved = PaveToPaving(Domain(), test, PavingOrder::BreadthFirst, 0.002, NoBudget());
    const Paving paving = std::move(moved);
    ASSERT_EQ(paving.Size(), finals.size());
    for (std::size_t i = 0; i < finals.size(); ++i)
        ASSERT_TRUE(paving[i].lo1 == finals[i].c1.lo && paving[i].lo2 == finals[i].c2.lo &&
                    paving[i].row == finals[i].row)
            << "box " << i;
}

// The box holding a point is the one that following the paving down to it
// finds, points on cuts and on the paved box's edges included.
TEST(Paving, LocatesThePointsBoxAsFollowingThePavingDoes)
{
    const armscene::ArmScene pillar = PillarScene();
    struct Case {
        const armscene::ArmScene* scene;  // null: the built-in scene
        double ceiling;
        box d;
    };
    for (const Case& c : {Case{nullptr, 2.3, Domain()}, Case{&pillar, 3.0, Domain()},
                          Case{nullptr, 2.3, MakeBox(0.5, 0.7, 0.2, 0.4)}}) {
        SetCeiling(c.ceiling);
        SetSceneSource(c.scene);
        const double precision = 0.05 * width(c.d[1]) / (2 * kTestPi);
        const FeasibilityTest test(c.scene ? *c.scene : armscene::BuiltInScene(), c.ceiling);
        for (PavingOrder order : {PavingOrder::BreadthFirst, PavingOrder::DepthFirst}) {
            const Paving paving = PaveToPaving(c.d, test, order, precision, NoBudget());
            // A grid whose lines halve the paved box again and again: many
            // of its points lie on cuts.
            for (int i = 0; i <= 64; ++i) {
                for (int j = 0; j <= 64; ++j) {
                    const double a1 = inf(c.d[1]) + width(c.d[1]) * i / 64;
                    const double a2 = inf(c.d[2]) + width(c.d[2]) * j / 64;
                    LocatedBox expected{};
                    ASSERT_TRUE(FollowToBox(c.d, test, precision, a1, a2, expected));
                    const PaintedBox* found = paving.Locate(a1, a2);
                    ASSERT_NE(found, nullptr) << a1 << ", " << a2;
                    ASSERT_TRUE(found->lo1 == expected.lo1 && found->hi1 == expected.hi1 &&
                                found->lo2 == expected.lo2 && found->hi2 == expected.hi2 &&
                                found->row == expected.row && found->cuts == expected.cuts)
                        << a1 << ", " << a2 << ": found " << found->lo1 << ".." << found->hi1 << " x " << found->lo2
                        << ".." << found->hi2 << ", expected " << expected.lo1 << ".." << expected.hi1 << " x "
                        << expected.lo2 << ".." << expected.hi2;
                }
            }
            constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
            EXPECT_EQ(paving.Locate(sup(c.d[1]) + 0.1, inf(c.d[2])), nullptr);
            EXPECT_EQ(paving.Locate(inf(c.d[1]), inf(c.d[2]) - 1e-9), nullptr);
            EXPECT_EQ(paving.Locate(kNaN, inf(c.d[2])), nullptr);
            EXPECT_EQ(paving.Locate(inf(c.d[1]), kNaN), nullptr);
        }
        SetSceneSource(nullptr);
    }
    EXPECT_EQ(Paving().Locate(0.0, 0.0), nullptr);
}

// ---- Budget ---------------------------------------------------------------------------

// A paving stopped by its budget, deadline or cancel flag says so in its
// outcome, after the paints it made (the beginning of the whole paving).
TEST(Pave, StopsWithItsOutcomeAfterThePaintsMadeSoFar)
{
    const FeasibilityTest test(armscene::BuiltInScene(), 2.3);
    const std::atomic<bool> cancelled{true};
    PavingControl budget;
    budget.maxBoxes = 100;
    PavingControl cancel;
    cancel.cancel = &cancelled;
    PavingControl late;
    late.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    struct Case {
        const char* name;
        const PavingControl* control;
        PavingOutcome outcome;
        long long classified;
    };
    for (PavingOrder order : {PavingOrder::BreadthFirst, PavingOrder::DepthFirst}) {
        Recorder whole;
        Pave(Domain(), test, order, kTestPi / 100, NoBudget(), &whole);
        for (const Case& c : {Case{"budget", &budget, PavingOutcome::TooFine, 100},
                              Case{"cancel", &cancel, PavingOutcome::Cancelled, 0},
                              Case{"deadline", &late, PavingOutcome::OutOfTime, 0}}) {
            SCOPED_TRACE(c.name);
            Recorder part;
            const PavingResult result = Pave(Domain(), test, order, kTestPi / 100, *c.control, &part);
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(result.classified, c.classified);
            EXPECT_EQ(result.stats.red + result.stats.blue + result.stats.yellow + result.stats.bisections,
                      c.classified);
            ASSERT_LT(part.paints.size(), whole.paints.size());
            EXPECT_TRUE(std::equal(part.paints.begin(), part.paints.end(), whole.paints.begin()));
        }
    }
}

}  // namespace

// ---- Painting the final boxes alone -------------------------------------------------

// Painting only the final boxes of a complete paving over whatever the
// image held, and clearing and painting again every paint of one that
// stopped early, leaves the image that clearing and painting every paint in
// order leaves: on the whole plane and on views down to a
// ten-millionth of a radian, on images of odd sizes, in both orders, with a
// scene, and for pavings stopped by their budget or their deadline.
TEST(PaveAndPaint, LeavesTheImageOfEveryPaint)
{
    const armscene::ArmScene pillar = PillarScene();
    struct View {
        box d;
        int width, height;
    };
    const View views[] = {{Domain(), 360, 360},
                          {MakeBox(0.5, 0.7, 0.2, 0.4), 360, 360},
                          {MakeBox(-3.0, 1.0, -0.5, 2.5), 97, 61},
                          {MakeBox(0.6 - 1.8e-7, 0.6 + 1.8e-7, 0.295, 0.295 + 3.6e-7), 360, 360}};
    struct Stop {
        long long maxBoxes;
        bool pastDeadline;
    };
    const Stop stops[] = {{kUnlimitedBoxes, false}, {1, false}, {7, false}, {613, false}, {kUnlimitedBoxes, true}};
    for (const armscene::ArmScene* scene : {static_cast<const armscene::ArmScene*>(nullptr), &pillar}) {
        const FeasibilityTest test(scene ? *scene : armscene::BuiltInScene(), scene ? 3.0 : 2.3);
        for (const View& v : views) {
            const PlaneView view(v.d);
            const double precision = 0.02 * width(v.d[1]) / (2 * kTestPi);
            for (PavingOrder order : {PavingOrder::BreadthFirst, PavingOrder::DepthFirst}) {
                for (const Stop& stop : stops) {
                    SCOPED_TRACE(testing::Message()
                                 << (scene ? "pillar" : "built in") << ", view from " << inf(v.d[1]) << ", "
                                 << (order == PavingOrder::DepthFirst ? "depth" : "breadth") << " first, budget "
                                 << stop.maxBoxes << (stop.pastDeadline ? ", past its deadline" : ""));
                    PavingControl control;
                    control.maxBoxes = stop.maxBoxes;
                    if (stop.pastDeadline)
                        control.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);

                    // Both images start in a colour no paving paints, which
                    // the final boxes must cover wherever clearing does.
                    const auto fresh = [&v](TBitmap& bitmap) {
                        bitmap.SetSize(v.width, v.height);
                        bitmap.Canvas()->Brush()->Color = clLime;
                        bitmap.Canvas()->FillRect(TRect{0, 0, v.width, v.height});
                    };
                    TBitmap everyPaint;
                    fresh(everyPaint);
                    ViewPainter all(everyPaint, view);
                    all.Clear();
                    const PavingResult expected = Pave(v.d, test, order, precision, control, &all);

                    TBitmap finals;
                    fresh(finals);
                    ViewPainter painter(finals, view);
                    PavingCollector collector(v.d);
                    const PavingResult result = PaveAndPaint(
                        v.d, test, order, precision, control, painter, [&painter] { painter.Clear(); }, &collector);
                    EXPECT_EQ(result.outcome, expected.outcome);
                    EXPECT_EQ(result.classified, expected.classified);
                    EXPECT_EQ(collector.Result().Size(),
                              static_cast<std::size_t>(result.stats.red + result.stats.blue + result.stats.yellow));
                    ASSERT_EQ(finals.Surface().pixels, everyPaint.Surface().pixels);
                }
            }
        }
    }
}
