// Intervals and three-valued truth: constructors, copy versus
// assignment, accessors, arithmetic tables, modulo, sine, set tests and
// tri_and, with the NaN and empty-operand rules.
#include "interval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;  // the double nearest to pi
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTwoPi = interval_sine::two_pi;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sets every field directly, as a direct field write would.
void RawInto(interval& x, double lo, double hi, bool proper, bool empty = false)
{
    x.lo = lo;
    x.hi = hi;
    x.proper = proper;
    x.empty = empty;
}

// Checks every field; NaN bounds compare by being NaN.
void ExpectFields(const interval& x, double lo, double hi, bool proper, bool empty = false)
{
    if (std::isnan(lo))
        EXPECT_TRUE(std::isnan(x.lo));
    else
        EXPECT_TRUE(SameBits(x.lo, lo)) << "lo " << x.lo << " expected " << lo;
    if (std::isnan(hi))
        EXPECT_TRUE(std::isnan(x.hi));
    else
        EXPECT_TRUE(SameBits(x.hi, hi)) << "hi " << x.hi << " expected " << hi;
    EXPECT_EQ(x.proper, proper);
    EXPECT_EQ(x.empty, empty);
}

void ExpectProper(const interval& x, double lo, double hi) { ExpectFields(x, lo, hi, true); }

void ExpectPoint(const interval& x, double v, double hi = interval::point_hi) { ExpectFields(x, v, hi, false); }

// ---- Data model and constructors ----------------------------------------------

TEST(IntervalLayout, FieldsInOrder)
{
    static_assert(std::is_standard_layout_v<interval>);
    EXPECT_EQ(offsetof(interval, lo), 0u);
    EXPECT_EQ(offsetof(interval, hi), 8u);
    EXPECT_EQ(offsetof(interval, proper), 16u);
    EXPECT_EQ(offsetof(interval, empty), 17u);
    EXPECT_EQ(sizeof(tribool), 1u);
}

TEST(IntervalConstruct, DefaultIsPointZero)
{
    const interval x;
    ExpectPoint(x, 0.0);
    EXPECT_EQ(inf(x), 0.0);
    EXPECT_EQ(sup(x), 0.0);
    EXPECT_EQ(mid(x), 0.0);
    EXPECT_EQ(width(x), 0.0);
}

TEST(IntervalConstruct, PointKeepsPlaceholderHi)
{
    const interval x(5.0);
    ExpectPoint(x, 5.0);
    EXPECT_EQ(sup(x), 5.0);
    EXPECT_EQ(mid(x), 5.0);
    EXPECT_EQ(width(x), 0.0);
}

TEST(IntervalConstruct, PointIsExplicit)
{
    // A double never becomes an interval implicitly, so an unqualified sine of
    // a double can never pick the interval sine.
    static_assert(!std::is_convertible_v<double, interval>);
    static_assert(std::is_constructible_v<interval, double>);
    using std::sin;
    EXPECT_EQ(sin(0.5), std::sin(0.5));
}

struct TwoBoundCase {
    double a, b;
    double lo, hi;
    bool proper;
};

