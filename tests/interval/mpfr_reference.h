// A reference arithmetic for the tests of outward rounding: MPFR numbers at
// a chosen precision, each operation correctly rounded in the direction
// asked. At 53 bits this is a correctly rounded interval arithmetic on
// doubles; at a few hundred bits it is exact enough to decide every question
// the tests ask of double operands.
#pragma once

#include <mpfr.h>

#include <cmath>

namespace reference {

// One MPFR number, freed with its owner.
class Real {
public:
    explicit Real(mpfr_prec_t precision) { mpfr_init2(v_, precision); }
    Real(mpfr_prec_t precision, double d) : Real(precision) { mpfr_set_d(v_, d, MPFR_RNDN); }
    Real(const Real& o) : Real(mpfr_get_prec(o.v_)) { mpfr_set(v_, o.v_, MPFR_RNDN); }
    Real& operator=(const Real& o)
    {
        mpfr_set_prec(v_, mpfr_get_prec(o.v_));
        mpfr_set(v_, o.v_, MPFR_RNDN);
        return *this;
    }
    ~Real() { mpfr_clear(v_); }

    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }
    mpfr_prec_t Precision() const { return mpfr_get_prec(v_); }
    // The double this number rounds to in direction `rnd` (with the
    // subnormals and the overflow of doubles).
    double ToDouble(mpfr_rnd_t rnd) const { return mpfr_get_d(v_, rnd); }

private:
    mpfr_t v_;
};

inline int Compare(const Real& a, const Real& b) { return mpfr_cmp(a.get(), b.get()); }
inline int Compare(const Real& a, double b) { return mpfr_cmp_d(a.get(), b); }

// The exact sum and product of two doubles (wide enough for any two
// doubles: their bits span at most 2100 places).
inline Real ExactSum(double a, double b)
{
    Real r(2200);
    mpfr_add(r.get(), Real(2200, a).get(), Real(2200, b).get(), MPFR_RNDN);
    return r;
}
inline Real ExactProduct(double a, double b)
{
    Real r(2200);
    mpfr_mul(r.get(), Real(2200, a).get(), Real(2200, b).get(), MPFR_RNDN);
    return r;
}

// An interval of MPFR numbers at one precision.
struct Range {
    Real lo, hi;
    explicit Range(mpfr_prec_t p) : lo(p), hi(p) {}
    Range(mpfr_prec_t p, double l, double h) : lo(p, l), hi(p, h) {}
};

inline Range Add(const Range& a, const Range& b)
{
    Range r(a.lo.Precision());
    mpfr_add(r.lo.get(), a.lo.get(), b.lo.get(), MPFR_RNDD);
    mpfr_add(r.hi.get(), a.hi.get(), b.hi.get(), MPFR_RNDU);
    return r;
}

// A non-negative constant times a range.
inline Range Scale(double c, const Range& a)
{
    Range r(a.lo.Precision());
    mpfr_mul_d(r.lo.get(), a.lo.get(), c, MPFR_RNDD);
    mpfr_mul_d(r.hi.get(), a.hi.get(), c, MPFR_RNDU);
    return r;
}

// The sine's range over [lo, hi], its bounds rounded outward at the range's
// precision. Whether an extremum pi/2 + k pi lies within is decided with pi
// to 400 bits, which no bound of the tests comes near enough to confuse.
inline Range Sine(const Range& x)
{
    const mpfr_prec_t p = x.lo.Precision();
    Range r(p);
    Real pi(400), halfPi(400), t(400), k(400);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_div_ui(halfPi.get(), pi.get(), 2, MPFR_RNDN);
    // The extrema at or after lo: pi/2 + j pi for the least j with
    // pi/2 + j pi >= lo; the next ones follow by pi.
    mpfr_sub(t.get(), x.lo.get(), halfPi.get(), MPFR_RNDN);
    mpfr_div(t.get(), t.get(), pi.get(), MPFR_RNDN);
    mpfr_ceil(k.get(), t.get());
    bool hasMax = false, hasMin = false;
    for (int step = 0; step < 4; ++step) {
        Real e(400);
        mpfr_mul(e.get(), k.get(), pi.get(), MPFR_RNDN);
        mpfr_add(e.get(), e.get(), halfPi.get(), MPFR_RNDN);
        if (mpfr_cmp(e.get(), x.hi.get()) > 0)
            break;
        if (mpfr_cmp(e.get(), x.lo.get()) >= 0) {
            // pi/2 + j pi is a maximum for even j, a minimum for odd j.
            const long j = mpfr_get_si(k.get(), MPFR_RNDN);
            ((j % 2 == 0) ? hasMax : hasMin) = true;
        }
        mpfr_add_ui(k.get(), k.get(), 1, MPFR_RNDN);
    }
    Real a(p), b(p);
    mpfr_sin(a.get(), x.lo.get(), MPFR_RNDD);
    mpfr_sin(b.get(), x.hi.get(), MPFR_RNDD);
    if (hasMin)
        mpfr_set_si(r.lo.get(), -1, MPFR_RNDN);
    else
        mpfr_min(r.lo.get(), a.get(), b.get(), MPFR_RNDD);
    mpfr_sin(a.get(), x.lo.get(), MPFR_RNDU);
    mpfr_sin(b.get(), x.hi.get(), MPFR_RNDU);
    if (hasMax)
        mpfr_set_si(r.hi.get(), 1, MPFR_RNDN);
    else
        mpfr_max(r.hi.get(), a.get(), b.get(), MPFR_RNDU);
    return r;
}

}  // namespace reference
