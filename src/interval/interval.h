// Closed intervals of doubles and three-valued truth.
//
// `interval` is a small value type: a lower bound, an upper bound that only
// counts while `proper` is set (a point otherwise), and an `empty` flag that
// the operations carry but never set. Bounds are computed in plain
// round-to-nearest double arithmetic, without outward rounding.
//
// Copy construction and assignment differ on purpose: a copy-constructed
// interval loses `proper` when its bounds coincide (or compare with nothing),
// an assigned one keeps its flags exactly as they were. Operations whose
// result is "a copy" of an operand use copy construction.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

struct interval {
    double lo;    // lower bound; for a point, the point's value
    double hi;    // upper bound; meaningful only while `proper` is set
    bool proper;  // set: two bounds lo < hi (not re-checked by set_inf/set_sup)
    bool empty;   // set: the empty set; carried by copies, never set here

    // Placeholder upper bound of a point made by the default or point constructor.
    static constexpr double point_hi = -999.0;

    // The point 0.
    constexpr interval() : lo(0.0), hi(point_hi), proper(false), empty(false) {}

    // The point v. Explicit, so that a double never turns into an interval
    // behind the caller's back (for instance `sin(0.5)` stays the standard sine).
    constexpr explicit interval(double v) : lo(v), hi(point_hi), proper(false), empty(false) {}

    // The interval between a and b in either order; proper exactly when they
    // differ (a NaN bound makes a point whose lo is a and hi is b).
    constexpr interval(double a, double b) : lo(a > b ? b : a), hi(a > b ? a : b), proper(a < b || a > b), empty(false)
    {}

    // Copies all four fields, then clears `proper` unless lo < hi or lo > hi.
    constexpr interval(const interval& x)
        : lo(x.lo), hi(x.hi), proper(x.proper && (x.lo < x.hi || x.lo > x.hi)), empty(x.empty)
    {}

    // Copies all four fields as they are, without normalisation.
    constexpr interval& operator=(const interval& x) = default;
};

static_assert(sizeof(interval) == 24, "interval is two doubles and two 8-bit flags");

// Three-valued truth in one byte: 0 true, 1 false, 2 indeterminate.
struct tribool {
    static constexpr std::uint8_t code_true = 0;
    static constexpr std::uint8_t code_false = 1;
    static constexpr std::uint8_t code_indeterminate = 2;

    std::uint8_t code;

    // Indeterminate.
    constexpr tribool() : code(code_indeterminate) {}
    // true gives code 0, false gives code 1.
    constexpr tribool(bool b) : code(b ? code_true : code_false) {}
    // The given code; callers pass 0, 1 or 2.
    constexpr tribool(int c) : code(static_cast<std::uint8_t>(c)) {}

    constexpr bool operator==(const tribool& other) const { return code == other.code; }
    constexpr bool operator!=(const tribool& other) const { return code != other.code; }
};

static_assert(sizeof(tribool) == 1, "tribool is one 8-bit code");

// Constants of the interval sine. pi/2 is the double nearest to pi/2; the
// others are that double multiplied by 3, 5, 7 and 4 in double arithmetic.
// They are constant-initialised (the compiler performs the same correctly
// rounded products the start-up initialiser would), so no interval operation
// can ever see them unset, whatever the order of static initialisation.
namespace interval_sine {
inline constexpr double half_pi = 1.5707963267948966;
inline constexpr double three_half_pi = half_pi * 3.0;
inline constexpr double five_half_pi = half_pi * 5.0;
inline constexpr double seven_half_pi = half_pi * 7.0;
inline constexpr double two_pi = half_pi * 4.0;
}  // namespace interval_sine

// ---- Rounding policies ---------------------------------------------------------
//
// Each arithmetic operation exists once, with the rounding of its bounds as
// a policy:
//  - round_to_nearest: every bound is the plain double result, rounded to
//    nearest. This is the arithmetic of the operators below (a + b, a * b,
//    sin(x)), and of every default paving.
//  - round_outward: every bound is the exact result rounded outward (down
//    for a lower bound, up for an upper one): a sum or product whose
//    nearest result is exact keeps it, an inexact one moves it to the next
//    double outward only when the exact result lies beyond it (its exact
//    error, found by error-free transformations, says which). The sine's
//    bounds step outward from the C library's results by its error (under
//    one unit in the last place of the result), but for the exact values
//    (the sine of 0, and 1 and -1 at an extremum). A verdict computed this
//    way is a proof.
struct round_to_nearest {
    static constexpr bool outward = false;
};
struct round_outward {
    static constexpr bool outward = true;
};

