// Outward rounding against exact arithmetic: sums and products bounded by
// exactly the correctly rounded directed results (exact ones kept exact),
// and the sine's bounds enclosing the real sine within a step or two of the
// correctly rounded ones.
#include "interval.h"
#include "mpfr_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using reference::Real;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Doubles of every kind an operand may be: small integers and dyadic
// fractions (whose sums and products are often exact), zeros of both signs,
// subnormals, the extremes of the normal range, near-overflow values and
// infinities.
std::vector<double> SpecialOperands()
{
    return {0.0,
            -0.0,
            1.0,
            -1.0,
            2.0,
            0.5,
            -0.25,
            3.0,
            1.5,
            1e-3,
            0.1,
            -0.7,
            1e300,
            -1e300,
            0x1p-1074,
            -0x1p-1060,
            0x1p-1022,
            0x1p-600,
            -0x1p-500,
            0x1p995,
            0x1p1023,
            -0x1.fffffffffffffp1023,
            1.7976931348623157e308,
            kInf,
            -kInf,
            3.141592653589793,
            1.5707963267948966,
            6.283185307179586};
}

// The directed roundings of an exact value, as doubles.
struct Directed {
    double down, up;
};
Directed RoundingsOf(const Real& exact) { return {exact.ToDouble(MPFR_RNDD), exact.ToDouble(MPFR_RNDU)}; }

// Whether `r` has exactly the bounds `expected` (as bits, but for the sign
// of a zero), with `proper` set only when they differ.
::testing::AssertionResult HasBounds(const interval& r, Directed expected)
{
    const bool same = inf(r) == expected.down && sup(r) == expected.up && r.proper == (expected.down != expected.up);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << inf(r) << ", " << sup(r) << "] (proper " << r.proper
                                         << ") instead of [" << expected.down << ", " << expected.up << "]";
}

// Both operands finite and their exact result a finite real.
bool BothFinite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Whether the sum (product) of a and b is on the fast path, where its
// exact error is computed: operands below 2^995 and, for a product, a
// result of at least 2^-916 (below, the error may not be a double). Off it,
// a bound may be the next double outward of the nearest result.
bool SumFast(double a, double b) { return std::fabs(a) < 0x1p995 && std::fabs(b) < 0x1p995; }
bool ProductFast(double a, double b) { return SumFast(a, b) && std::fabs(a * b) >= 0x1p-916; }

// Off the fast path: an enclosure, at most one double wider each way.
::testing::AssertionResult Encloses(const interval& r, Directed expected)
{
    if (inf(r) <= expected.down && sup(r) >= expected.up && inf(r) >= std::nextafter(expected.down, -kInf) &&
        sup(r) <= std::nextafter(expected.up, kInf))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << inf(r) << ", " << sup(r) << "] around [" << expected.down << ", "
                                         << expected.up << "]";
}

// A scalar sine that errs as much as the outward sine allows the C library:
// the real sine moved by `units` (under one) units in its last place, then
// rounded back towards it.
struct LibrarySine {
    double units;
    double operator()(double v) const
    {
        Real s(300), error(300);
        mpfr_sin(s.get(), Real(300, v).get(), MPFR_RNDN);
        const long e = mpfr_get_exp(s.get());  // |s| in [2^(e-1), 2^e)
        mpfr_set_d(error.get(), std::ldexp(units, static_cast<int>(e) - 53), MPFR_RNDN);
        mpfr_add(s.get(), s.get(), error.get(), MPFR_RNDN);
        return s.ToDouble(units < 0 ? MPFR_RNDU : MPFR_RNDD);
    }
};

}  // namespace

// Points: the sum and the product of two doubles, rounded outward, are the
// exact result rounded down and up (one point when it is a double), or,
// past the ranges where the exact error is computed, an enclosure one
// double wider at most.
TEST(DirectedRounding, PointSumsAndProductsAreTheCorrectlyRoundedBounds)
{
    std::vector<double> values = SpecialOperands();
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-60, 60);
    for (int i = 0; i < 400; ++i)
        values.push_back(std::ldexp(unit(random), exponent(random)));
    int exactOnes = 0;
    for (double a : values) {
        for (double b : values) {
            SCOPED_TRACE(testing::Message() << a << " and " << b);
            if (!BothFinite(a, b))
                continue;
            const Directed sum = RoundingsOf(reference::ExactSum(a, b));
            const interval s = add<round_outward>(interval(a), interval(b));
            ASSERT_TRUE(SumFast(a, b) || (a == 0.0 && b == 0.0) ? HasBounds(s, sum) : Encloses(s, sum));
            exactOnes += sum.down == sum.up;

            const Directed product = RoundingsOf(reference::ExactProduct(a, b));
            const interval p = mul<round_outward>(interval(a), interval(b));
            ASSERT_TRUE(ProductFast(a, b) || a == 0.0 || b == 0.0 ? HasBounds(p, product) : Encloses(p, product));
        }
    }
    // The operands were chosen so that many results are exact.
    EXPECT_GT(exactOnes, 1000);
}

