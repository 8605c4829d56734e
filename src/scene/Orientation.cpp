// The exact sign of a cross product of differences (see Orientation.h).
#include "Orientation.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace armscene {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon() / 2;  // 2^-53, the unit roundoff
// The relative error bound of the cross product computed in doubles, from
// two rounded differences and a rounded product on each side and the final
// subtraction: (3 + 16 eps) eps of |left| + |right|.
constexpr double kFilterBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
// Below this sum of magnitudes a product might have lost bits below the
// smallest normal double, which the relative bound does not cover; within
// the exact range no product can (each below 2^-1022 is a whole multiple
// of 2^-1036), so this guards only inputs outside it: the expansion decides.
constexpr double kFilterFloor = 0x1p-900;

struct Two {
    double hi;  // the rounded value
    double lo;  // its exact error: hi + lo is the exact result
};

// a + b exactly (Knuth).
Two TwoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double err = (a - (s - bb)) + (b - bb);
    return {s, err};
}

// a * b exactly, when the error is a double (see the header's range).
Two TwoProduct(double a, double b)
{
    const double p = a * b;
    return {p, std::fma(a, b, -p)};
}

// A non-overlapping expansion of up to 16 parts, smallest first, zeros
// dropped: their sum is exact and the last part carries its sign.
class Expansion {
public:
    // Adds b exactly (Shewchuk's grow-expansion with zero elimination).
    void Add(double b)
    {
        std::size_t kept = 0;
        double q = b;
        for (std::size_t i = 0; i < size_; ++i) {
            const Two s = TwoSum(q, part_[i]);
            q = s.hi;
            if (s.lo != 0.0)
                part_[kept++] = s.lo;
        }
        if (q != 0.0)
            part_[kept++] = q;
        size_ = kept;
    }

    int Sign() const
    {
        if (size_ == 0)
            return 0;
        return part_[size_ - 1] > 0.0 ? 1 : -1;
    }

private:
    // Sixteen terms of a sum leave at most sixteen non-zero parts.
    double part_[17] = {};
    std::size_t size_ = 0;
};

int SignOf(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

}  // namespace

bool InExactRange(double v)
{
    const double m = std::fabs(v);
    return v == 0.0 || (m >= kMinExactCoordinate && m <= kMaxExactCoordinate);
}

bool InExactRange(Point p) { return InExactRange(p.x) && InExactRange(p.y); }

int CrossSign(Point a, Point b, Point c, Point d)
{
    // The floating filter.
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double vx = d.x - c.x, vy = d.y - c.y;
    const double left = ux * vy;
    const double right = uy * vx;
    const double det = left - right;
    const double sum = std::fabs(left) + std::fabs(right);
    const double bound = kFilterBound * sum;
    if (sum >= kFilterFloor && (det > bound || -det > bound))
        return SignOf(det);

    // Exactly: (ux + ux') (vy + vy') - (uy + uy') (vx + vx').
    const Two ex = TwoSum(b.x, -a.x), ey = TwoSum(b.y, -a.y);
    const Two fx = TwoSum(d.x, -c.x), fy = TwoSum(d.y, -c.y);
    Expansion e;
    for (const double p : {ex.hi, ex.lo})
        for (const double q : {fy.hi, fy.lo}) {
            const Two t = TwoProduct(p, q);
            e.Add(t.lo);
            e.Add(t.hi);
        }
    for (const double p : {ey.hi, ey.lo})
        for (const double q : {fx.hi, fx.lo}) {
            const Two t = TwoProduct(p, q);
            e.Add(-t.lo);
            e.Add(-t.hi);
        }
    return e.Sign();
}

}  // namespace armscene
