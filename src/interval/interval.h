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
// Defined inline below: the robot test evaluates these in the paver's
// innermost loop. Every user of this header compiles with floating-point
// contraction off (a public option of the `interval` library), so inlining
// never fuses a product and a sum into one rounding.

// Sum.
inline interval operator+(const interval& a, const interval& b);
// Negation.
inline interval operator-(const interval& a);
// a + (-b), the negation first.
inline interval operator-(const interval& a, const interval& b);
// Product by sign cases.
inline interval operator*(const interval& a, const interval& b);

// `x` shifted by a whole number of periods p so that its lower bound lies in
// [0, p). Outside the nominal precondition (a period that is not a positive
// number, or a number of periods beyond 32 bits) the result is still defined:
// see interval.cpp.
interval modulo(const interval& x, double p);

// Interval sine (the standard sine for a point).
interval sin(const interval& x);

// The interval sine computed with a given scalar sine: `scalar_sin(v)` must
// give exactly std::sin(v) (a cache of it, for instance). sin(x) is
// sin_with(x, std::sin). Defined below.
template <class ScalarSine>
interval sin_with(const interval& x, ScalarSine&& scalar_sin);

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

}  // namespace interval_detail

inline interval operator+(const interval& a, const interval& b)
{
    if (a.empty)
        return interval_detail::copy_of(a);
    if (b.empty)
        return interval_detail::copy_of(b);
    interval r(a.lo + b.lo);
    if (a.proper || b.proper) {
        r.proper = true;
        r.hi = sup(a) + sup(b);
    }
    return interval_detail::copy_of(r);
}

inline interval operator-(const interval& a)
{
    if (a.empty)
        return interval_detail::copy_of(a);
    if (a.proper)
        return interval(-sup(a), -inf(a));
    return interval(-a.lo);
}

inline interval operator-(const interval& a, const interval& b)
{
    const interval negated = -b;
    return a + negated;
}

inline interval operator*(const interval& a, const interval& b)
{
    using interval_detail::sign_class;
    if (a.empty)
        return interval_detail::copy_of(a);
    if (b.empty)
        return interval_detail::copy_of(b);
    if (!a.proper && !b.proper)
        return interval(a.lo * b.lo);

    const double L1 = inf(a), U1 = sup(a), L2 = inf(b), U2 = sup(b);
    const sign_class ca = interval_detail::classify(L1, U1);
    const sign_class cb = interval_detail::classify(L2, U2);

    // The two products of the sign-case table, in the table's order: the
    // two-bound constructor orders them (and, with a NaN, keeps that order).
    if (ca == sign_class::non_negative) {
        if (cb == sign_class::non_negative)
            return interval(L1 * L2, U1 * U2);
        if (cb == sign_class::straddling)
            return interval(U1 * L2, U1 * U2);
        return interval(U1 * L2, L1 * U2);
    }
    if (ca == sign_class::straddling) {
        if (cb == sign_class::non_negative)
            return interval(L1 * U2, U1 * U2);
        if (cb == sign_class::non_positive)
            return interval(U1 * L2, L1 * L2);
        const double l1u2 = L1 * U2, u1l2 = U1 * L2;
        const double l1l2 = L1 * L2, u1u2 = U1 * U2;
        const double lower = l1u2 < u1l2 ? l1u2 : u1l2;  // a tie takes U1*L2
        const double upper = l1l2 > u1u2 ? l1l2 : u1u2;  // a tie takes U1*U2
        return interval(lower, upper);
    }
    if (cb == sign_class::non_negative)
        return interval(L1 * U2, U1 * L2);
    if (cb == sign_class::straddling)
        return interval(L1 * U2, L1 * L2);
    return interval(U1 * U2, L1 * L2);
}

template <class ScalarSine>
interval sin_with(const interval& x, ScalarSine&& scalar_sin)
{
    using namespace interval_sine;
    // 1. A point: the standard sine of its value.
    if (!x.proper)
        return interval(scalar_sin(x.lo));
    // 3. Wider than 2pi (the unreduced operand): [-1, 1]. Tested before the
    // reduction of step 2, which it does not need; the result is the same.
    if (width(x) > two_pi)
        return interval(-1.0, 1.0);
    // 2. Reduce by the period 2pi.
    const interval y = modulo(x, two_pi);
    const double ly = inf(y), uy = sup(y);
    // 5, 6. A minimum (maximum) strictly inside the reduced interval gives
    // -1 (1); otherwise the bound comes from s1 = sin(inf(y)) and
    // s2 = sin(sup(y)), computed only when a bound needs them.
    const bool hasMinimum = (ly < three_half_pi && uy > three_half_pi) || (ly < seven_half_pi && uy > seven_half_pi);
    const bool hasMaximum = (ly < half_pi && uy > half_pi) || (ly < five_half_pi && uy > five_half_pi);
    if (hasMinimum && hasMaximum)
        return interval(-1.0, 1.0);
    const double s1 = scalar_sin(ly);
    const double s2 = scalar_sin(uy);
    const double lower = hasMinimum ? -1.0 : (s1 >= s2 ? s2 : s1);
    const double upper = hasMaximum ? 1.0 : (s1 > s2 ? s1 : s2);
    // 7.
    return interval(lower, upper);
}
