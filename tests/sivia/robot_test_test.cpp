// The robot constraint test: its verdict table, the closed inclusion tests
// and the exact shape of the expressions.
#include "paver_fixture.h"

#include <cmath>

namespace {

// The two heights less the ceiling, computed here from their defining
// formulas with the interval operations, in their exact shapes: a
// straightforward reference implementation.
interval E2(const box& b, double ceiling)
{
    return ((interval(2.0) * sin(b[1])) + (interval(1.5) * sin(b[2] + b[1]))) - interval(ceiling);
}
interval E1(const box& b, double ceiling) { return (interval(2.0) * sin(b[1])) - interval(ceiling); }

std::uint8_t Verdict(box b, double ceiling)
{
    SetCeiling(ceiling);
    return RobotTest(b).code;
}

constexpr std::uint8_t T = 0, F = 1, I = 2;

TEST(RobotTestConstants, HalfLines)
{
    EXPECT_EQ(inf(NonPositive), -100000.0);
    EXPECT_EQ(sup(NonPositive), 0.0);
    EXPECT_EQ(inf(NonNegative), 0.0);
    EXPECT_EQ(sup(NonNegative), 100000.0);
    EXPECT_TRUE(NonPositive.proper && NonNegative.proper);
    EXPECT_FALSE(NonPositive.empty || NonNegative.empty);
}

TEST(RobotTestVerdict, InitialBoxIsIndeterminate)
{
    // Over [-pi, pi] x [-pi, pi] the elbow's height spans [-2, 2] and the
    // tip's [-3.5, 3.5] (e2 about [-5.8, 1.2] under 2.3); the first angle
    // straddles 0. Only a ceiling below the elbow's lowest height decides.
    const struct {
        double ceiling;
        std::uint8_t verdict;
    } cases[] = {{2.3, I}, {3.6, I}, {0.0, I}, {-1.99, I}, {-2.01, F}, {-4.0, F}};
    for (const auto& c : cases)
        EXPECT_EQ(Verdict(Domain(), c.ceiling), c.verdict) << c.ceiling;
}

TEST(RobotTestVerdict, NegativeFirstAngleIsFalseWhateverTheCeiling)
{
    for (double ceiling : {-10.0, -0.1, 0.0, 0.5, 2.3, 3.6, 1e6})
        for (const box& b : {MakeBox(-1, -0.5, -3, 3), MakeBox(-kTestPi, -0.01, 0, 0.1), MakeBox(-2, -1.9, -1, 1)})
            EXPECT_EQ(Verdict(b, ceiling), F) << ceiling;
}

TEST(RobotTestVerdict, InclusionTestsAreClosed)
{
    // Ceiling far above: only verdict 3 matters.
    EXPECT_EQ(Verdict(MakeBox(0, 0.5, -1, 1), 100), T);
    EXPECT_EQ(Verdict(MakeBox(-0.5, 0, -1, 1), 100), I);  // touches 0: not false
    // e1 ending exactly at the ceiling counts as at or below it.
    const box b = MakeBox(0, 0.5, -1.5, -1.0);  // sin(x1 + x2) <= 0: e2 <= e1
    const double ceiling = sup(interval(2.0) * sin(b[1]));
    EXPECT_EQ(sup(E1(b, ceiling)), 0.0);
    EXPECT_EQ(Verdict(b, ceiling), T);
    EXPECT_EQ(Verdict(b, std::nextafter(ceiling, 0.0)), I);
}

TEST(RobotTestVerdict, ReferenceBoxAtThreeCeilings)
{
    // x1 in [0.1, 0.2], x2 in [0, 0.1]: the tip's height encloses about
    // [0.349, 0.841] (e2 about [-0.151, 0.341] under 0.5), the elbow's about
    // [0.200, 0.397] (e1 about [-0.300, -0.103] under 0.5). So the verdict is
    // true from 0.841 up, false below 0.349 (at 0.3 the tip's term alone
    // decides, the elbow's being undecided there), indeterminate between.
    const struct {
        double ceiling;
        std::uint8_t verdict;
    } cases[] = {
        {2.3, T}, {0.842, T}, {0.840, I}, {0.5, I}, {0.350, I}, {0.348, F}, {0.3, F}, {0.19, F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Verdict(MakeBox(0.1, 0.2, 0.0, 0.1), c.ceiling), c.verdict) << c.ceiling;
}

TEST(RobotTestVerdict, AboveTheReachOnlyTheFirstAngleMatters)
{
    // The first angle's feasible range is [0, 180] degrees: [0, pi] with pi
    // the double the arm converts degrees with. Within [-pi, pi] that is the
    // verdict of "not negative"; boxes that reach past pi are not feasible.
    const interval firstRange(0.0, kTestPi);
    for (double ceiling : {3.5000000000000010, 3.6, 10.0, 1e6, 1e300})
        for (double lo1 : {-3.0, -1.0, -0.2, 0.0, 0.3, 2.0, 3.0, 3.2})
            for (double w : {0.05, 0.5, 1.0, 3.0}) {
                const box b = MakeBox(lo1, lo1 + w, -2.0, -2.0 + w);
                EXPECT_EQ(Verdict(b, ceiling), inside(b[1], firstRange).code) << ceiling << " " << lo1 << " " << w;
                if (lo1 + w <= kTestPi) {
                    EXPECT_EQ(Verdict(b, ceiling), inside(b[1], NonNegative).code) << ceiling << " " << lo1;
                }
            }
}

TEST(RobotTestVerdict, FollowsTheReferenceShapesExactly)
{
    // The verdict equals the one built from the reference expressions on a grid
    // of boxes, at several ceilings (including boxes near the boundary).
    for (double ceiling : {-0.1, 0.5, 1.1, 2.3, 3.3})
        for (int i = -8; i < 8; ++i)
            for (int j = -8; j < 8; ++j) {
                const double s = kTestPi / 8;
                const box b = MakeBox(i * s, (i + 1) * s, j * s, (j + 1) * s);
                const tribool expected =
                    tri_and(tri_and(inside(E2(b, ceiling), NonPositive), inside(E1(b, ceiling), NonPositive)),
                            inside(b[1], NonNegative));
                ASSERT_EQ(Verdict(b, ceiling), expected.code) << ceiling << " " << i << " " << j;
            }
}

// Every box a paving classifies, at ceilings where each verdict decides.
TEST(RobotTestVerdict, FollowsTheReferenceShapesOnEveryPavedBox)
{
    for (double ceiling : {-0.1, 0.3, 0.5, 1.1, 2.3, 2.9, 3.500000000000001}) {
        SetCeiling(ceiling);
        Recorder r;
        box d = Domain();
        SiviaPave(d, kSiviaQueue, 0.05, nullptr, &r);
        for (const Painted& p : r.paints) {
            box b(2, true);
            b.comp[0] = interval(p.c1.lo, p.c1.hi);
            b.comp[1] = interval(p.c2.lo, p.c2.hi);
            const tribool expected =
                tri_and(tri_and(inside(E2(b, ceiling), NonPositive), inside(E1(b, ceiling), NonPositive)),
                        inside(b[1], NonNegative));
            ASSERT_EQ(RobotTest(b).code, expected.code) << ceiling;
        }
    }
}

TEST(RobotTestVerdict, DoesNotChangeTheBox)
{
    box b = MakeBox(0.1, 0.2, 0.0, 0.1);
    b.marks[1] = tribool(true);
    SetCeiling(0.5);
    RobotTest(b);
    EXPECT_EQ(inf(b[1]), 0.1);
    EXPECT_EQ(sup(b[1]), 0.2);
    EXPECT_EQ(inf(b[2]), 0.0);
    EXPECT_EQ(sup(b[2]), 0.1);
    EXPECT_EQ(b.marks[1].code, T);
}

TEST(RobotTestVerdict, ReadsTheCeilingEachTime)
{
    box b = MakeBox(0.1, 0.2, 0.0, 0.1);
    SetCeiling(2.3);
    EXPECT_EQ(RobotTest(b).code, T);
    SetCeiling(0.3);
    EXPECT_EQ(RobotTest(b).code, F);
}

}  // namespace
