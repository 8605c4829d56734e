// The SIVIA paver: order and colours of the paints against a straightforward
// reference implementation (a std::list queue and plain recursion), counts,
// the two modes, the precision rules, the frame, pixels.
#include "paver_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <list>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double kPrecision = 0.05;
constexpr int kSide = 360;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- Reference: the plain algorithms, literally ------------------------------

SiviaRow FinalRow(const tribool& v)
{
    if (v == tribool(true))
        return srFeasible;
    if (v == tribool(false))
        return srInfeasible;
    return srUndecided;
}

bool ReferenceNarrow(double w, double precision) { return !(w >= precision); }

void ReferenceQueue(box X, double precision, SiviaObserver& out)
{
    std::list<box> queue;
    queue.push_back(X);
    box current(2, true);
    while (!queue.empty()) {
        current = queue.front();
        queue.pop_front();
        const tribool verdict = RobotTest(current);
        const double w = max_width(current);
        if (verdict == tribool(true)) {
            out.Paint(current, srFeasible);
        } else if (verdict == tribool(false)) {
            out.Paint(current, srInfeasible);
        } else if (ReferenceNarrow(w, precision)) {
            out.Paint(current, srUndecided);
        } else {
            box first(2, true), second(2, true);
            bisect(current, first, second);
            queue.push_back(first);
            out.Paint(first, srHalf);
            queue.push_back(second);
            out.Paint(second, srHalf);
        }
    }
}

void ReferenceRecursive(box& X, double precision, SiviaObserver& out)
{
    const double w = max_width(X);
    if (ReferenceNarrow(w, precision)) {
        out.Paint(X, FinalRow(RobotTest(X)));
        return;
    }
    const tribool verdict = RobotTest(X);
    if (verdict != tribool()) {
        out.Paint(X, FinalRow(verdict));
        return;
    }
    box first(2, true), second(2, true);
    bisect(X, first, second);
    out.Paint(first, srHalf);
    out.Paint(second, srHalf);
    ReferenceRecursive(first, precision, out);
    ReferenceRecursive(second, precision, out);
}

std::vector<Painted> Pave(box X, int mode, double precision, SiviaStats* stats = nullptr)
{
    Recorder r;
    SiviaPave(X, mode, precision, stats, &r);
    return r.paints;
}

std::vector<Painted> Finals(const std::vector<Painted>& paints)
{
    std::vector<Painted> out;
    for (const auto& p : paints)
        if (p.row != srHalf)
            out.push_back(p);
    return out;
}

// Orders paints by their fields, to compare the two modes as sets.
struct PaintedLess {
    bool operator()(const Painted& a, const Painted& b) const
    {
        const double ka[] = {a.c1.lo, a.c1.hi, a.c2.lo, a.c2.hi};
        const double kb[] = {b.c1.lo, b.c1.hi, b.c2.lo, b.c2.hi};
        for (int i = 0; i < 4; ++i)
            if (ka[i] != kb[i])
                return ka[i] < kb[i];
        return a.row < b.row;
    }
};

// ---- Order and colours ----------------------------------------------------------

TEST(SiviaOrder, QueueEqualsTheReferenceAlgorithm)
{
    for (double ceiling : {2.3, 0.5, -0.1, 1.1, 3.500000000000001}) {
        SetCeiling(ceiling);
        Recorder expected;
        ReferenceQueue(Domain(), kPrecision, expected);
        const std::vector<Painted> got = Pave(Domain(), kSiviaQueue, kPrecision);
        ASSERT_EQ(got.size(), expected.paints.size()) << ceiling;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(got[i] == expected.paints[i]) << "paint " << i << " at ceiling " << ceiling;
    }
}

