// Degrees to radians with a guaranteed enclosure of the real result.
#include "Arm.h"

#include <cmath>
#include <limits>

namespace {

// pi / 180 as the sum of two doubles: the nearest double and the nearest
// double to the remainder. Their sum is within 1.4e-35 of pi / 180.
constexpr double kRadianHigh = 0x1.1df46a2529d39p-6;  // 0.017453292519943295
constexpr double kRadianLow = 0x1.5c1d8becdd291p-62;  // 2.9486522708701687e-19

// Below this magnitude a product with kRadianHigh may lose bits to
// underflow, and the exact error term is no longer exact.
constexpr double kExactRange = 0x1p-900;
// A generous bound on the error of the two-double product relative to the
// result: the constant's own error (about 2^-110) and the roundings of the
// low-order terms (about 2^-104).
constexpr double kRelativeError = 0x1p-100;

}  // namespace

RadianBounds RadiansEnclosed(double degrees)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (degrees == 0.0 || std::isinf(degrees) || std::isnan(degrees))
        return {degrees, degrees};
    if (std::fabs(degrees) < kExactRange) {
        // Tiny angles: the nearest product, widened by two doubles a side,
        // which covers every rounding of a result this small.
        const double r = degrees * kRadianHigh;
        return {std::nextafter(std::nextafter(r, -kInf), -kInf), std::nextafter(std::nextafter(r, kInf), kInf)};
    }
    // degrees * (high + low) as s + r2 with |r2| at most half a unit of s:
    // p + e is degrees * high exactly, c gathers the small terms, and the
    // fast two-sum splits p + c into its rounded sum and the exact rest.
    const double p = degrees * kRadianHigh;
    const double e = std::fma(degrees, kRadianHigh, -p);
    const double c = e + degrees * kRadianLow;
    const double s = p + c;
    const double r2 = c - (s - p);
    const double slack = std::fabs(s) * kRelativeError;
    if (r2 > slack)
        return {s, std::nextafter(s, kInf)};
    if (r2 < -slack)
        return {std::nextafter(s, -kInf), s};
    // Too close to s to tell the side: one double either way.
    return {std::nextafter(s, -kInf), std::nextafter(s, kInf)};
}