// ---- Accessors ------------------------------------------------------------

// Lower bound.
inline double inf(const interval& x) { return x.lo; }
// Upper bound: hi when proper, else the point's value.
inline double sup(const interval& x) { return x.proper ? x.hi : x.lo; }
// (lo + hi) * 0.5 when proper, else the point's value.
inline double mid(const interval& x) { return x.proper ? (x.lo + x.hi) * 0.5 : x.lo; }
// sup(x) - inf(x); 0 for a point.
inline double width(const interval& x) { return sup(x) - inf(x); }
// lo := v, always.
inline void set_inf(interval& x, double v) { x.lo = v; }
// hi := v when proper; a point is left unchanged.
inline void set_sup(interval& x, double v)
{
    if (x.proper)
        x.hi = v;
}

// Whether two intervals are the same value, field for field: the same bits
// in lo and in hi (so 0 and -0 differ, and a NaN matches the same NaN) and
// the same flags. This is what a cache keyed by an interval must compare:
// every operation is a function of exactly these fields.
inline bool identical(const interval& a, const interval& b)
{
    return std::bit_cast<std::uint64_t>(a.lo) == std::bit_cast<std::uint64_t>(b.lo) &&
           std::bit_cast<std::uint64_t>(a.hi) == std::bit_cast<std::uint64_t>(b.hi) && a.proper == b.proper &&
           a.empty == b.empty;
}

// ---- Arithmetic ------------------------------------------------------------
//
// Defined inline below, and always inlined (a compiler left to itself
// calls them out of line once the two rounding policies double their
// users, which cost the paver a third of its speed): the robot test
// evaluates these in the paver's innermost loop. Every user of this header compiles with floating-point
// contraction off (a public option of the `interval` library), so inlining
// never fuses a product and a sum into one rounding.

// Sum, difference a + (-b) and product by sign cases, with the rounding of
// a policy (see above).
template <class Rounding>
interval add(const interval& a, const interval& b);
template <class Rounding>
interval sub(const interval& a, const interval& b);
template <class Rounding>
interval mul(const interval& a, const interval& b);
// Sum.
inline interval operator+(const interval& a, const interval& b);
// Negation (exact under either policy).
inline interval operator-(const interval& a);
// a + (-b), the negation first.
inline interval operator-(const interval& a, const interval& b);
// Product by sign cases.
inline interval operator*(const interval& a, const interval& b);

// `x` shifted by a whole number of periods p so that its lower bound lies in
// [0, p). Outside the nominal precondition (a period that is not a positive
// number, or a number of periods beyond 32 bits) the result is still defined:
// see its definition below.
inline interval modulo(const interval& x, double p);

// Interval sine (the standard sine for a point).
interval sin(const interval& x);

// The interval sine computed with a given scalar sine: `scalar_sin(v)` must
// give exactly std::sin(v) (a cache of it, for instance). sin(x) is
// sin_with(x, std::sin). Defined below.
template <class ScalarSine>
interval sin_with(const interval& x, ScalarSine&& scalar_sin);
// The interval sine with the rounding of a policy; sin_with(x, s) is
// sin_with<round_to_nearest>(x, s).
template <class Rounding, class ScalarSine>
interval sin_with(const interval& x, ScalarSine&& scalar_sin);
// The interval cosine, as the sine of x + pi/2 (under round_outward, of x
// plus an interval that holds pi/2).
template <class Rounding, class ScalarSine>
interval cos_with(const interval& x, ScalarSine&& scalar_sin);

// ---- Set tests ---------------------------------------------------------------

// The two share no value (true when either is empty).
inline bool disjoint(const interval& a, const interval& b)
{
    if (a.empty || b.empty)
        return true;
    return inf(b) > sup(a) || inf(a) > sup(b);
}
// `a` lies within `b`, endpoints included; empty flags not tested.
inline bool subset(const interval& a, const interval& b) { return inf(a) >= inf(b) && sup(b) >= sup(a); }
// false when disjoint, true when a is a subset of b, indeterminate otherwise.
inline tribool inside(const interval& a, const interval& b)
{
    if (disjoint(a, b))
        return tribool(false);
    if (subset(a, b))
        return tribool(true);
    return tribool();
}