// Fine pavings, where the queue grows over many levels and the paver meets
// many more distinct bounds than its sine cache has slots, in both modes and
// with an obstacle; each is paved twice in a row, so that the second paving
// runs on whatever the first one left behind.
TEST(SiviaOrder, FinePavingsEqualTheReferenceAlgorithm)
{
    const armscene::ArmScene pillar = PillarScene();
    struct Case {
        int mode;
        double precision;
        const armscene::ArmScene* scene;  // null: the built-in scene
        double ceiling;
    };
    for (const Case& c : {Case{kSiviaQueue, 0.002, nullptr, 2.3}, Case{kSiviaQueue, 0.0005, nullptr, 2.3},
                          Case{kSiviaRecursive, 0.002, nullptr, 2.3}, Case{kSiviaQueue, 0.005, &pillar, 3.0},
                          Case{kSiviaRecursive, 0.005, &pillar, 3.0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " precision " << c.precision
                                        << (c.scene ? " pillar" : ""));
        SetCeiling(c.ceiling);
        SetSceneSource(c.scene);
        const struct BuiltInAfter {
            ~BuiltInAfter() { SetSceneSource(nullptr); }
        } builtInAfter;
        Recorder expected;
        box d = Domain();
        if (c.mode == kSiviaQueue)
            ReferenceQueue(Domain(), c.precision, expected);
        else
            ReferenceRecursive(d, c.precision, expected);
        for (int run = 0; run < 2; ++run) {
            const std::vector<Painted> got = Pave(Domain(), c.mode, c.precision);
            ASSERT_EQ(got.size(), expected.paints.size()) << "run " << run;
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_TRUE(got[i] == expected.paints[i]) << "paint " << i << " of run " << run;
        }
    }
}

TEST(SiviaOrder, RecursionEqualsTheReferenceAlgorithm)
{
    for (double ceiling : {2.3, 0.5, -0.1, 1.1, 3.500000000000001}) {
        SetCeiling(ceiling);
        Recorder expected;
        box d = Domain();
        ReferenceRecursive(d, kPrecision, expected);
        const std::vector<Painted> got = Pave(Domain(), kSiviaRecursive, kPrecision);
        ASSERT_EQ(got.size(), expected.paints.size()) << ceiling;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(got[i] == expected.paints[i]) << "paint " << i << " at ceiling " << ceiling;
    }
}

TEST(SiviaOrder, BothModesPaintTheSameBoxesInTheSameColours)
{
    for (double ceiling : {2.3, 0.7}) {
        SetCeiling(ceiling);
        const auto a = Pave(Domain(), kSiviaRecursive, kPrecision);
        const auto b = Pave(Domain(), kSiviaQueue, kPrecision);
        ASSERT_EQ(a.size(), b.size());
        std::multiset<Painted, PaintedLess> sa(a.begin(), a.end()), sb(b.begin(), b.end());
        EXPECT_TRUE(std::equal(sa.begin(), sa.end(), sb.begin(), sb.end()));
        EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin(), b.end()));  // the orders differ
    }
}

TEST(SiviaOrder, QueuePaintsLevelByLevel)
{
    SetCeiling(2.3);
    const auto paints = Pave(Domain(), kSiviaQueue, kPrecision);
    // Depth of a box: how many bisections made it, from its area.
    const double whole = 4 * kTestPi * kTestPi;
    int last = 0;
    for (const auto& p : paints) {
        const double area = (p.c1.hi - p.c1.lo) * (p.c2.hi - p.c2.lo);
        const int depth = static_cast<int>(std::lround(std::log2(whole / area)));
        // Halves are painted when their parent is classified, one level early.
        const int classified = p.row == srHalf ? depth - 1 : depth;
        EXPECT_GE(classified, last);
        last = classified;
    }
}

TEST(SiviaColours, Table)
{
    const SiviaColours t = SiviaRowColours(srFeasible);
    EXPECT_EQ(t.brush, 0x0000FF);
    EXPECT_EQ(t.pen, 0x800080);
    const SiviaColours f = SiviaRowColours(srInfeasible);
    EXPECT_EQ(f.brush, 0xFF0000);
    EXPECT_EQ(f.pen, 0x008080);
    const SiviaColours u = SiviaRowColours(srUndecided);
    EXPECT_EQ(u.brush, 0x00FFFF);
    EXPECT_EQ(u.pen, 0x800080);
    const SiviaColours h = SiviaRowColours(srHalf);
    EXPECT_EQ(h.brush, 0xFFFFFF);
    EXPECT_EQ(h.pen, 0x008080);
}

// ---- Counts and shapes -----------------------------------------------------------

TEST(SiviaCounts, UpdateAtCeiling23)
{
    SetCeiling(2.3);
    for (int mode : {kSiviaRecursive, kSiviaQueue}) {
        SiviaStats s;
        const auto paints = Pave(Domain(), mode, kPrecision, &s);
        EXPECT_EQ(s.red, 185);
        EXPECT_EQ(s.blue, 350);
        EXPECT_EQ(s.yellow, 426);
        EXPECT_EQ(s.bisections, 960);
        EXPECT_EQ(paints.size(), static_cast<std::size_t>(185 + 350 + 426 + 2 * 960));
        EXPECT_NEAR(s.redArea + s.blueArea + s.yellowArea, 4 * kTestPi * kTestPi, 1e-9);
    }
}

TEST(SiviaCounts, FinestBoxesAreSquaresOfSide2PiOver128)
{
    SetCeiling(2.3);
    const double finest = 2 * kTestPi / 128;
    for (const auto& p : Finals(Pave(Domain(), kSiviaQueue, kPrecision))) {
        const double w1 = p.c1.hi - p.c1.lo, w2 = p.c2.hi - p.c2.lo;
        EXPECT_GE(w1, finest * (1 - 1e-12));
        EXPECT_GE(w2, finest * (1 - 1e-12));
        if (p.row == srUndecided) {
            EXPECT_NEAR(w1, finest, 1e-12);
            EXPECT_NEAR(w2, finest, 1e-12);
        }
    }
}

