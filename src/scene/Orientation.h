// The sign of a cross product of two differences of points, decided
// exactly: whether three corners turn left, right or go straight on, and
// whether one edge turns left or right of another. Convexity, the order of a
// polygon's corners and the hit test of a polygon rest on it, so that a
// polygon the geometry takes as convex is convex in exact arithmetic.
//
// The sign is first read from the product computed in doubles when it is
// larger than that computation's error bound; otherwise it is computed
// exactly with expansion arithmetic: each difference as the exact sum of two
// doubles (two_sum), each product of those parts as the exact sum of two
// doubles (two_product, with a fused multiply-add), and the sixteen parts
// added into a non-overlapping expansion whose largest part has the sign of
// the whole.
//
// Exact range. The expansion is exact when every coordinate is 0 or has a
// magnitude between kMinExactCoordinate and kMaxExactCoordinate:
//  - each such coordinate is a multiple of u = 2^-518 (1e-140 > 2^-466, and a
//    double of that magnitude has 52 bits below its leading one) and lies
//    below 2^499 (1e150 < 2^499);
//  - a difference of two of them is below 2^500; two_sum gives it exactly as
//    a rounded part and an error part, both multiples of u;
//  - a product of two such parts is a multiple of u^2 = 2^-1036 below 2^1000;
//    its rounding error is a multiple of u^2 and of the product of the
//    factors' last bits, at most 2^53 times the latter, so it is a double
//    and the fused multiply-add yields it exactly (no underflow, no overflow);
//  - sixteen such terms add up to less than 2^1005, so every two_sum of the
//    expansion is exact.
// Outside that range a product may overflow or lose its error part below
// the smallest double; scene files refuse polygons there.
#pragma once

#include "ArmScene.h"

namespace armscene {

// Coordinates of polygons lie in [-kMaxExactCoordinate, kMaxExactCoordinate]
// and are 0 or at least kMinExactCoordinate in magnitude.
constexpr double kMaxExactCoordinate = 1e150;
constexpr double kMinExactCoordinate = 1e-140;

// Whether v (and each coordinate of p) lies in the exact range.
bool InExactRange(double v);
bool InExactRange(Point p);

// The sign (1, 0 or -1) of (b - a) x (d - c), exact for coordinates in the
// exact range.
int CrossSign(Point a, Point b, Point c, Point d);

// The sign of (b - a) x (c - a): 1 when a, b, c turn counter-clockwise, -1
// clockwise, 0 when they lie on one line.
inline int Orientation(Point a, Point b, Point c) { return CrossSign(a, b, a, c); }

}  // namespace armscene
