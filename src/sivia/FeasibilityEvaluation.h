// Inside the sivia library: a feasibility test evaluated box after box by
// one paving, with the caches that make a paving's many tests cheap.
#pragma once

#include "Feasibility.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// The standard sine through a small direct-mapped cache keyed by the bits of
// the argument. A paving asks for the sines of few distinct values, again
// and again (neighbouring boxes share their bounds): about 300 distinct
// arguments among 5,500 calls at precision 0.05. A hit returns the value
// std::sin gave for those very bits, so the results are the same.
class SineCache {
public:
    SineCache()
    {
        // Every slot starts holding the sine of one fixed argument.
        const double seed = 0.0;
        const Slot initial{Bits(seed), std::sin(seed)};
        for (Slot& slot : slots_)
            slot = initial;
    }

    double operator()(double v)
    {
        const std::uint64_t bits = Bits(v);
        Slot& slot = slots_[(bits * kHashMultiplier) >> (64 - kSlotBits)];
        if (slot.bits != bits) {
            slot.bits = bits;
            slot.value = std::sin(v);
        }
        return slot.value;
    }

private:
    static constexpr int kSlotBits = 10;  // 1024 slots, 16 KiB
    static constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;
    struct Slot {
        std::uint64_t bits;
        double value;
    };
    static std::uint64_t Bits(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    std::array<Slot, std::size_t{1} << kSlotBits> slots_;
};

// The plain standard sine, for a single test.
struct StandardSine {
    double operator()(double v) const { return std::sin(v); }
};

// The heights of the robot test with every interval operation they use
// inlined, in both roundings: the compiler calls the outward ones otherwise,
// which are larger than their work.
template <class A>
[[gnu::flatten]] interval LinkHeightInlined(const A& ar, double length, const interval& angle)
{
    return LinkHeight(ar, length, angle);
}
template <class A>
[[gnu::flatten]] interval TipHeightInlined(const A& ar, const interval& elbow, double secondLink, const interval& a,
                                           const interval& b)
{
    return TipHeight(ar, elbow, secondLink, a, b);
}

// The first link's height for the last x1 seen: a cache of a pure function,
// whose hit needs the same bits in every field of x1 (and, within one
// paving, the same link and rounding). Within one paving, boxes taken one
// after the other often share b[1] (the two halves of a split across
// component 2).
class FirstLinkMemo {
public:
    template <class Arithmetic>
    [[gnu::always_inline]] const interval& Height(const Arithmetic& ar, double link, const interval& x1)
    {
        if (!valid_ || !identical(x1, arg_)) {
            arg_ = x1;
            height_ = LinkHeightInlined(ar, link, x1);
            valid_ = true;
        }
        return height_;
    }

private:
    bool valid_ = false;
    interval arg_;
    interval height_;
};

// A test as one paving evaluates it, box after box: the test and the caches
// of its sines. The verdicts are the test's own.
class FeasibilityEvaluation {
public:
    explicit FeasibilityEvaluation(const FeasibilityTest& test) : test_(test) {}

    tribool operator()(const box& b)
    {
        if (test_.outward_)
            return Evaluate<round_outward>(test_, b, memo_, sine_);
        return Evaluate<round_to_nearest>(test_, b, memo_, sine_);
    }