TEST(SiviaCounts, AboveTheReach)
{
    SetCeiling(3.500000000000001);
    const double finest = 2 * kTestPi / 128;
    SiviaStats s;
    const auto paints = Finals(Pave(Domain(), kSiviaQueue, kPrecision, &s));
    EXPECT_EQ(s.red, 1);
    EXPECT_EQ(s.yellow, 128);
    for (const auto& p : paints) {
        switch (p.row) {
        case srFeasible:  // the half with a non-negative first angle, in one box
            EXPECT_EQ(p.c1.lo, 0.0);
            EXPECT_EQ(p.c1.hi, kTestPi);
            EXPECT_EQ(p.c2.lo, -kTestPi);
            EXPECT_EQ(p.c2.hi, kTestPi);
            break;
        case srUndecided:  // the column [-pi/64, 0]
            EXPECT_NEAR(p.c1.lo, -kTestPi / 64, 1e-15);
            EXPECT_EQ(p.c1.hi, 0.0);
            EXPECT_NEAR(p.c2.hi - p.c2.lo, finest, 1e-12);
            break;
        case srInfeasible:
            EXPECT_LE(p.c1.hi, -kTestPi / 64 + 1e-15);
            break;
        case srHalf:
            break;
        }
    }
}

TEST(SiviaCounts, InitialBoxTrueOrFalseIsPaintedOnce)
{
    SetCeiling(2.3);
    for (int mode : {kSiviaRecursive, kSiviaQueue}) {
        auto t = Pave(MakeBox(0.1, 0.2, 0.0, 0.1), mode, kPrecision);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].row, srFeasible);
        auto f = Pave(MakeBox(-1, -0.5, -3, 3), mode, kPrecision);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].row, srInfeasible);
    }
}

// ---- Precision --------------------------------------------------------------------

TEST(SiviaPrecision, WidthEqualToThePrecisionIsBisected)
{
    SetCeiling(100);  // only the first angle decides: [-0.5, 0.5] is indeterminate
    for (int mode : {kSiviaRecursive, kSiviaQueue}) {
        const auto equal = Pave(MakeBox(-0.5, 0.5, 0.0, 1.0), mode, 1.0);
        ASSERT_GE(equal.size(), 3u);
        EXPECT_EQ(equal[0].row, srHalf);
        EXPECT_EQ(equal[1].row, srHalf);
        const auto below = Pave(MakeBox(-0.5, 0.5, 0.0, 1.0), mode, std::nextafter(1.0, 2.0));
        ASSERT_EQ(below.size(), 1u);
        EXPECT_EQ(below[0].row, srUndecided);
    }
}

TEST(SiviaPrecision, NotAPositiveNumberPaintsTheInitialBoxOnce)
{
    SetCeiling(2.3);
    for (double precision : {0.0, -0.0, -1.0, -kInf, kNaN, kInf})
        for (int mode : {kSiviaRecursive, kSiviaQueue}) {
            SiviaStats s;
            const auto paints = Pave(Domain(), mode, precision, &s);
            ASSERT_EQ(paints.size(), 1u) << precision;
            EXPECT_EQ(paints[0].row, srUndecided);
            EXPECT_EQ(s.yellow, 1);
            EXPECT_EQ(s.bisections, 0);
        }
}

TEST(SiviaPrecision, BelowTheSpacingOfDoublesEnds)
{
    SetCeiling(100);
    const double d = std::numeric_limits<double>::denorm_min();
    for (int mode : {kSiviaRecursive, kSiviaQueue}) {
        // Adjacent doubles: no double lies between, so no bisection.
        auto one = Pave(MakeBox(-d, 0.0, 0.0, d), mode, d);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].row, srUndecided);
        // One split is still possible, then the touching half cannot shrink.
        auto two = Pave(MakeBox(-2 * d, 0.0, 0.0, d), mode, d);
        ASSERT_EQ(two.size(), 4u);
        EXPECT_EQ(two[0].row, srHalf);
        EXPECT_EQ(two[1].row, srHalf);
        EXPECT_EQ(two[2].row, srInfeasible);
        EXPECT_EQ(two[3].row, srUndecided);
        // Around 1 the spacing is e = 2.2e-16; a precision far below it.
        // [-e, 0] splits at -e/2; the negative half is false; the half
        // touching 0 is then widest along [1, 1 + e], which has no double
        // inside, so it is painted undecided.
        const double u = std::nextafter(1.0, 2.0);
        const double e = u - 1.0;
        box near1 = MakeBox(-e, 0.0, 1.0, u);
        const auto three = Pave(near1, mode, 1e-300);
        const std::vector<Painted> expected = {
            {{-e, -e / 2, true, false}, {1.0, u, true, false}, false, srHalf},
            {{-e / 2, 0.0, true, false}, {1.0, u, true, false}, false, srHalf},
            {{-e, -e / 2, true, false}, {1.0, u, true, false}, false, srInfeasible},
            {{-e / 2, 0.0, true, false}, {1.0, u, true, false}, false, srUndecided},
        };
        ASSERT_EQ(three.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(three[i] == expected[i]) << "paint " << i;
    }
}

TEST(SiviaPrecision, InfiniteBoundsEnd)
{
    SetCeiling(2.3);
    for (int mode : {kSiviaRecursive, kSiviaQueue}) {
        const auto paints = Pave(MakeBox(-kInf, kInf, 0.0, 1.0), mode, kPrecision);
        ASSERT_EQ(paints.size(), 1u);
        EXPECT_EQ(paints[0].row, srUndecided);
        // The midpoint of [0, inf] is inf itself: the box cannot shrink. Its
        // first angle reaches past the half-line [0, 100000], so it stays
        // undecided, and is painted once.
        const auto half = Pave(MakeBox(0.0, kInf, -1.0, 1.0), mode, kPrecision);
        ASSERT_EQ(half.size(), 1u);
        EXPECT_EQ(half[0].row, srUndecided);
        EXPECT_EQ(half[0].c1.hi, kInf);
    }
}