TEST(IntervalConstruct, TwoBoundTable)
{
    const TwoBoundCase cases[] = {
        {1, 3, 1, 3, true},
        {3, 1, 1, 3, true},
        {2, 2, 2, 2, false},
        {-kPi, kPi, -kPi, kPi, true},
        {kPi, -kPi, -kPi, kPi, true},
        {kNaN, 1, kNaN, 1, false},  // no comparison holds: kept as given
        {1, kNaN, 1, kNaN, false},
        {-kInf, kInf, -kInf, kInf, true},
        {0.0, -0.0, 0.0, -0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval(" << c.a << ", " << c.b << ")");
        ExpectFields(interval(c.a, c.b), c.lo, c.hi, c.proper);
    }
}

TEST(IntervalCopy, CopyConstructionNormalises)
{
    interval x;
    RawInto(x, 1.0, 1.0, true);
    const interval c(x);
    ExpectFields(c, 1.0, 1.0, false);

    RawInto(x, 2.0, 1.0, true);  // lo > hi keeps proper
    ExpectFields(interval(x), 2.0, 1.0, true);

    RawInto(x, kNaN, 2.0, true);  // a NaN bound compares with nothing
    ExpectFields(interval(x), kNaN, 2.0, false);

    RawInto(x, 1.0, 3.0, false, true);  // a point stays a point; empty is carried
    ExpectFields(interval(x), 1.0, 3.0, false, true);
}

TEST(IntervalCopy, AssignmentKeepsFlags)
{
    interval x;
    RawInto(x, 1.0, 1.0, true, true);
    interval a(7.0, 9.0);
    a = x;
    ExpectFields(a, 1.0, 1.0, true, true);

    RawInto(x, kNaN, 2.0, true);
    a = x;
    ExpectFields(a, kNaN, 2.0, true);
}

TEST(IntervalAccess, SetInfAndSetSup)
{
    interval p(4.0);
    set_sup(p, 10.0);
    ExpectPoint(p, 4.0);  // a point is left unchanged
    set_inf(p, 6.0);
    ExpectPoint(p, 6.0);

    interval x(1.0, 2.0);
    set_inf(x, 5.0);  // even above hi, and proper stays
    ExpectProper(x, 5.0, 2.0);
    set_sup(x, 7.0);
    ExpectProper(x, 5.0, 7.0);
}

TEST(IntervalAccess, MidAndWidth)
{
    EXPECT_EQ(mid(interval(1.0, 4.0)), 2.5);
    EXPECT_EQ(width(interval(1.0, 4.0)), 3.0);
    EXPECT_EQ(width(interval(-kPi, kPi)), kTwoPi);
    interval x;
    RawInto(x, 3.0, -999.0, false);
    EXPECT_EQ(sup(x), 3.0);
    EXPECT_EQ(width(x), 0.0);
    RawInto(x, 0.0, kInf, true);
    EXPECT_EQ(width(x), kInf);
    RawInto(x, -kInf, kInf, true);
    EXPECT_TRUE(std::isnan(mid(x)));
}

// ---- Sum, negation, difference ---------------------------------------------------

TEST(IntervalSum, Table)
{
    ExpectProper(interval(1, 2) + interval(3, 5), 4, 7);
    ExpectProper(interval(1.0) + interval(2, 3), 3, 4);
    ExpectProper(interval(2, 3) + interval(1.0), 3, 4);
    ExpectPoint(interval(1.0) + interval(2.0), 3.0);  // hi stays the placeholder
    ExpectProper(interval(-1, 1) + interval(-2, 5), -3, 6);
}

TEST(IntervalSum, CoincidingBoundsBecomeAPoint)
{
    // 1 + 1e-20 rounds to 1: the sum's copy drops `proper`.
    ExpectFields(interval(1.0) + interval(0.0, 1e-20), 1.0, 1.0, false);
}

TEST(IntervalSum, EmptyOperandIsCopied)
{
    interval a, b(10, 20);
    RawInto(a, 1, 2, true, true);
    ExpectFields(a + b, 1, 2, true, true);
    ExpectFields(b + a, 1, 2, true, true);
    interval e;
    RawInto(e, 3, 3, true, true);  // the copy normalises
    ExpectFields(b + e, 3, 3, false, true);
}

TEST(IntervalNegation, Table)
{
    ExpectProper(-interval(1, 3), -3, -1);
    ExpectPoint(-interval(2.0), -2.0);
    interval e;
    RawInto(e, 1, 2, true, true);
    ExpectFields(-e, 1, 2, true, true);  // empty: not negated
}

TEST(IntervalDifference, Table)
{
    ExpectProper(interval(1, 2) - interval(1, 2), -1, 1);
    ExpectProper(interval(5, 6) - interval(1.0), 4, 5);
    ExpectPoint(interval(5.0) - interval(1.0), 4.0);
    interval e;
    RawInto(e, 1, 2, true, true);
    ExpectFields(interval(10, 20) - e, 1, 2, true, true);  // b's bounds not negated
    ExpectFields(e - interval(10, 20), 1, 2, true, true);
}

// ---- Product ---------------------------------------------------------------------------

struct ProductCase {
    interval a, b;
    double lo, hi;
};

TEST(IntervalProduct, SignCaseTable)
{
    const ProductCase cases[] = {
        {interval(1, 2), interval(3, 4), 3, 8},     {interval(1, 2), interval(-4, -3), -8, -3},
        {interval(1, 2), interval(-3, 4), -6, 8},   {interval(-2, -1), interval(-3, 4), -8, 6},
        {interval(-1, 2), interval(-4, -3), -8, 4}, {interval(-1, 2), interval(-3, 4), -6, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.a.lo << "," << c.a.hi << "] * [" << c.b.lo << "," << c.b.hi << "]");
        ExpectProper(c.a * c.b, c.lo, c.hi);
    }
    ExpectPoint(interval(2.0) * interval(3.0), 6.0);
}

TEST(IntervalProduct, EveryPairOfSignClassesIsTheHull)
{
    const interval classes[] = {interval(1, 2), interval(-3, 5), interval(-7, -4)};
    for (const auto& a : classes)
        for (const auto& b : classes) {
            const double p[] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
            double lo = p[0], hi = p[0];
            for (double v : p) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            SCOPED_TRACE(testing::Message() << a.lo << "," << a.hi << " x " << b.lo << "," << b.hi);
            ExpectProper(a * b, lo, hi);
        }
}

// Both operands straddling zero: the lower bound is the smaller of L1*U2 and
// U1*L2, the upper the larger of L1*L2 and U1*U2, each pair able to win
// either way. The last case rounds: its bounds are the nearest doubles to
// the products of the decimal-looking operands (0.1 * 0.7 is just below 0.07).
TEST(IntervalProduct, BothStraddlingTakeTheExtremeProducts)
{
    const ProductCase cases[] = {
        {interval(-3, 1), interval(-4, 1), -4, 12},  // U1*L2, L1*L2
        {interval(-1, 4), interval(-3, 1), -12, 4},  // U1*L2, U1*U2
        {interval(-4, 1), interval(-1, 3), -12, 4},  // L1*U2, L1*L2
        {interval(-2, 1), interval(-1, 3), -6, 3},   // L1*U2, U1*U2
        {interval(-0.1, 0.3), interval(-0.7, 0.2), -0.21, 0.06999999999999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.a.lo << "," << c.a.hi << "] * [" << c.b.lo << "," << c.b.hi << "]");
        ExpectProper(c.a * c.b, c.lo, c.hi);
        ExpectProper(c.b * c.a, c.lo, c.hi);
    }
}

TEST(IntervalProduct, PointTimesProper)
{
    ExpectProper(interval(2.0) * interval(3, 4), 6, 8);
    ExpectProper(interval(-2.0) * interval(3, 4), -8, -6);
    ExpectProper(interval(3, 4) * interval(-2.0), -8, -6);
    // The point 0 against [-1, 2]: non-negative x straddling gives U1*L2, U1*U2.
    ExpectFields(interval(0.0) * interval(-1, 2), -0.0, 0.0, false);
    ExpectProper(interval(1.5) * interval(-1, 1), -1.5, 1.5);
}

TEST(IntervalProduct, ClassBoundaries)
{
    // Lower bound exactly 0 is non-negative; upper bound exactly 0 is non-positive.
    ExpectProper(interval(0, 2) * interval(-3, -1), -6, -0.0);  // L1*U2 = 0 * -1
    ExpectProper(interval(-2, 0) * interval(-3, 4), -8, 6);
}

TEST(IntervalProduct, NaNBoundsFollowTheComparisons)
{
    // A NaN lower bound counts as below 0 and, with upper 2 > 0, straddling:
    // the products with NaN lose every comparison of the tie rules.
    interval a;
    RawInto(a, kNaN, 2, true);
    ExpectProper(a * interval(-3, 4), -6, 8);
    // NaN lower and upper bounds: non-positive; both table products are NaN.
    RawInto(a, kNaN, kNaN, true);
    const interval r = a * interval(1, 2);
    EXPECT_TRUE(std::isnan(r.lo));
    EXPECT_TRUE(std::isnan(r.hi));
    EXPECT_FALSE(r.proper);
}

TEST(IntervalProduct, EmptyOperandIsCopied)
{
    interval e;
    RawInto(e, 1, 2, true, true);
    ExpectFields(e * interval(3, 4), 1, 2, true, true);
    ExpectFields(interval(3, 4) * e, 1, 2, true, true);
}

// ---- Modulo -------------------------------------------------------------------------------

TEST(IntervalModulo, ReferenceCases)
{
    ExpectProper(modulo(interval(1, 2), kTwoPi), 1, 2);
    ExpectProper(modulo(interval(7, 8), kTwoPi), 7 - kTwoPi, 8 - kTwoPi);
    ExpectProper(modulo(interval(-1, 0.5), kTwoPi), -1 - (-kTwoPi), 0.5 - (-kTwoPi));
    EXPECT_NEAR(modulo(interval(-1, 0.5), kTwoPi).lo, kTwoPi - 1, 1e-15);
    ExpectProper(modulo(interval(kTwoPi, 7), kTwoPi), 0.0, 7 - kTwoPi);
}

TEST(IntervalModulo, OnlyTheLowerBoundDecides)
{
    ExpectProper(modulo(interval(1, 100), kTwoPi), 1, 100);
    ExpectProper(modulo(interval(0, 1), 1.0), 0, 1);
    ExpectProper(modulo(interval(-3, -2), 1.0), 0, 1);
    ExpectFields(modulo(interval(5.0), 2.0), 1.0, 1.0, false);  // sup of a point is its value
}

TEST(IntervalModulo, EmptyFlag)
{
    interval e;
    RawInto(e, 1, 2, true, true);
    ExpectFields(modulo(e, kTwoPi), 1, 2, true, true);  // unshifted copy keeps it
    RawInto(e, 7, 8, true, true);
    ExpectFields(modulo(e, kTwoPi), 7 - kTwoPi, 8 - kTwoPi, true, false);  // shifted clears it
}

TEST(IntervalModulo, Int32RangeEdges)
{
    // k = -2^31 still fits: the 32-bit conversion.
    ExpectProper(modulo(interval(-2147483648.0, 0.0), 1.0), 0.0, 2147483648.0);
    ExpectProper(modulo(interval(2147483647.5, 2147483648.0), 1.0), 0.5, 1.0);
}

TEST(IntervalModulo, BeyondInt32UsesTheDoubleNumberOfPeriods)
{
    // Outside the nominal precondition: defined, and still a reduction.
    ExpectProper(modulo(interval(-2147483649.5, 0.0), 1.0), 0.5, 2147483650.0);
    ExpectProper(modulo(interval(4294967296.25, 4294967297.0), 1.0), 0.25, 1.0);
    const double big = 1e12;
    const interval r = modulo(interval(big, big + 1), kTwoPi);
    const double k = std::floor(big / kTwoPi);
    ExpectProper(r, big - k * kTwoPi, (big + 1) - k * kTwoPi);
    EXPECT_GE(r.lo, 0.0);
    EXPECT_LT(r.lo, kTwoPi + 1e-3);
}

TEST(IntervalModulo, PeriodNotPositiveOrNaN)
{
    // Negative period: the lower bound lands in (p, 0].
    ExpectProper(modulo(interval(1, 2), -2.0), -1.0, 0.0);
    ExpectProper(modulo(interval(-3, -1), -2.0), -1.0, 1.0);
    // Zero or NaN period, NaN lower bound, infinite bound: NaN bounds.
    for (const auto& [x, p] : {std::pair{interval(1, 2), 0.0}, std::pair{interval(1, 2), kNaN},
                               std::pair{interval(-1, 2), 0.0}, std::pair{interval(-kInf, 2), kTwoPi}}) {
        const interval r = modulo(x, p);
        EXPECT_TRUE(std::isnan(r.lo) || std::isinf(r.lo)) << r.lo;
        EXPECT_FALSE(r.empty);
    }
    interval n;
    RawInto(n, kNaN, 1.0, true);
    const interval r = modulo(n, kTwoPi);
    EXPECT_TRUE(std::isnan(r.lo));
    EXPECT_TRUE(std::isnan(r.hi) || !r.proper);
}

// ---- Identity ----------------------------------------------------------------------------

TEST(IntervalIdentical, FieldForField)
{
    interval nanPoint;
    RawInto(nanPoint, kNaN, interval::point_hi, false);
    interval emptyOne;
    RawInto(emptyOne, 1, 2, true, true);
    interval pointWithHi;
    RawInto(pointWithHi, 1, 2, false);
    const struct {
        const char* what;
        interval a, b;
        bool identical;
    } cases[] = {
        {"same bounds", interval(1, 2), interval(1, 2), true},
        {"same point", interval(3.0), interval(3.0), true},
        {"lower bounds differ", interval(1, 2), interval(std::nextafter(1.0, 0.0), 2), false},
        {"upper bounds differ", interval(1, 2), interval(1, std::nextafter(2.0, 3.0)), false},
        {"0 and -0", interval(0.0), interval(-0.0), false},
        {"the same NaN", nanPoint, nanPoint, true},
        {"empty flag", interval(1, 2), emptyOne, false},
        {"proper flag", interval(1, 2), pointWithHi, false},
        {"a point's unused upper bound", interval(1.0), pointWithHi, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identical(c.a, c.b), c.identical) << c.what;
        EXPECT_EQ(identical(c.b, c.a), c.identical) << c.what;
    }
}

// ---- Sine --------------------------------------------------------------------------------

TEST(IntervalSine, Constants)
{
    using namespace interval_sine;
    EXPECT_EQ(half_pi, kPi / 2);
    // The products as the run time computes them (not folded by the compiler).
    volatile double h = half_pi;
    EXPECT_EQ(three_half_pi, h * 3.0);
    EXPECT_EQ(five_half_pi, h * 5.0);
    EXPECT_EQ(seven_half_pi, h * 7.0);
    EXPECT_EQ(two_pi, h * 4.0);
    EXPECT_EQ(two_pi, 2 * kPi);
}

TEST(IntervalSine, ReferenceCases)
{
    ExpectProper(sin(interval(0, 7)), -1, 1);  // width test
    EXPECT_EQ(width(interval(-kPi, kPi)), kTwoPi);
    ExpectProper(sin(interval(-kPi, kPi)), -1, 1);  // extremum tests
    ExpectProper(sin(interval(1, 2)), std::sin(1.0), 1.0);
    const double q = kPi / 4;
    const interval s = sin(interval(-q, q));
    ExpectProper(s, std::sin(-q - (-kTwoPi)), std::sin(q - (-kTwoPi)));
    EXPECT_NEAR(s.lo, -0.70710678118654757, 1e-15);
    EXPECT_NEAR(s.hi, 0.70710678118654757, 1e-15);
    ExpectPoint(sin(interval(0.0)), 0.0);
}

TEST(IntervalSine, PointsUseTheStandardSine)
{
    for (double v : {-3.0, -0.5, 0.25, 1.0, 2.0, 10.0, 1e6})
        ExpectPoint(sin(interval(v)), std::sin(v));
    interval p;
    RawInto(p, 2.0, 2.0, false);
    ExpectPoint(sin(p), std::sin(2.0));
}

// The sine of each extremum's stored constant is exactly 1 or -1, so with the
// standard sine a bound on an extremum gives the same result whether or not
// the extremum counts as inside. A scalar sine that halves every value tells
// them apart: a bound's own sine becomes +-0.5 while a counted extremum
// still gives +-1.
TEST(IntervalSine, BoundOnAnExtremumGivesItsOwnSine)
{
    using namespace interval_sine;
    const auto halved = [](double v) { return 0.5 * std::sin(v); };
    const struct {
        const char* what;
        double lo, hi;
        double expectLo, expectHi;
    } cases[] = {
        {"upper bound on pi/2", 0.0, half_pi, 0.0, 0.5},
        {"lower bound on pi/2", half_pi, 2.0, 0.5 * std::sin(2.0), 0.5},
        {"upper bound on 3pi/2", 4.0, three_half_pi, -0.5, 0.5 * std::sin(4.0)},
        {"lower bound on 3pi/2", three_half_pi, 5.0, -0.5, 0.5 * std::sin(5.0)},
        {"upper bound on 5pi/2", 6.0, five_half_pi, 0.5 * std::sin(6.0), 0.5},
        {"upper bound on 7pi/2, 5pi/2 inside", 6.0, seven_half_pi, -0.5, 1.0},
        {"pi/2 strictly inside", 1.0, 2.0, 0.5 * std::sin(1.0), 1.0},
        {"3pi/2 strictly inside", 4.0, 5.0, -1.0, 0.5 * std::sin(4.0)},
        {"both bounds on extrema, none inside", half_pi, three_half_pi, -0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectProper(sin_with(interval(c.lo, c.hi), halved), c.expectLo, c.expectHi);
    }
}

TEST(IntervalSine, ExtremaCountOnlyStrictlyInside)
{
    using namespace interval_sine;
    // An upper bound exactly at pi/2 contributes its own sine.
    ExpectProper(sin(interval(0.0, half_pi)), 0.0, std::sin(half_pi));
    ExpectProper(sin(interval(half_pi, 2.0)), std::sin(2.0), std::sin(half_pi));
    // 3pi/2 inside: lower bound -1.
    ExpectProper(sin(interval(3.0, 5.0)), -1.0, std::sin(3.0));
    // 5pi/2 inside after reduction.
    ExpectProper(sin(interval(6.0, 8.0)), std::sin(6.0), 1.0);
    // 7pi/2 and 5pi/2 both inside.
    ExpectProper(sin(interval(6.0, 11.5)), -1.0, 1.0);
    // Reduced from below zero: [-2, -1] becomes [2pi - 2, 2pi - 1], around 3pi/2.
    const interval r = sin(interval(-2.0, -1.0));
    EXPECT_EQ(r.lo, -1.0);
    EXPECT_EQ(r.hi, std::sin(-1.0 - (-kTwoPi)));
}

TEST(IntervalSine, WidthExactlyTwoPiGoesOnToTheTests)
{
    // [0, 2pi]: width 2pi is not greater than 2pi; pi/2 and 3pi/2 are inside.
    ExpectProper(sin(interval(0.0, kTwoPi)), -1.0, 1.0);
    // Just over 2pi: the width test.
    ExpectProper(sin(interval(0.0, std::nextafter(kTwoPi, 10.0))), -1.0, 1.0);
}

TEST(IntervalSine, NeverEmptyAndNaNDefined)
{
    interval e;
    RawInto(e, 1, 2, true, true);
    const interval r = sin(e);
    EXPECT_FALSE(r.empty);
    ExpectProper(r, std::sin(1.0), 1.0);

    interval n;
    RawInto(n, 0.0, kNaN, true);  // the reduction's copy makes it the point 0
    ExpectFields(sin(n), 0.0, 0.0, false);
    ExpectPoint(sin(interval(kNaN)), kNaN);
}

// ---- Set tests ---------------------------------------------------------------------------

TEST(IntervalSets, Disjoint)
{
    EXPECT_FALSE(disjoint(interval(0, 1), interval(1, 2)));
    EXPECT_TRUE(disjoint(interval(0, 1), interval(1.5, 2)));
    EXPECT_TRUE(disjoint(interval(1.5, 2), interval(0, 1)));
    EXPECT_FALSE(disjoint(interval(1.0), interval(1, 2)));
    interval e;
    RawInto(e, 0, 5, true, true);
    EXPECT_TRUE(disjoint(e, interval(1, 2)));
    EXPECT_TRUE(disjoint(interval(1, 2), e));
    interval n;
    RawInto(n, kNaN, kNaN, true);
    EXPECT_FALSE(disjoint(n, interval(1, 2)));  // no comparison holds
}

TEST(IntervalSets, Subset)
{
    EXPECT_TRUE(subset(interval(1, 2), interval(0, 3)));
    EXPECT_TRUE(subset(interval(1, 2), interval(1, 2)));
    EXPECT_FALSE(subset(interval(0, 2), interval(1, 3)));
    EXPECT_TRUE(subset(interval(1.0), interval(1, 2)));
    EXPECT_FALSE(subset(interval(1, 2), interval(1.0)));
    interval e;
    RawInto(e, 1, 2, true, true);
    EXPECT_TRUE(subset(e, interval(0, 3)));  // empty flags not tested
}

struct InsideCase {
    interval a, b;
    std::uint8_t code;
};

TEST(IntervalSets, InsideTable)
{
    interval e;
    RawInto(e, 1, 2, true, true);
    interval n;
    RawInto(n, kNaN, kNaN, true);
    const InsideCase cases[] = {
        {interval(1, 2), interval(0, 3), 0},
        {interval(0, 1), interval(2, 3), 1},
        {interval(0, 2), interval(1, 3), 2},
        {interval(1.0), interval(1, 2), 0},
        {interval(1, 2), interval(1.0), 2},
        {interval(-0.5, 0), interval(0, 100000), 2},  // touches 0: not false
        {interval(0, 0.5), interval(0, 100000), 0},
        {interval(-2, -1), interval(0, 100000), 1},
        {e, interval(0, 3), 1},
        {interval(0, 3), e, 1},
        {n, interval(0, 3), 2},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(inside(c.a, c.b).code, c.code);
    }
}

// ---- tribool ------------------------------------------------------------------------------

TEST(Tribool, Construction)
{
    EXPECT_EQ(tribool().code, 2);
    EXPECT_EQ(tribool(true).code, 0);
    EXPECT_EQ(tribool(false).code, 1);
    EXPECT_EQ(tribool(0).code, 0);
    EXPECT_EQ(tribool(1).code, 1);
    EXPECT_EQ(tribool(2).code, 2);
    tribool t;
    t = tribool(true);
    EXPECT_EQ(t.code, 0);
    EXPECT_TRUE(tribool(true) == tribool(0));
    EXPECT_TRUE(tribool(false) != tribool(true));
    EXPECT_FALSE(tribool() != tribool(2));
}

TEST(Tribool, AndTable)
{
    // Rows a, columns b, codes 0 true, 1 false, 2 indeterminate.
    const std::uint8_t expected[3][3] = {
        {0, 1, 2},
        {1, 1, 1},
        {2, 1, 2},
    };
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(tri_and(tribool(a), tribool(b)).code, expected[a][b]) << a << " and " << b;
}

}  // namespace

// ---- Outward rounding: the sine's and cosine's bounds ----------------------------

TEST(OutwardSine, AnExtremumInsideGivesExactlyOne)
{
    // The widening for the library's error never carries a bound past the
    // sine's own range: over [0, pi] the maximum is 1, exactly.
    const auto sine = [](double v) { return std::sin(v); };
    const interval up = sin_with<round_outward>(interval(0.0, kPi), sine);
    EXPECT_EQ(sup(up), 1.0);
    EXPECT_TRUE(inf(up) <= 0.0 && inf(up) > -1e-15) << inf(up);
    const interval down = sin_with<round_outward>(interval(-kPi, 0.0), sine);
    EXPECT_EQ(inf(down), -1.0);
    const interval whole = sin_with<round_outward>(interval(-1.0, 6.0), sine);
    EXPECT_EQ(inf(whole), -1.0);
    EXPECT_EQ(sup(whole), 1.0);
}