// ---- Three-valued truth ------------------------------------------------------

// false when either is false; true when both are true; else indeterminate.
inline tribool tri_and(const tribool& a, const tribool& b)
{
    if (a.code == tribool::code_false || b.code == tribool::code_false)
        return tribool(false);
    if (a.code == tribool::code_true && b.code == tribool::code_true)
        return tribool(true);
    return tribool();
}

// ---- Inline arithmetic ------------------------------------------------------------
//
// Where a result is "a copy" of a value, it is made by copy construction,
// so equal bounds lose `proper`. Comparisons with a NaN are false, as in
// plain double arithmetic.

namespace interval_detail {

// "The result is a copy of v": copy construction, so equal bounds lose
// `proper`.
inline interval copy_of(const interval& v) { return interval(v); }

// Sign classes of a product operand, tested in this order.
enum class sign_class { non_negative, straddling, non_positive };

inline sign_class classify(double lower, double upper)
{
    if (lower >= 0.0)
        return sign_class::non_negative;
    if (upper > 0.0)
        return sign_class::straddling;
    return sign_class::non_positive;
}

// The next double above v: std::nextafter(v, +inf), without the library
// call (a bound of every operation of an outward paving goes through it).
inline double next_up(double v)
{
    if (!(v < HUGE_VAL))  // +inf and NaN stay
        return v;
    if (v == 0.0)
        return std::bit_cast<double>(std::uint64_t{1});  // the smallest subnormal
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    return std::bit_cast<double>(v > 0.0 ? bits + 1 : bits - 1);
}
// The next double below v: std::nextafter(v, -inf).
inline double next_down(double v) { return -next_up(-v); }

// ---- Directed bounds from the nearest result and its exact error ----------
//
// Within these magnitudes the error of a rounded sum or product is itself a
// double and is computed exactly (no overflow in the transformation, no
// underflow of the error); outside them a bound falls back to the next
// double outward of the nearest result, which always encloses.
inline constexpr double exact_operand_max = 0x1p995;
inline constexpr double exact_product_min = 0x1p-916;

// The exact error a + b - s of the nearest sum s (Knuth's two-sum: no
// assumption on the operands' order).
[[gnu::always_inline]] inline double sum_error(double a, double b, double s)
{
    const double bb = s - a;
    return (a - (s - bb)) + (b - bb);
}

// The exact error a * b - p of the nearest product p: one fused
// multiply-add where the target has it, else Dekker's product of the halves
// of a and b split at 27 bits (floating-point contraction is off, so every
// step rounds on its own as the method requires).
[[gnu::always_inline]] inline double product_error(double a, double b, double p)
{
#ifdef __FMA__
    return std::fma(a, b, -p);
#else
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double ca = splitter * a, cb = splitter * b;
    const double ah = ca - (ca - a), bh = cb - (cb - b);
    const double al = a - ah, bl = b - bh;
    return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
#endif
}

// Outside the fast path: r, the nearest result of an operation on a and b,
// is exact when it is a NaN, an infinity from an infinite operand, or a zero
// the operands make exactly (`zeroExact`); otherwise the next double
// outward encloses the exact result.
inline double slow_down(double r, double a, double b, bool zeroExact)
{
    if (std::isnan(r) || (std::isinf(r) && (std::isinf(a) || std::isinf(b))) || (r == 0.0 && zeroExact))
        return r;
    return next_down(r);
}
inline double slow_up(double r, double a, double b, bool zeroExact)
{
    if (std::isnan(r) || (std::isinf(r) && (std::isinf(a) || std::isinf(b))) || (r == 0.0 && zeroExact))
        return r;
    return next_up(r);
}

// a + b rounded down and up.
[[gnu::always_inline]] inline double sum_down(double a, double b)
{
    const double s = a + b;
    if (!(std::fabs(a) < exact_operand_max && std::fabs(b) < exact_operand_max))
        return slow_down(s, a, b, a == 0.0 && b == 0.0);
    return sum_error(a, b, s) < 0.0 ? next_down(s) : s;
}
[[gnu::always_inline]] inline double sum_up(double a, double b)
{
    const double s = a + b;
    if (!(std::fabs(a) < exact_operand_max && std::fabs(b) < exact_operand_max))
        return slow_up(s, a, b, a == 0.0 && b == 0.0);
    return sum_error(a, b, s) > 0.0 ? next_up(s) : s;
}

// a * b rounded down and up.
[[gnu::always_inline]] inline double product_down(double a, double b)
{
    const double p = a * b;
    if (!(std::fabs(a) < exact_operand_max && std::fabs(b) < exact_operand_max && std::fabs(p) >= exact_product_min))
        return slow_down(p, a, b, a == 0.0 || b == 0.0);
    return product_error(a, b, p) < 0.0 ? next_down(p) : p;
}
[[gnu::always_inline]] inline double product_up(double a, double b)
{
    const double p = a * b;
    if (!(std::fabs(a) < exact_operand_max && std::fabs(b) < exact_operand_max && std::fabs(p) >= exact_product_min))
        return slow_up(p, a, b, a == 0.0 || b == 0.0);
    return product_error(a, b, p) > 0.0 ? next_up(p) : p;
}

// The bounds of sums and products under a policy: to nearest, the plain
// result; outward, the exact result rounded down (lower) or up (upper).
template <class Rounding>
struct bounds {
    [[gnu::always_inline]] static double sum_lower(double a, double b)
    {
        if constexpr (Rounding::outward)
            return sum_down(a, b);
        else
            return a + b;
    }
    [[gnu::always_inline]] static double sum_upper(double a, double b)
    {
        if constexpr (Rounding::outward)
            return sum_up(a, b);
        else
            return a + b;
    }
    [[gnu::always_inline]] static double product_lower(double a, double b)
    {
        if constexpr (Rounding::outward)
            return product_down(a, b);
        else
            return a * b;
    }
    [[gnu::always_inline]] static double product_upper(double a, double b)
    {
        if constexpr (Rounding::outward)
            return product_up(a, b);
        else
            return a * b;
    }
};

}  // namespace interval_detail