// The work of a fine paving is bounded by its boxes and bisections (its speed
// is measured in the benchmarks).
TEST(SiviaPrecision, FinePavingWorkIsBoundedAndAgrees)
{
    SetCeiling(2.3);
    SiviaStats q, r;
    Pave(Domain(), kSiviaQueue, 0.002, &q);
    Pave(Domain(), kSiviaRecursive, 0.002, &r);
    EXPECT_EQ(q.red + q.blue + q.yellow + q.bisections, 66199);
    // Every bisection makes exactly one more final box.
    EXPECT_EQ(q.red + q.blue + q.yellow, q.bisections + 1);
    EXPECT_EQ(q.red, r.red);
    EXPECT_EQ(q.blue, r.blue);
    EXPECT_EQ(q.yellow, r.yellow);
    EXPECT_EQ(q.bisections, r.bisections);
}

// ---- Budget of boxes and progress ----------------------------------------------------

// A budget that suffices changes nothing; one too small stops the paving
// after exactly that many boxes (each final paint or bisection is one), with
// the paints made until then, and reports the precision and the budget.
TEST(SiviaBudget, StopsAfterExactlyTheBudget)
{
    SetCeiling(2.3);
    for (int mode : {kSiviaQueue, kSiviaRecursive}) {
        SCOPED_TRACE(mode);
        SiviaStats stats;
        box whole = Domain();
        Recorder full;
        SiviaPave(whole, mode, kPrecision, &stats, &full);
        const long long needed = stats.red + stats.blue + stats.yellow + stats.bisections;

        struct Case {
            long long maxBoxes;
            bool enough;
        };
        for (const Case& c : {Case{needed, true}, Case{needed + 1, true}, Case{needed - 1, false},
                              Case{needed / 2, false}, Case{1, false}}) {
            SCOPED_TRACE(c.maxBoxes);
            PavingControl control;
            control.maxBoxes = c.maxBoxes;
            Recorder r;
            box X = Domain();
            bool stopped = false;
            try {
                SiviaPave(X, mode, kPrecision, nullptr, &r, &control);
            } catch (const PavingTooFine& e) {
                stopped = true;
                EXPECT_EQ(e.Precision(), kPrecision);
                EXPECT_EQ(e.MaxBoxes(), c.maxBoxes);
                EXPECT_NE(std::string(e.what()).find("precision 0.05"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(std::to_string(c.maxBoxes)), std::string::npos) << e.what();
            }
            EXPECT_EQ(stopped, !c.enough);
            ASSERT_LE(r.paints.size(), full.paints.size());
            EXPECT_TRUE(std::equal(r.paints.begin(), r.paints.end(), full.paints.begin()));
            long long boxes = 0;
            for (const Painted& p : r.paints)
                boxes += p.row == srHalf ? 1 : 2;  // two halves per bisection
            EXPECT_EQ(boxes, 2 * std::min(c.maxBoxes, needed));
        }
    }
}

// Progress comes every kProgressInterval boxes with the count so far and the
// depth of the box at hand: level by level in the queue, bounded in the
// recursion by the bisections a box of the precision's size needs.
TEST(SiviaBudget, ProgressCountsBoxesAndDepth)
{
    SetCeiling(2.3);
    constexpr double kFine = 0.0005;
    // Halving 2 pi in each of two directions down to kFine: 2 * 14 bisections.
    constexpr int kDeepest = 2 * 14;
    for (int mode : {kSiviaQueue, kSiviaRecursive}) {
        SCOPED_TRACE(mode);
        std::vector<std::pair<long long, int>> calls;
        PavingControl control;
        control.progress = [&calls](long long boxes, int depth) { calls.emplace_back(boxes, depth); };
        SiviaStats stats;
        box X = Domain();
        SiviaPave(X, mode, kFine, &stats, nullptr, &control);
        const long long boxes = stats.red + stats.blue + stats.yellow + stats.bisections;
        ASSERT_EQ(static_cast<long long>(calls.size()), boxes / kProgressInterval);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].first, static_cast<long long>(i + 1) * kProgressInterval);
            EXPECT_GT(calls[i].second, 0);
            EXPECT_LE(calls[i].second, kDeepest);
            if (mode == kSiviaQueue && i > 0) {
                EXPECT_GE(calls[i].second, calls[i - 1].second);
            }
        }
    }
}