    // The verdict with the rounding `Rounding` and the sines of `scalar_sin`.
    //
    // With the built-in scene the test is defined as evaluating, in this
    // order: e2 = (([2] x sin(b[1])) + ([1.5] x sin(b[2] + b[1]))) -
    // [ceiling]; verdict 1 = inside(e2, [-100000, 0]); e1 = ([2] x
    // sin(b[1])) - [ceiling], afresh; verdict 3 = inside(b[1], [0, 100000]);
    // verdict 2 = inside(e1, [-100000, 0]); and the result tri_and(tri_and(
    // verdict 1, verdict 2), verdict 3). Every one of these operations is a
    // pure function of its operands, and tri_and is commutative and
    // associative, so the result is the same, bit for bit, when
    //  - [2] x sin(b[1]) is computed once (or taken from the memo) and used
    //    in both e1 and e2: a fresh evaluation gives the very same interval;
    //  - the evaluation stops at the first false verdict, since tri_and is
    //    false whenever either operand is: verdict 3 needs no sine, verdict
    //    2 only the sine of b[1].
    // The sines are most of the paver's time; this computes a third of them
    // or fewer, and within a paving most of those come from the caches.
    // Each expression keeps its defined shape exactly: the constant point
    // interval is the left operand of each product, the first link's term
    // comes before the second's, and the sine of x1 + x2 is the interval sine
    // of the interval sum b[2] + b[1]. Two rules are sounder than the literal
    // sequence, and give its verdicts wherever it is right (the tests compare
    // them with it):
    //  - a height is compared with the ceiling itself (AtOrBelow) rather than
    //    through h - ceiling against [-100000, 0], which called every box
    //    infeasible once the heights lay 100000 below the ceiling;
    //  - the first angle is checked against the built-in limit [0, 180]
    //    degrees, the feasible range: on the plane [-pi, pi] that is the same
    //    verdict as "not negative", and past pi it no longer calls the arm
    //    feasible.
    //
    // A scene widens this: its link lengths take the place of 2 and 1.5, its
    // first limit that of [0, 180], a limit on the second angle and the
    // obstacles add verdicts, and a scene without a ceiling drops verdicts 1
    // and 2. Under outward rounding the limits are rounded as AngleLimit says.
    template <class Rounding, class ScalarSine>
    static tribool Evaluate(const FeasibilityTest& test, const box& b, FirstLinkMemo& memo, ScalarSine& scalar_sin)
    {
        using A = armscene::IntervalArithmetic<Rounding, ScalarSine>;
        const A ar{scalar_sin};
        tribool verdict(true);
        if (test.firstLimited_) {
            verdict = LimitVerdict<A>(test.firstLimit_, b[1]);
            if (verdict == tribool(false))
                return verdict;
        }
        if (test.secondLimited_) {
            verdict = tri_and(verdict, LimitVerdict<A>(test.secondLimit_, b[2]));
            if (verdict == tribool(false))
                return verdict;
        }
        if (test.ceilingEnabled_) {
            const double ceiling = test.ceiling_;
            const interval& w = memo.Height(ar, test.firstLink_, b[1]);
            const tribool verdict2 = AtOrBelow<A>(w, ceiling);
            if (verdict2 == tribool(false))
                return verdict2;
            const interval h = TipHeightInlined(ar, w, test.secondLink_, b[1], b[2]);
            const tribool verdict1 = AtOrBelow<A>(h, ceiling);
            verdict = tri_and(tri_and(verdict1, verdict2), verdict);
            if (verdict == tribool(false))
                return verdict;
        }
        if (!test.shapes_.empty())
            verdict = tri_and(verdict, ObstaclesVerdict<A>(test, b, ar));
        return verdict;
    }

    // Each rule's own verdict on `b`, the rules Evaluate takes in its order
    // (FeasibilityTest::Constraints).
    template <class Rounding>
    static std::vector<ConstraintVerdict> Constraints(const FeasibilityTest& test, const box& b)
    {
        using Kind = ConstraintVerdict::Kind;
        StandardSine sine;
        using A = armscene::IntervalArithmetic<Rounding, StandardSine>;
        const A ar{sine};
        std::vector<ConstraintVerdict> out;
        if (test.firstLimited_)
            out.push_back({Kind::FirstLimit, 0, LimitVerdict<A>(test.firstLimit_, b[1])});
        if (test.secondLimited_)
            out.push_back({Kind::SecondLimit, 0, LimitVerdict<A>(test.secondLimit_, b[2])});
        if (test.ceilingEnabled_) {
            const interval w = LinkHeight(ar, test.firstLink_, b[1]);
            out.push_back({Kind::Elbow, 0, AtOrBelow<A>(w, test.ceiling_)});
            out.push_back({Kind::Tip, 0, AtOrBelow<A>(TipHeight(ar, w, test.secondLink_, b[1], b[2]), test.ceiling_)});
        }
        if (!test.shapes_.empty()) {
            const auto links = armscene::Links(ar, test.firstLink_, test.secondLink_, b[1], b[2]);
            const armscene::PlacedLink<A> first(links.first), second(links.second);
            for (std::size_t i = 0; i < test.shapes_.size(); ++i) {
                out.push_back({Kind::FirstLink, i, armscene::LinkClear<A>(first, test.shapes_[i])});
                out.push_back({Kind::SecondLink, i, armscene::LinkClear<A>(second, test.shapes_[i])});
            }
        }
        return out;
    }

private:
    // A limit's verdict on an interval: an empty one is beyond every limit.
    template <class A>
    static tribool LimitVerdict(const AngleLimit& limit, const interval& x)
    {
        if (x.empty)
            return tribool(false);
        return limit.Verdict<A>(x);
    }

    // The obstacles' verdict. To nearest, the geometry's arithmetic is
    // inlined into one body (the compiler would otherwise call each small
    // interval operation); outward, whose products are several times
    // larger, that body would take the compiler most of a minute and is
    // left to its own choices.
    template <class A>
    static tribool ObstaclesVerdict(const FeasibilityTest& test, const box& b, const A& ar)
    {
        if constexpr (std::is_same_v<typename A::Round, round_to_nearest>)
            return ObstaclesVerdictInlined(test, b, ar);
        else
            return ArmClear(test, b, ar);
    }
    template <class A>
    [[gnu::flatten]] static tribool ObstaclesVerdictInlined(const FeasibilityTest& test, const box& b, const A& ar)
    {
        return ArmClear(test, b, ar);
    }
    template <class A>
    static tribool ArmClear(const FeasibilityTest& test, const box& b, const A& ar)
    {
        const auto links = armscene::Links(ar, test.firstLink_, test.secondLink_, b[1], b[2]);
        return armscene::ArmClear<A>(links, test.shapes_);
    }

    const FeasibilityTest& test_;
    SineCache sine_;
    FirstLinkMemo memo_;
};