template <class Rounding>
[[gnu::always_inline]] inline interval add(const interval& a, const interval& b)
{
    if (a.empty)
        return interval_detail::copy_of(a);
    if (b.empty)
        return interval_detail::copy_of(b);
    if constexpr (Rounding::outward) {
        // A point keeps two bounds, which are one when its sum is exact.
        using B = interval_detail::bounds<Rounding>;
        return interval(B::sum_lower(a.lo, b.lo), B::sum_upper(sup(a), sup(b)));
    } else {
        interval r(a.lo + b.lo);
        if (a.proper || b.proper) {
            r.proper = true;
            r.hi = sup(a) + sup(b);
        }
        return interval_detail::copy_of(r);
    }
}

inline interval operator+(const interval& a, const interval& b) { return add<round_to_nearest>(a, b); }

inline interval operator-(const interval& a)
{
    if (a.empty)
        return interval_detail::copy_of(a);
    if (a.proper)
        return interval(-sup(a), -inf(a));
    return interval(-a.lo);
}

template <class Rounding>
[[gnu::always_inline]] inline interval sub(const interval& a, const interval& b)
{
    const interval negated = -b;
    return add<Rounding>(a, negated);
}

inline interval operator-(const interval& a, const interval& b) { return sub<round_to_nearest>(a, b); }

