// The interval reduction by a period and the interval sine;
// the other operations are inline in interval.h. Every comparison is an
// ordinary double comparison, so a comparison with a NaN is false.
#include "interval.h"

#include <cmath>
#include <cstdint>

namespace {

// Bounds of the 32-bit signed integer that the number of periods is
// converted to.
constexpr double int32_lowest = -2147483648.0;
constexpr double int32_highest = 2147483647.0;

}  // namespace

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
interval modulo(const interval& x, double p)
{
    const double lower = inf(x);
    if (lower >= 0.0 && lower < p)
        return interval_detail::copy_of(x);
    const double k = std::floor(lower / p);
    double periods = k;
    if (k >= int32_lowest && k <= int32_highest)
        periods = static_cast<double>(static_cast<std::int32_t>(k));
    const double m = periods * p;
    return interval(lower - m, sup(x) - m);
}

interval sin(const interval& x)
{
    return sin_with(x, [](double v) { return std::sin(v); });
}