// The results the rigorous paving of the arm meets where it touches the
// ceiling exactly: each stays a point.
TEST(DirectedRounding, ExactResultsStayExact)
{
    const struct {
        double a, b;
    } sums[] = {{0.0, 0.0}, {2.0, 1.5}, {0.5, 0.25}, {-1.0, 1.0}, {3.5, -3.5}, {1e-300, 0.0}},
      products[] = {{2.0, 1.0}, {1.5, 1.0}, {2.0, 0.0}, {0.0, -7.0}, {0.5, 0.5}, {3.0, -0.25}};
    for (const auto& c : sums) {
        const interval s = add<round_outward>(interval(c.a), interval(c.b));
        EXPECT_FALSE(s.proper) << c.a << " + " << c.b;
        EXPECT_EQ(inf(s), c.a + c.b);
    }
    for (const auto& c : products) {
        const interval p = mul<round_outward>(interval(c.a), interval(c.b));
        EXPECT_FALSE(p.proper) << c.a << " * " << c.b;
        EXPECT_EQ(inf(p), c.a * c.b);
    }
    // Infinities from infinite operands are exact too; from finite ones, an
    // overflow's lower bound is the largest double.
    EXPECT_EQ(inf(add<round_outward>(interval(kInf), interval(1.0))), kInf);
    const interval over = add<round_outward>(interval(1e308), interval(1e308));
    EXPECT_EQ(inf(over), std::numeric_limits<double>::max());
    EXPECT_EQ(sup(over), kInf);
}

// Proper intervals: each bound of a sum or product is the exact bound
// rounded outward, in every sign case of the product.
TEST(DirectedRounding, IntervalBoundsAreTheCorrectlyRoundedExactBounds)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> any(-4.0, 4.0);
    for (int i = 0; i < 20000; ++i) {
        double a = any(random), b = any(random), c = any(random), d = any(random);
        if (i % 4 == 0) {  // dyadic bounds: many exact results
            a = std::round(a * 8) / 8;
            b = std::round(b * 8) / 8;
            c = std::round(c * 4) / 4;
            d = std::round(d * 4) / 4;
        }
        const interval x(a, b), y(c, d);
        SCOPED_TRACE(testing::Message() << "[" << inf(x) << ", " << sup(x) << "] and [" << inf(y) << ", " << sup(y)
                                        << "]");
        const Directed sumLo = RoundingsOf(reference::ExactSum(inf(x), inf(y)));
        const Directed sumHi = RoundingsOf(reference::ExactSum(sup(x), sup(y)));
        ASSERT_TRUE(HasBounds(add<round_outward>(x, y), {sumLo.down, sumHi.up}));
        // The exact range of the product is the least and greatest of the
        // four corner products.
        double lo = kInf, hi = -kInf;
        for (double u : {inf(x), sup(x)})
            for (double v : {inf(y), sup(y)}) {
                const Directed p = RoundingsOf(reference::ExactProduct(u, v));
                lo = std::fmin(lo, p.down);
                hi = std::fmax(hi, p.up);
            }
        ASSERT_TRUE(HasBounds(mul<round_outward>(x, y), {lo, hi}));
    }
}

// The C library's sine errs by less than one unit in the last place of the
// real sine: the outward sine of a point, a step (two across a power of two)
// each way from it, holds the real sine strictly inside, for arguments of
// every size and near the sine's zeros and extrema. The sine of zero is
// exact.
TEST(DirectedRounding, ThePointSineHoldsTheRealSine)
{
    std::vector<double> args = {0x1p-1074,
                                -0x1p-1000,
                                1e-300,
                                1e-20,
                                1e-8,
                                1e-3,
                                0.5,
                                1.0,
                                1.5707963267948966,
                                3.141592653589793,
                                4.71238898038469,
                                6.283185307179586,
                                1e5,
                                1e10,
                                1e22,
                                1e300,
                                -2.0,
                                -3.141592653589793};
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> any(-7.0, 7.0);
    std::uniform_real_distribution<double> tiny(-1e-9, 1e-9);
    for (int i = 0; i < 200000; ++i)
        args.push_back(i % 2 ? any(random)
                             : std::round(any(random) * 2 / std::numbers::pi) * std::numbers::pi / 2 + tiny(random));
    const auto sine = [](double v) { return std::sin(v); };
    for (double v : args) {
        const interval s = sin_with<round_outward>(interval(v), sine);
        Real exact(300);
        mpfr_sin(exact.get(), Real(300, v).get(), MPFR_RNDN);
        ASSERT_TRUE(reference::Compare(exact, inf(s)) > 0 && reference::Compare(exact, sup(s)) < 0)
            << "sin(" << v << ") outside [" << inf(s) << ", " << sup(s) << "]";
        // Never more than two steps from the correctly rounded bounds.
        ASSERT_LE(inf(s), exact.ToDouble(MPFR_RNDD));
        ASSERT_GE(inf(s), std::nextafter(std::nextafter(exact.ToDouble(MPFR_RNDD), -kInf), -kInf)) << v;
        ASSERT_LE(sup(s), std::nextafter(std::nextafter(exact.ToDouble(MPFR_RNDU), kInf), kInf)) << v;
    }
    const interval zero = sin_with<round_outward>(interval(0.0), sine);
    EXPECT_FALSE(zero.proper);
    EXPECT_EQ(inf(zero), 0.0);
}