namespace interval_detail {
// The product by sign cases, under a policy. In each case of the table the
// first product is the lower bound and the second the upper one (exactly;
// to nearest the two-bound constructor orders them, and with a NaN keeps
// that order).
template <class Rounding>
[[gnu::always_inline]] inline interval product(const interval& a, const interval& b)
{
    using interval_detail::sign_class;
    using B = bounds<Rounding>;
    if (a.empty)
        return interval_detail::copy_of(a);
    if (b.empty)
        return interval_detail::copy_of(b);
    if (!a.proper && !b.proper) {
        if constexpr (Rounding::outward)
            return interval(B::product_lower(a.lo, b.lo), B::product_upper(a.lo, b.lo));
        else
            return interval(a.lo * b.lo);
    }

    const double L1 = inf(a), U1 = sup(a), L2 = inf(b), U2 = sup(b);
    const sign_class ca = interval_detail::classify(L1, U1);
    const sign_class cb = interval_detail::classify(L2, U2);
    const auto both = [](double x1, double y1, double x2, double y2) {
        return interval(B::product_lower(x1, y1), B::product_upper(x2, y2));
    };

    if (ca == sign_class::non_negative) {
        if (cb == sign_class::non_negative)
            return both(L1, L2, U1, U2);
        if (cb == sign_class::straddling)
            return both(U1, L2, U1, U2);
        return both(U1, L2, L1, U2);
    }
    if (ca == sign_class::straddling) {
        if (cb == sign_class::non_negative)
            return both(L1, U2, U1, U2);
        if (cb == sign_class::non_positive)
            return both(U1, L2, L1, L2);
        const double l1u2 = B::product_lower(L1, U2), u1l2 = B::product_lower(U1, L2);
        const double l1l2 = B::product_upper(L1, L2), u1u2 = B::product_upper(U1, U2);
        const double lower = l1u2 < u1l2 ? l1u2 : u1l2;  // a tie takes U1*L2
        const double upper = l1l2 > u1u2 ? l1l2 : u1u2;  // a tie takes U1*U2
        return interval(lower, upper);
    }
    if (cb == sign_class::non_negative)
        return both(L1, U2, U1, L2);
    if (cb == sign_class::straddling)
        return both(L1, U2, L1, L2);
    return both(U1, U2, L1, L2);
}
}  // namespace interval_detail

template <class Rounding>
[[gnu::always_inline]] inline interval mul(const interval& a, const interval& b)
{
    return interval_detail::product<Rounding>(a, b);
}

inline interval operator*(const interval& a, const interval& b) { return mul<round_to_nearest>(a, b); }

namespace interval_detail {

// |two_pi - 2 pi| is below this.
inline constexpr double period_error = 2.5e-16;
// The sine's constants (half_pi and its multiples up to seven_half_pi) are
// within this of the real multiples of pi/2 they stand for.
inline constexpr double extremum_constant_error = 2e-15;

// Whether |v| is a normal power of two (below the normal range the spacing
// of doubles is the same on both sides of every value).
inline bool power_of_two_magnitude(double v)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    return (bits << 12) == 0 && ((bits >> 52) & 0x7ff) != 0;
}

// Bounds of the real sine of an argument from s, the C library's sine of it,
// whose error is under one unit in the last place of the real value (a
// nonzero double's sine is irrational, so never a double itself): the real
// value lies strictly between s's neighbours, but past a power of two, where
// the spacing of doubles doubles: there the bound takes one more step. Only
// the sine of zero is zero, and exact. Kept within [-1, 1].
inline double sine_down(double s)
{
    if (s == 0.0)
        return s;
    double d = next_down(s);
    if (d < 0.0 && power_of_two_magnitude(d))
        d = next_down(d);
    return d < -1.0 ? -1.0 : d;
}
inline double sine_up(double s)
{
    if (s == 0.0)
        return s;
    double u = next_up(s);
    if (u > 0.0 && power_of_two_magnitude(u))
        u = next_up(u);
    return u > 1.0 ? 1.0 : u;
}

}  // namespace interval_detail

namespace interval_detail {

// Bounds of the 32-bit signed integer that the number of periods is
// converted to.
inline constexpr double int32_lowest = -2147483648.0;
inline constexpr double int32_highest = 2147483647.0;

}  // namespace interval_detail

// The reduction converts k = floor(inf(x) / p) to a 32-bit signed integer
// before multiplying it back by p. That conversion is only defined while k
// fits, so:
//  - k within the 32-bit range: converted to 32 bits exactly (the results
//    are those of the 32-bit reduction, bit for bit, including the sign of
//    a zero);
//  - k beyond 32 bits, infinite or NaN (a huge operand, a period that is not
//    positive, 0 or NaN, or a NaN lower bound): the double k itself is used
//    as the number of periods. A huge operand is then still reduced close
//    to [0, p); a negative period leaves the lower bound in (p, 0]; a zero or
//    NaN period, or a NaN bound, gives NaN bounds. Never undefined behaviour.
inline interval modulo(const interval& x, double p)
{
    const double lower = inf(x);
    if (lower >= 0.0 && lower < p)
        return interval_detail::copy_of(x);
    const double k = std::floor(lower / p);
    double periods = k;
    if (k >= interval_detail::int32_lowest && k <= interval_detail::int32_highest)
        periods = static_cast<double>(static_cast<std::int32_t>(k));
    const double m = periods * p;
    return interval(lower - m, sup(x) - m);
}