// A deadline stops a paving within kDeadlineInterval boxes of passing, the
// paints so far those of the whole paving's start; one already passed stops
// it before its first box; one far off changes nothing.
TEST(SiviaBudget, DeadlineStopsWithinItsIntervalOfBoxes)
{
    SetCeiling(2.3);
    using Clock = std::chrono::steady_clock;
    constexpr double kPrecision = 0.01;
    for (int mode : {kSiviaQueue, kSiviaRecursive}) {
        SCOPED_TRACE(mode);
        Recorder full;
        box whole = Domain();
        SiviaPave(whole, mode, kPrecision, nullptr, &full);

        struct Case {
            const char* name;
            Clock::duration fromNow;    // the deadline
            bool sleepAtFirstProgress;  // the first progress call passes it
            std::size_t fewestPaints, mostPaints;
        };
        const std::size_t n = full.paints.size();
        // Paints of k boxes classified: 1 to 2 each (a final paint, or two halves).
        const std::size_t afterProgress = static_cast<std::size_t>(kProgressInterval);
        const std::size_t interval = static_cast<std::size_t>(kDeadlineInterval);
        for (const Case& c :
             {Case{"passed", -std::chrono::seconds(1), false, 0, 0}, Case{"far", std::chrono::hours(1), false, n, n},
              Case{"passed at the first progress", std::chrono::milliseconds(200), true, afterProgress,
                   2 * (afterProgress + interval)}}) {
            SCOPED_TRACE(c.name);
            PavingControl control;
            control.deadline = Clock::now() + c.fromNow;
            const Clock::time_point deadline = *control.deadline;
            if (c.sleepAtFirstProgress)
                control.progress = [deadline](long long, int) { std::this_thread::sleep_until(deadline); };
            Recorder r;
            box X = Domain();
            bool stopped = false;
            try {
                SiviaPave(X, mode, kPrecision, nullptr, &r, &control);
            } catch (const PavingOutOfTime&) {
                stopped = true;
            }
            EXPECT_EQ(stopped, r.paints.size() < n);
            EXPECT_GE(r.paints.size(), c.fewestPaints);
            EXPECT_LE(r.paints.size(), c.mostPaints);
            ASSERT_LE(r.paints.size(), n);
            EXPECT_TRUE(std::equal(r.paints.begin(), r.paints.end(), full.paints.begin()));
        }
    }
}

// ---- Entry, frame and pixels ------------------------------------------------------

class SiviaImage : public testing::Test {
protected:
    void SetUp() override
    {
        SetCeiling(2.3);
        image.SetBounds(0, 0, kSide, kSide);
        frame = repere(&image, -kTestPi, kTestPi, -kTestPi, kTestPi);
        Clear();
    }
    // The update's clearing: the domain painted white.
    void Clear()
    {
        box d = Domain();
        frame.DrawBox(d, clWhite, clWhite, bsSolid);
    }
    std::vector<TColor> Pixels()
    {
        std::vector<TColor> out;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                out.push_back(image.Canvas()->Pixels(x, y));
        return out;
    }
    TImage image{nullptr};
    repere frame;
};

