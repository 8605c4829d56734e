// Where the links are and whether they meet an obstacle: the one geometry
// that decides feasibility, written once for two kinds of numbers.
//
// `PointArithmetic` evaluates it for one configuration in ordinary doubles
// (the window's feasibility under the pointer, the working-space drawing);
// `IntervalArithmetic` evaluates it for a box of configurations in interval
// arithmetic with a rounding policy (the robot test). Every comparison gives
// a tribool: for doubles true or false; for intervals true only when it holds
// for every value of the operands, false only when it holds for none. The
// predicates are built from such comparisons with three-valued and, or and
// not, so an interval answer of true or false holds for every configuration
// of the box (a proof, under outward rounding).
//
// A link is the closed segment from a point P to P + d. It meets a convex
// polygon unless an axis separates them; for a segment and a convex polygon
// the axes to try are the polygon's edge normals and the segment's own normal
// (separating axes). Every quantity is a cross product of exact corner
// coordinates with the link's points, so no derived axis is rounded. A link
// meets a disc when an end lies in it, or when the foot of the centre on the
// link's line lies on the link within the radius. This test converges: as a
// box shrinks to a point, its answer is undecided only where a link touches
// an obstacle's boundary.
#pragma once

#include "ArmScene.h"
#include "interval.h"

#include <cmath>
#include <vector>

namespace armscene {

// ---- Three-valued logic over comparisons ------------------------------------

inline tribool tri_or(const tribool& a, const tribool& b)
{
    if (a.code == tribool::code_true || b.code == tribool::code_true)
        return tribool(true);
    if (a.code == tribool::code_false && b.code == tribool::code_false)
        return tribool(false);
    return tribool();
}

inline tribool tri_not(const tribool& a)
{
    if (a.code == tribool::code_true)
        return tribool(false);
    if (a.code == tribool::code_false)
        return tribool(true);
    return tribool();
}

// ---- Numbers ----------------------------------------------------------------

// One configuration, in ordinary double arithmetic.
struct PointArithmetic {
    using Num = double;
    static Num Constant(double c) { return c; }
    static Num Add(Num a, Num b) { return a + b; }
    static Num Sub(Num a, Num b) { return a - b; }
    static Num Mul(Num a, Num b) { return a * b; }
    static Num Sin(Num a) { return std::sin(a); }
    static Num Cos(Num a) { return std::cos(a); }
    static tribool Less(Num a, Num b) { return tribool(a < b); }
    static tribool LessEq(Num a, Num b) { return tribool(a <= b); }
};

// A box of configurations, in interval arithmetic with the rounding of
// `Rounding`; `ScalarSine` gives exactly std::sin (a cache of it, say).
template <class Rounding, class ScalarSine>
struct IntervalArithmetic {
    using Num = interval;
    ScalarSine& scalarSine;