template <class ScalarSine>
interval sin_with(const interval& x, ScalarSine&& scalar_sin)
{
    return sin_with<round_to_nearest>(x, scalar_sin);
}

template <class Rounding, class ScalarSine>
interval sin_with(const interval& x, ScalarSine&& scalar_sin)
{
    using namespace interval_sine;
    // 1. A point: the standard sine of its value.
    if (!x.proper) {
        const double s = scalar_sin(x.lo);
        if constexpr (Rounding::outward)
            return interval(interval_detail::sine_down(s), interval_detail::sine_up(s));
        else
            return interval(s);
    }
    // 3. Wider than 2pi (the unreduced operand): [-1, 1]. Tested before the
    // reduction of step 2, which it does not need; the result is the same.
    if (width(x) > two_pi)
        return interval(-1.0, 1.0);
    // 2. Reduce by the period 2pi.
    const interval y = modulo(x, two_pi);
    const double ly = inf(y), uy = sup(y);
    if constexpr (Rounding::outward) {
        // The reduced bounds, and the constants, stand for the real ones
        // only to within `slack` (the reduction subtracts a whole number of
        // periods of the double two_pi, each subtraction rounded): an
        // extremum within it of the reduced interval counts as inside, which
        // only ever widens a bound to -1 or 1. The sines are taken at the
        // unreduced bounds, which the C library reduces exactly, so only its
        // own error remains.
        double slack = interval_detail::extremum_constant_error;
        if (!identical(y, x))
            slack += (std::fabs(inf(x)) + std::fabs(sup(x)) + two_pi) * (interval_detail::period_error + 2.3e-16);
        const double lo = ly - slack, hi = uy + slack;
        const bool hasMinimum =
            (lo < three_half_pi && hi > three_half_pi) || (lo < seven_half_pi && hi > seven_half_pi);
        const bool hasMaximum = (lo < half_pi && hi > half_pi) || (lo < five_half_pi && hi > five_half_pi);
        if (hasMinimum && hasMaximum)
            return interval(-1.0, 1.0);
        const double s1 = scalar_sin(inf(x));
        const double s2 = scalar_sin(sup(x));
        const double lower = hasMinimum ? -1.0 : interval_detail::sine_down(s1 >= s2 ? s2 : s1);
        const double upper = hasMaximum ? 1.0 : interval_detail::sine_up(s1 > s2 ? s1 : s2);
        return interval(lower, upper);
    } else {
        // 5, 6. A minimum (maximum) strictly inside the reduced interval
        // gives -1 (1); otherwise the bound comes from s1 = sin(inf(y)) and
        // s2 = sin(sup(y)), computed only when a bound needs them.
        const bool hasMinimum =
            (ly < three_half_pi && uy > three_half_pi) || (ly < seven_half_pi && uy > seven_half_pi);
        const bool hasMaximum = (ly < half_pi && uy > half_pi) || (ly < five_half_pi && uy > five_half_pi);
        if (hasMinimum && hasMaximum)
            return interval(-1.0, 1.0);
        const double s1 = scalar_sin(ly);
        const double s2 = scalar_sin(uy);
        // 7.
        const double lower = hasMinimum ? -1.0 : (s1 >= s2 ? s2 : s1);
        const double upper = hasMaximum ? 1.0 : (s1 > s2 ? s1 : s2);
        return interval(lower, upper);
    }
}

template <class Rounding, class ScalarSine>
interval cos_with(const interval& x, ScalarSine&& scalar_sin)
{
    using interval_sine::half_pi;
    if constexpr (Rounding::outward) {
        // The double half_pi is the nearest to pi/2: pi/2 lies between its
        // two neighbours.
        const interval quarter(std::nextafter(half_pi, 0.0), std::nextafter(half_pi, 4.0));
        return sin_with<Rounding>(add<Rounding>(x, quarter), scalar_sin);
    } else {
        return sin_with<Rounding>(add<Rounding>(x, interval(half_pi)), scalar_sin);
    }
}