TEST_F(SiviaImage, OtherModesPaintNothingButReplaceTheFrame)
{
    TImage other(nullptr);
    pavingFrame = repere(&other, 0, 1, 0, 1);
    const auto before = Pixels();
    box d = Domain();
    repere f(&image, -1, 2, -3, 4);
    Sivia(f, d, 2, kPrecision);
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(pavingFrame.image, &image);
    EXPECT_EQ(inf(pavingFrame.xRange), -1.0);
    EXPECT_EQ(sup(pavingFrame.xRange), 2.0);
    EXPECT_EQ(inf(pavingFrame.yRange), -3.0);
    EXPECT_EQ(sup(pavingFrame.yRange), 4.0);
    SiviaStats s;
    s.red = 99;
    Sivia(f, d, -1, kPrecision, &s);
    EXPECT_EQ(s.red, 0);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(SiviaImage, KeepsTheLatestFrameAndLeavesTheBox)
{
    box d = Domain();
    d.marks[0] = tribool(false);
    Sivia(frame, d, kSiviaQueue, kPrecision);
    EXPECT_EQ(pavingFrame.image, &image);
    EXPECT_EQ(inf(d[1]), -kTestPi);
    EXPECT_EQ(sup(d[2]), kTestPi);
    EXPECT_EQ(d.marks[0].code, 1);
}

TEST_F(SiviaImage, NoWhiteRemainsAndColoursAreThePavingsOnes)
{
    box d = Domain();
    Sivia(frame, d, kSiviaQueue, kPrecision);
    std::map<TColor, int> histogram;
    for (TColor c : Pixels())
        ++histogram[c];
    EXPECT_EQ(histogram.count(clWhite), 0u);
    for (const auto& [colour, n] : histogram)
        EXPECT_TRUE(colour == clRed || colour == clBlue || colour == clYellow || colour == clPurple ||
                    colour == clOlive)
            << std::hex << colour;
}

TEST_F(SiviaImage, ModesDifferOnlyOnSharedLines)
{
    box d = Domain();
    Sivia(frame, d, kSiviaQueue, kPrecision);
    const auto queue = Pixels();
    Clear();
    Sivia(frame, d, kSiviaRecursive, kPrecision);
    const auto recursive = Pixels();

    // Pixels on the outline of some final box: the lines neighbours share.
    std::vector<bool> outline(kSide * kSide, false);
    for (const auto& p : Finals(Pave(Domain(), kSiviaQueue, kPrecision))) {
        box b = MakeBox(p.c1.lo, p.c1.hi, p.c2.lo, p.c2.hi);
        const RepereCorners c = RepereMap(frame, b, kSide, kSide);
        const int left = std::min(c.X1, c.X2), right = std::max(c.X1, c.X2) - 1;
        const int top = std::min(c.Y1, c.Y2), bottom = std::max(c.Y1, c.Y2) - 1;
        for (int y = std::max(top, 0); y <= std::min(bottom, kSide - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, kSide - 1); ++x)
                if (x == left || x == right || y == top || y == bottom)
                    outline[static_cast<std::size_t>(y * kSide + x)] = true;
    }
    int differing = 0;
    for (std::size_t i = 0; i < queue.size(); ++i)
        if (queue[i] != recursive[i]) {
            ++differing;
            ASSERT_TRUE(outline[i]) << "pixel " << i % kSide << "," << i / kSide;
        }
    EXPECT_GT(differing, 0);
}

TEST_F(SiviaImage, StatsOverloadPaintsLikeTheEntry)
{
    box d = Domain();
    Sivia(frame, d, kSiviaQueue, kPrecision);
    const auto plain = Pixels();
    Clear();
    SiviaStats s;
    Sivia(frame, d, kSiviaQueue, kPrecision, &s);
    EXPECT_EQ(Pixels(), plain);
    EXPECT_EQ(s.red, 185);
    EXPECT_EQ(s.blue, 350);
    EXPECT_EQ(s.yellow, 426);
}

TEST_F(SiviaImage, PaintingEntriesPaintThroughThePavingFrame)
{
    box d = Domain();
    Sivia(frame, d, kSiviaQueue, kPrecision);
    const auto viaSivia = Pixels();
    Clear();
    SiviaQueue(d, kPrecision);  // pavingFrame still holds `frame`
    EXPECT_EQ(Pixels(), viaSivia);
    Clear();
    Sivia(frame, d, kSiviaRecursive, kPrecision);
    const auto viaRecursive = Pixels();
    Clear();
    SiviaRecursive(d, kPrecision);
    EXPECT_EQ(Pixels(), viaRecursive);
}

// A paving stopped by its budget, or by a deadline before its first box,
// leaves white what it did not reach, on an image and on a bitmap, for the
// whole plane and a zoomed domain: nothing of what the image showed before
// stays.
TEST_F(SiviaImage, APavingStoppedEarlyLeavesWhiteWhatItDidNotReach)
{
    constexpr TColor kBefore = clBlack;  // no paving paints it
    const auto count = [](const std::vector<TColor>& pixels, TColor colour) {
        return std::count(pixels.begin(), pixels.end(), colour);
    };
    const auto attempt = [](auto&& pave, bool byBudget) {
        if (byBudget)
            EXPECT_THROW(pave(), PavingTooFine);
        else
            EXPECT_THROW(pave(), PavingOutOfTime);
    };
    for (const box& d : {Domain(), MakeBox(0.2, 1.0, 0.5, 1.5)}) {
        for (int mode : {kSiviaQueue, kSiviaRecursive}) {
            for (bool byBudget : {true, false}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", first angle from " << d[1].lo
                                                << (byBudget ? ", budget" : ", deadline"));
                PavingControl control;
                if (byBudget)
                    control.maxBoxes = 60;
                else
                    control.deadline = std::chrono::steady_clock::now();
                image.Canvas()->Brush()->Color = kBefore;
                image.Canvas()->FillRect(TRect(0, 0, kSide, kSide));
                box paved = d;
                attempt([&] { PaveDomain(&image, paved, mode, 0.001, nullptr, &control); }, byBudget);
                const std::vector<TColor> onImage = Pixels();
                EXPECT_EQ(count(onImage, kBefore), 0);
                if (byBudget) {
                    EXPECT_GT(count(onImage, clWhite), 0);
                    EXPECT_GT(count(onImage, clRed) + count(onImage, clBlue), 0);  // some boxes painted
                } else {
                    EXPECT_EQ(count(onImage, clWhite), kSide * kSide);
                }

                TBitmap bitmap;
                bitmap.SetSize(kSide, kSide);
                bitmap.Canvas()->Brush()->Color = kBefore;
                bitmap.Canvas()->FillRect(TRect(0, 0, kSide, kSide));
                attempt([&] { PaveDomain(bitmap, d, mode, 0.001, nullptr, &control); }, byBudget);
                std::vector<TColor> onBitmap;
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x)
                        onBitmap.push_back(bitmap.Canvas()->Pixels(x, y));
                EXPECT_EQ(onBitmap, onImage);
            }
        }
    }
}

