// The interval sine of the standard sine; the other operations are inline
// in interval.h. Every comparison is an ordinary double comparison, so a
// comparison with a NaN is false.
#include "interval.h"

#include <cmath>

interval sin(const interval& x)
{
    return sin_with(x, [](double v) { return std::sin(v); });
}