// Over intervals, the outward sine holds the real range (computed with an
// exact pi), with 1 and -1 exactly where an extremum lies within, and its
// bounds within two steps of the correctly rounded range.
TEST(DirectedRounding, TheIntervalSineHoldsTheRealRange)
{
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> any(-7.0, 7.0);
    std::uniform_real_distribution<double> width(0.0, 1.0);
    const auto sine = [](double v) { return std::sin(v); };
    for (int i = 0; i < 50000; ++i) {
        double lo = any(random);
        if (i % 3 == 0)  // bounds at the doubles nearest the extrema and zeros
            lo = std::round(lo * 2 / std::numbers::pi) * (std::numbers::pi / 2);
        const double hi = lo + (i % 5 == 0 ? 0.0 : width(random) * (i % 2 ? 1.0 : 1e-6));
        if (!(hi > lo))
            continue;
        const interval x(lo, hi);
        const interval s = sin_with<round_outward>(x, sine);
        const reference::Range exact = reference::Sine(reference::Range(300, lo, hi));
        SCOPED_TRACE(testing::Message() << "sin([" << lo << ", " << hi << "]) = [" << inf(s) << ", " << sup(s) << "]");
        ASSERT_TRUE(reference::Compare(exact.lo, inf(s)) >= 0 && reference::Compare(exact.hi, sup(s)) <= 0);
        const double down = exact.lo.ToDouble(MPFR_RNDD), up = exact.hi.ToDouble(MPFR_RNDU);
        ASSERT_GE(inf(s), std::nextafter(std::nextafter(down, -kInf), -kInf));
        ASSERT_LE(sup(s), std::nextafter(std::nextafter(up, kInf), kInf));
        if (reference::Compare(exact.hi, 1.0) == 0) {
            ASSERT_EQ(sup(s), 1.0);
        }
        if (reference::Compare(exact.lo, -1.0) == 0) {
            ASSERT_EQ(inf(s), -1.0);
        }
    }
}

// The bound allows the library its whole error: a sine that errs by just
// under one unit in the last place of the real sine, either way, still
// leaves it strictly inside, also where the real sine lies just past a power
// of two and the error carries the library's value across it (the spacing
// of doubles halves there).
TEST(DirectedRounding, ThePointSineAllowsTheLibraryItsWholeError)
{
    std::vector<double> args;
    for (int k = 1; k <= 50; ++k) {
        for (double sign : {1.0, -1.0}) {
            double v = std::asin(sign * std::ldexp(1.0, -k));
            for (int i = 0; i < 8; ++i)
                v = std::nextafter(v, -kInf);
            for (int i = 0; i < 16; ++i, v = std::nextafter(v, kInf))
                args.push_back(v);
        }
    }
    for (double direction : {-0.99, 0.99}) {
        const LibrarySine adversary{direction};
        for (double v : args) {
            const interval s = sin_with<round_outward>(interval(v), adversary);
            Real exact(300);
            mpfr_sin(exact.get(), Real(300, v).get(), MPFR_RNDN);
            ASSERT_TRUE(reference::Compare(exact, inf(s)) > 0 && reference::Compare(exact, sup(s)) < 0)
                << "sin(" << v << ") outside [" << inf(s) << ", " << sup(s) << "] with a sine off by " << direction
                << " ulp";
        }
    }
}

// The cosine, the sine of x + pi/2, encloses the real cosine with a scalar
// sine that errs by all the error allowed, either way. The double nearest
// pi/2 is not pi/2: at x = -half_pi the real cosine is 6.1e-17, which a
// shift by that double alone, feeding the sine exactly 0, would miss.
TEST(DirectedRounding, TheCosineEnclosesWithAScalarSineWithinItsError)
{
    const double hp = 1.5707963267948966;
    for (double units : {-0.99, 0.99}) {
        const LibrarySine adversary{units};
        for (double x : {-hp, hp, -3 * hp, 3 * hp, 0.0, 0.5, -2.0, 1e-3}) {
            const interval c = cos_with<round_outward>(interval(x), adversary);
            Real exact(300);
            mpfr_cos(exact.get(), Real(300, x).get(), MPFR_RNDN);
            EXPECT_TRUE(reference::Compare(exact, inf(c)) >= 0 && reference::Compare(exact, sup(c)) <= 0)
                << "cos(" << x << ") = " << exact.ToDouble(MPFR_RNDN) << " outside [" << inf(c) << ", " << sup(c)
                << "] with a sine off by " << units << " ulp";
        }
    }
}