// A zoomed domain is paved onto the whole image: the centre of each final
// box of the domain's paving, placed on the image by the domain's ranges,
// shows the box's colour, and nothing is left white.
TEST_F(SiviaImage, PaveDomainMapsTheDomainOntoTheImage)
{
    struct Case {
        double x1lo, x1hi, x2lo, x2hi;
        std::size_t rowsSeen;  // among the boxes wide enough to check (yellow ones are not)
    };
    // Across the boundary of the feasible set, and far into it; a domain of
    // 1e-6 radian around a boundary point.
    for (const Case& c :
         {Case{0.2, 1.0, 0.5, 1.5, 2}, Case{-0.5, 0.0, -3.0, -2.0, 1},
          Case{0.6 - 5e-7, 0.6 + 5e-7, 0.29542795 - 5e-7, 0.29542795 + 5e-7, 2},
          // A billionth of a radian per pixel, the deepest zoom.
          Case{0.6 - 1.8e-7, 0.6 + 1.8e-7, 0.2954279526304415 - 1.8e-7, 0.2954279526304415 + 1.8e-7, 2},
          Case{2.9, 2.9 + 3.6e-7, 1.0, 1.0 + 3.6e-7, 1}, Case{-kTestPi, kTestPi, -kTestPi, kTestPi, 2}}) {
        SCOPED_TRACE(testing::Message() << c.x1lo << " " << c.x2lo);
        const double precision = 0.05 * (c.x1hi - c.x1lo) / (2 * kTestPi);
        box d = MakeBox(c.x1lo, c.x1hi, c.x2lo, c.x2hi);
        PaveDomain(&image, d, kSiviaQueue, precision, nullptr);
        EXPECT_EQ(d[1].lo, c.x1lo);
        EXPECT_EQ(d[2].hi, c.x2hi);
        const auto pixels = Pixels();
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), clWhite), 0);
        int checked = 0;
        std::set<SiviaRow> rows;
        for (const Painted& p : Finals(Pave(MakeBox(c.x1lo, c.x1hi, c.x2lo, c.x2hi), kSiviaQueue, precision))) {
            const double left = (p.c1.lo - c.x1lo) / (c.x1hi - c.x1lo) * kSide;
            const double right = (p.c1.hi - c.x1lo) / (c.x1hi - c.x1lo) * kSide;
            const double top = (c.x2hi - p.c2.hi) / (c.x2hi - c.x2lo) * kSide;
            const double bottom = (c.x2hi - p.c2.lo) / (c.x2hi - c.x2lo) * kSide;
            if (right - left < 6 || bottom - top < 6)
                continue;  // its outline may cover its centre
            const int x = static_cast<int>((left + right) / 2), y = static_cast<int>((top + bottom) / 2);
            EXPECT_EQ(pixels[static_cast<std::size_t>(y * kSide + x)], SiviaRowColours(p.row).brush)
                << "box centre " << x << "," << y;
            ++checked;
            rows.insert(p.row);
        }
        EXPECT_GT(checked, 0);
        EXPECT_EQ(rows.size(), c.rowsSeen);
    }
}

// The configuration space is the domain [-pi, pi] x [-pi, pi].
TEST_F(SiviaImage, ConfigurationSpaceIsTheWholeDomain)
{
    box d = Domain();
    PaveDomain(&image, d, kSiviaQueue, kPrecision, nullptr);
    const auto viaDomain = Pixels();
    Clear();
    box any = MakeBox(0, 1, 0, 1);
    PaveConfigurationSpace(&image, any, kSiviaQueue, kPrecision, nullptr);
    EXPECT_EQ(Pixels(), viaDomain);
    EXPECT_EQ(any[1].lo, -kTestPi);
    EXPECT_EQ(any[2].hi, kTestPi);
}

}  // namespace

