// The rigorous paving of the arm under its ceiling, box by box, against MPFR:
// every box it proves feasible or infeasible is so by the same expression
// evaluated at 300 bits, and every box it leaves undecided (bisected, or
// yellow) a correctly rounded interval arithmetic on doubles leaves
// undecided too. The ceilings are those where the arm touches exactly
// (shoulder height, the top of the first link, full reach) and the default.
#include "Feasibility.h"
#include "Paver.h"
#include "PavingObservers.h"
#include "mpfr_reference.h"

#include <gtest/gtest.h>

#include <vector>

using reference::Range;
using reference::Real;

namespace {

// The built-in scene's test of a box, in MPFR at `precision` bits: the first
// angle within [0, pi], the elbow 2 sin(a) and the tip
// 2 sin(a) + 1.5 sin(b + a) at or below the ceiling, combined as the paver's
// test combines them.
tribool ReferenceVerdict(const PaintedBox& b, double ceiling, mpfr_prec_t precision)
{
    Real pi(400);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    tribool limit;
    if (b.lo1 >= 0.0 && reference::Compare(pi, b.hi1) >= 0)
        limit = tribool(true);
    else if (b.hi1 < 0.0 || reference::Compare(pi, b.lo1) < 0)
        limit = tribool(false);
    if (limit == tribool(false))
        return limit;
    const auto atOrBelow = [ceiling](const Range& h) {
        if (reference::Compare(h.hi, ceiling) <= 0)
            return tribool(true);
        if (reference::Compare(h.lo, ceiling) > 0)
            return tribool(false);
        return tribool();
    };
    const Range a(precision, b.lo1, b.hi1), second(precision, b.lo2, b.hi2);
    const Range elbow = reference::Scale(2.0, reference::Sine(a));
    const tribool elbowVerdict = atOrBelow(elbow);
    if (elbowVerdict == tribool(false))
        return elbowVerdict;
    const Range tip = reference::Add(elbow, reference::Scale(1.5, reference::Sine(reference::Add(second, a))));
    return tri_and(tri_and(atOrBelow(tip), elbowVerdict), limit);
}

// The boxes a paving classified, with the row each went to: the final boxes,
// and the boxes it bisected (the hull of each pair of halves), marked srHalf.
std::vector<PaintedBox> Classified(const std::vector<RecordedPaint>& paints)
{
    std::vector<PaintedBox> boxes;
    for (std::size_t i = 0; i < paints.size(); ++i) {
        const RecordedPaint& p = paints[i];
        if (p.row != srHalf) {
            boxes.push_back(p);
            continue;
        }
        const RecordedPaint& q = paints[++i];  // the second half follows
        boxes.push_back({std::min(p.lo1, q.lo1), std::max(p.hi1, q.hi1), std::min(p.lo2, q.lo2), std::max(p.hi2, q.hi2),
                         srHalf, p.cuts - 1});
    }
    return boxes;
}

}  // namespace

TEST(RigorousOracle, ProvesWhatHoldsAndWhatACorrectlyRoundedArithmeticProves)
{
    for (double ceiling : {2.0, 0.0, 3.5, 2.3}) {
        for (double precision : {0.05, 0.01}) {
            SCOPED_TRACE(testing::Message() << "ceiling " << ceiling << ", precision " << precision);
            const FeasibilityTest test(armscene::BuiltInScene(), ceiling, RoundingPolicy::Outward);
            box plane(2, true);
            plane[1] = interval(-3.141592653589793, 3.141592653589793);
            plane[2] = plane[1];
            PaintRecorder recorder;
            PavingControl control;
            Pave(plane, test, PavingOrder::DepthFirst, precision, control, &recorder);
            int proved = 0, left = 0;
            for (const PaintedBox& b : Classified(recorder.paints)) {
                SCOPED_TRACE(testing::Message() << "[" << b.lo1 << ", " << b.hi1 << "] x [" << b.lo2 << ", " << b.hi2
                                                << "] row " << b.row);
                if (b.row == srFeasible || b.row == srInfeasible) {
                    ASSERT_EQ(ReferenceVerdict(b, ceiling, 300), tribool(b.row == srFeasible));
                    ++proved;
                } else {
                    ASSERT_EQ(ReferenceVerdict(b, ceiling, 53), tribool());
                    ++left;
                }
            }
            EXPECT_GT(proved, 0);
            EXPECT_GT(left, 0);
        }
    }
}