    static Num Constant(double c) { return interval(c); }
    static Num Add(const Num& a, const Num& b) { return add<Rounding>(a, b); }
    static Num Sub(const Num& a, const Num& b) { return sub<Rounding>(a, b); }
    static Num Mul(const Num& a, const Num& b) { return mul<Rounding>(a, b); }
    Num Sin(const Num& a) const { return sin_with<Rounding>(a, scalarSine); }
    Num Cos(const Num& a) const { return cos_with<Rounding>(a, scalarSine); }
    // a < b for all values: true; for none: false.
    static tribool Less(const Num& a, const Num& b)
    {
        if (sup(a) < inf(b))
            return tribool(true);
        if (inf(a) >= sup(b))
            return tribool(false);
        return tribool();
    }
    static tribool LessEq(const Num& a, const Num& b)
    {
        if (sup(a) <= inf(b))
            return tribool(true);
        if (inf(a) > sup(b))
            return tribool(false);
        return tribool();
    }
};

// ---- Links --------------------------------------------------------------------

template <class Num>
struct Vec {
    Num x;
    Num y;
};

// A link: the segment from `from` to from + along.
template <class Num>
struct Segment {
    Vec<Num> from;
    Vec<Num> along;
};

template <class Num>
struct ArmLinks {
    Segment<Num> first;   // shoulder (the origin) to elbow
    Segment<Num> second;  // elbow to tip
};

// The links of the arm at first angle a and second angle b (radians, the
// second measured from the first link).
template <class A>
ArmLinks<typename A::Num> Links(const A& ar, const ArmScene& scene, const typename A::Num& a,
                                const typename A::Num& b)
{
    using Num = typename A::Num;
    const Num l1 = A::Constant(scene.firstLink);
    const Num l2 = A::Constant(scene.secondLink);
    const Num s = A::Add(a, b);
    const Vec<Num> elbow{A::Mul(l1, ar.Cos(a)), A::Mul(l1, ar.Sin(a))};
    const Vec<Num> second{A::Mul(l2, ar.Cos(s)), A::Mul(l2, ar.Sin(s))};
    return {{{A::Constant(0.0), A::Constant(0.0)}, elbow}, {elbow, second}};
}

namespace detail {

// u x v.
template <class A>
typename A::Num Cross(const Vec<typename A::Num>& u, const Vec<typename A::Num>& v)
{
    return A::Sub(A::Mul(u.x, v.y), A::Mul(u.y, v.x));
}

template <class A>
Vec<typename A::Num> Minus(const Vec<typename A::Num>& u, const Vec<typename A::Num>& v)
{
    return {A::Sub(u.x, v.x), A::Sub(u.y, v.y)};
}

template <class A>
Vec<typename A::Num> At(Point p)
{
    return {A::Constant(p.x), A::Constant(p.y)};
}

// Whether the segment and the convex polygon (corners counter-clockwise)
// share no point.
template <class A>
tribool ClearOfPolygon(const Segment<typename A::Num>& link, const std::vector<Point>& corners)
{
    using Num = typename A::Num;
    const Num zero = A::Constant(0.0);
    const Vec<Num> to{A::Add(link.from.x, link.along.x), A::Add(link.from.y, link.along.y)};
    const std::size_t n = corners.size();
    tribool clear(false);
    // The segment's own normal: every corner strictly on one side of its line.
    tribool allLeft(true), allRight(true);
    for (std::size_t k = 0; k < n; ++k) {
        const Num side = Cross<A>(link.along, Minus<A>(At<A>(corners[k]), link.from));
        allLeft = tri_and(allLeft, A::Less(zero, side));
        allRight = tri_and(allRight, A::Less(side, zero));
    }
    clear = tri_or(clear, tri_or(allLeft, allRight));
    // Each edge's normal: the segment strictly outside the edge's half-plane,
    // or strictly beyond the corner farthest inside it.
    for (std::size_t k = 0; k < n && clear != tribool(true); ++k) {
        const Vec<Num> corner = At<A>(corners[k]);
        const Vec<Num> edge = Minus<A>(At<A>(corners[(k + 1) % n]), corner);
        const Num p = Cross<A>(edge, Minus<A>(link.from, corner));
        const Num q = Cross<A>(edge, Minus<A>(to, corner));
        clear = tri_or(clear, tri_and(A::Less(p, zero), A::Less(q, zero)));
        // The polygon's extent along this normal: the corners' distances
        // from the edge's line, the edge's own corners at 0.
        tribool beyond = tri_and(A::Less(zero, p), A::Less(zero, q));
        for (std::size_t j = 0; j < n; ++j) {
            if (j == k || j == (k + 1) % n)
                continue;
            const Num depth = Cross<A>(edge, Minus<A>(At<A>(corners[j]), corner));
            beyond = tri_and(beyond, tri_and(A::Less(depth, p), A::Less(depth, q)));
        }
        clear = tri_or(clear, beyond);
    }
    return clear;
}

// Whether the segment and the closed disc share no point.
template <class A>
tribool ClearOfDisc(const Segment<typename A::Num>& link, Point centre, double radius)
{
    using Num = typename A::Num;
    const Num zero = A::Constant(0.0);
    const Num r2 = A::Mul(A::Constant(radius), A::Constant(radius));
    const Vec<Num> w = Minus<A>(At<A>(centre), link.from);  // centre from the segment's start
    const Vec<Num> v = Minus<A>(w, link.along);               // centre from its end
    const Num ww = A::Add(A::Mul(w.x, w.x), A::Mul(w.y, w.y));
    const Num vv = A::Add(A::Mul(v.x, v.x), A::Mul(v.y, v.y));
    const Num dd = A::Add(A::Mul(link.along.x, link.along.x), A::Mul(link.along.y, link.along.y));
    const Num wd = A::Add(A::Mul(w.x, link.along.x), A::Mul(w.y, link.along.y));
    const Num normal = Cross<A>(link.along, w);  // |d| times the centre's distance from the line
    const tribool startIn = A::LessEq(ww, r2);
    const tribool endIn = A::LessEq(vv, r2);
    const tribool footOnLink = tri_and(A::LessEq(zero, wd), A::LessEq(wd, dd));
    const tribool lineNear = A::LessEq(A::Mul(normal, normal), A::Mul(r2, dd));
    return tri_not(tri_or(tri_or(startIn, endIn), tri_and(footOnLink, lineNear)));
}

}  // namespace detail

// An obstacle as the tests use it: a disc, or a convex polygon with its
// corners counter-clockwise (a rectangle's four).
struct Shape {
    bool disc = false;
    Point centre;
    double radius = 0.0;
    std::vector<Point> corners;
};

inline Shape ShapeOf(const Obstacle& obstacle)
{
    Shape shape;
    shape.disc = obstacle.kind == Obstacle::Kind::Disc;
    shape.centre = obstacle.centre;
    shape.radius = obstacle.radius;
    if (!shape.disc)
        shape.corners = obstacle.Corners();
    return shape;
}

inline std::vector<Shape> ShapesOf(const ArmScene& scene)
{
    std::vector<Shape> shapes;
    shapes.reserve(scene.obstacles.size());
    for (const Obstacle& obstacle : scene.obstacles)
        shapes.push_back(ShapeOf(obstacle));
    return shapes;
}

// Whether the link shares no point with the shape.
template <class A>
tribool LinkClear(const Segment<typename A::Num>& link, const Shape& shape)
{
    if (shape.disc)
        return detail::ClearOfDisc<A>(link, shape.centre, shape.radius);
    return detail::ClearOfPolygon<A>(link, shape.corners);
}

// Whether both links are clear of every shape. Stops at the first shape that
// a link certainly meets.
template <class A>
tribool ArmClear(const ArmLinks<typename A::Num>& links, const std::vector<Shape>& shapes)
{
    tribool clear(true);
    for (const Shape& shape : shapes) {
        clear = tri_and(clear, LinkClear<A>(links.first, shape));
        if (clear == tribool(false))
            return clear;
        clear = tri_and(clear, LinkClear<A>(links.second, shape));
        if (clear == tribool(false))
            return clear;
    }
    return clear;
}

}  // namespace armscene