namespace {

// ---- Pavings with a context of their own ---------------------------------------

std::vector<std::uint32_t> PixelsOf(TImage& image) { return image.Picture()->Surface().pixels; }

// Painted into a bitmap with the ceiling and scene carried by the control,
// while the sources hold others, the paving has the pixels of the image
// control's paving made with those as the sources.
TEST(SiviaOwnContext, BitmapPavingEqualsTheImagePavingOfItsCeilingAndScene)
{
    armscene::ArmScene scene = armscene::BuiltInScene();
    armscene::Obstacle disc;
    disc.kind = armscene::Obstacle::Kind::Disc;
    disc.centre = {1.0, 1.5};
    disc.radius = 0.4;
    scene.obstacles.push_back(disc);
    for (int mode : {kSiviaQueue, kSiviaRecursive}) {
        SCOPED_TRACE(mode);
        TImage image(nullptr);
        image.SetBounds(0, 0, 360, 360);
        box d(2, true);
        const double ceiling = 1.9;
        const double* testCeiling = CeilingSource();
        SetCeilingSource(&ceiling);
        SetSceneSource(&scene);
        PaveConfigurationSpace(&image, d, mode, 0.02, nullptr);
        TBitmap bitmap;
        bitmap.SetSize(360, 360);
        PaveConfigurationSpace(bitmap, mode, 0.02, nullptr);
        SetSceneSource(nullptr);
        SetCeilingSource(testCeiling);
        EXPECT_EQ(bitmap.Surface().pixels, PixelsOf(image));
    }
}

// Painted into a bitmap, any view has the pixels of the image control's
// paving of the same domain.
TEST(SiviaOwnContext, BitmapPavingOfADomainEqualsTheImagePaving)
{
    SetCeiling(2.3);
    for (const box& d :
         {Domain(), MakeBox(0.2, 1.0, 0.5, 1.3), MakeBox(0.6 - 1.8e-7, 0.6 + 1.8e-7, 0.295, 0.295 + 3.6e-7)}) {
        for (int mode : {kSiviaQueue, kSiviaRecursive}) {
            SCOPED_TRACE(testing::Message() << inf(d[1]) << " mode " << mode);
            const double precision = 0.05 * width(d[1]) / (2 * kTestPi);
            TImage image(nullptr);
            image.SetBounds(0, 0, 360, 360);
            box paved(d);
            SiviaStats fromImage, fromBitmap;
            PaveDomain(&image, paved, mode, precision, &fromImage);
            TBitmap bitmap;
            bitmap.SetSize(360, 360);
            PaveDomain(bitmap, d, mode, precision, &fromBitmap, nullptr);
            EXPECT_EQ(bitmap.Surface().pixels, PixelsOf(image));
            EXPECT_EQ(fromBitmap.red, fromImage.red);
            EXPECT_EQ(fromBitmap.bisections, fromImage.bisections);
        }
    }
}

// A paving's boxes locate a point in the final box of the paving that holds
// it, with its row and the number of cuts that made it (each cut halves one
// side: counted from the box's size).
TEST(PavingLocate, FindsTheFinalBoxHoldingThePoint)
{
    SetCeiling(2.3);
    for (const box& d : {Domain(), MakeBox(0.5, 0.7, 0.2, 0.4)}) {
        const double precision = 0.05 * width(d[1]) / (2 * kTestPi);
        const std::vector<Painted> finals = Finals(Pave(d, kSiviaQueue, precision));
        const Paving paving = PaveToPaving(d, SourcesTest(), PavingOrder::BreadthFirst, precision, PavingControl{});
        std::set<SiviaRow> rowsSeen;
        // A grid of points, some of them on cuts (the grid's lines halve d).
        for (int i = 0; i <= 64; ++i) {
            for (int j = 0; j <= 64; ++j) {
                const double a1 = inf(d[1]) + width(d[1]) * i / 64;
                const double a2 = inf(d[2]) + width(d[2]) * j / 64;
                SCOPED_TRACE(testing::Message() << a1 << ", " << a2);
                const PaintedBox* located = paving.Locate(a1, a2);
                ASSERT_NE(located, nullptr);
                const PaintedBox& found = *located;
                ASSERT_TRUE(found.lo1 <= a1 && a1 <= found.hi1 && found.lo2 <= a2 && a2 <= found.hi2);
                // A point on a cut belongs to the second half, the upper one:
                // only on the domain's own upper edge is it a box's upper bound.
                EXPECT_TRUE(a1 < found.hi1 || a1 == sup(d[1])) << "on a cut of the first angle, in the lower half";
                EXPECT_TRUE(a2 < found.hi2 || a2 == sup(d[2])) << "on a cut of the second angle, in the lower half";
                const auto same = std::find_if(finals.begin(), finals.end(), [&](const Painted& p) {
                    return p.c1.lo == found.lo1 && p.c1.hi == found.hi1 && p.c2.lo == found.lo2 && p.c2.hi == found.hi2;
                });
                ASSERT_NE(same, finals.end()) << "not a final box of the paving";
                EXPECT_EQ(same->row, found.row);
                const int cuts = static_cast<int>(std::lround(std::log2(width(d[1]) / (found.hi1 - found.lo1)) +
                                                              std::log2(width(d[2]) / (found.hi2 - found.lo2))));
                EXPECT_EQ(found.cuts, cuts);
                rowsSeen.insert(found.row);
            }
        }
        EXPECT_EQ(rowsSeen.size(), 3u);
    }
    const Paving plane = PaveToPaving(Domain(), SourcesTest(), PavingOrder::BreadthFirst, 0.05, PavingControl{});
    const PaintedBox* found = plane.Locate(0.0, 0.0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->lo1, 0.0);
    EXPECT_EQ(found->lo2, 0.0);
    EXPECT_EQ(plane.Locate(4.0, 0.0), nullptr);
    EXPECT_EQ(plane.Locate(0.0, std::nan("")), nullptr);
}

// A set cancel flag stops the paving before its next box, and one that is
// never set changes nothing.
TEST(SiviaOwnContext, CancelStopsBeforeTheNextBox)
{
    SetCeiling(2.3);
    std::atomic<bool> cancel{false};
    PavingControl control;
    control.cancel = &cancel;
    long long seen = 0;
    control.progress = [&](long long boxes, int) {
        seen = boxes;
        cancel = true;
    };
    for (int mode : {kSiviaQueue, kSiviaRecursive}) {
        SCOPED_TRACE(mode);
        cancel = false;
        box X = Domain();
        SiviaStats stats;
        EXPECT_THROW(SiviaPave(X, mode, 0.0005, &stats, nullptr, &control), PavingCancelled);
        EXPECT_EQ(seen, kProgressInterval);
        EXPECT_EQ(stats.red + stats.blue + stats.yellow + stats.bisections, kProgressInterval);
    }
    cancel = false;
    control.progress = nullptr;
    Recorder withFlag, without;
    box X = Domain();
    SiviaPave(X, kSiviaQueue, kPrecision, nullptr, &withFlag, &control);
    SiviaPave(X, kSiviaQueue, kPrecision, nullptr, &without);
    EXPECT_EQ(withFlag.paints, without.paints);
}

}  // namespace
