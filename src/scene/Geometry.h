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
#include "Orientation.h"
#include "interval.h"

#include <algorithm>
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
    static Num Max(Num a, Num b) { return a < b ? b : a; }
    static double Lower(Num a) { return a; }
    static double Upper(Num a) { return a; }
    static tribool Less(Num a, Num b) { return tribool(a < b); }
    static tribool LessEq(Num a, Num b) { return tribool(a <= b); }
};

// A box of configurations, in interval arithmetic with the rounding of
// `Rounding`; `ScalarSine` gives exactly std::sin (a cache of it, say).
template <class Rounding, class ScalarSine>
struct IntervalArithmetic {
    using Num = interval;
    using Round = Rounding;
    ScalarSine& scalarSine;

    static Num Constant(double c) { return interval(c); }
    static Num Add(const Num& a, const Num& b) { return add<Rounding>(a, b); }
    static Num Sub(const Num& a, const Num& b) { return sub<Rounding>(a, b); }
    static Num Mul(const Num& a, const Num& b) { return mul<Rounding>(a, b); }
    Num Sin(const Num& a) const { return sin_with<Rounding>(a, scalarSine); }
    Num Cos(const Num& a) const { return cos_with<Rounding>(a, scalarSine); }
    static double Lower(const Num& a) { return inf(a); }
    static double Upper(const Num& a) { return sup(a); }
    // Holds the larger of any value of a and any of b.
    static Num Max(const Num& a, const Num& b)
    {
        return interval(inf(a) < inf(b) ? inf(b) : inf(a), sup(a) < sup(b) ? sup(b) : sup(a));
    }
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

// The links of an arm of link lengths `firstLink` and `secondLink` at first
// angle a and second angle b (radians, the second measured from the first
// link).
template <class A>
ArmLinks<typename A::Num> Links(const A& ar, double firstLink, double secondLink, const typename A::Num& a,
                                const typename A::Num& b)
{
    using Num = typename A::Num;
    const Num l1 = A::Constant(firstLink);
    const Num l2 = A::Constant(secondLink);
    const Num s = A::Add(a, b);
    const Vec<Num> elbow{A::Mul(l1, ar.Cos(a)), A::Mul(l1, ar.Sin(a))};
    const Vec<Num> second{A::Mul(l2, ar.Cos(s)), A::Mul(l2, ar.Sin(s))};
    return {{{A::Constant(0.0), A::Constant(0.0)}, elbow}, {elbow, second}};
}

// The links of the scene's arm.
template <class A>
ArmLinks<typename A::Num> Links(const A& ar, const ArmScene& scene, const typename A::Num& a, const typename A::Num& b)
{
    return Links(ar, scene.firstLink, scene.secondLink, a, b);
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

}  // namespace detail

// An obstacle prepared for one kind of numbers: what does not depend on the
// configuration computed once. A disc, or a convex polygon with its corners
// counter-clockwise (a rectangle's four), its edges, and how far each edge's
// inward normal reaches into it (the corners' cross products with the edge).
// Also the obstacle's bounding box, widened one double outward, for a quick
// proof that a link far from it is clear.
template <class Num>
struct Shape {
    bool disc = false;
    Vec<Num> centre;
    Num radius2;
    std::vector<Vec<Num>> corners;
    std::vector<Vec<Num>> edges;
    std::vector<Num> reach;
    double left, bottom, right, top;
};

// Up to this many corners each edge's reach is the largest depth of all its
// corners; above it the farthest corner is found by walking round the
// polygon, which costs a number of steps proportional to the corners rather
// than their square.
constexpr std::size_t kAllPairsCorners = 64;

namespace detail {

// The depth of corner j inside edge k's half-plane, scaled by the edge's
// length.
template <class A>
typename A::Num Depth(const Shape<typename A::Num>& shape, std::size_t k, std::size_t j)
{
    return Cross<A>(shape.edges[k], Minus<A>(shape.corners[j], shape.corners[k]));
}

// Each edge's edge vector and reach from every other corner.
template <class A>
void AllPairsReach(Shape<typename A::Num>& shape)
{
    using Num = typename A::Num;
    const std::size_t n = shape.corners.size();
    for (std::size_t k = 0; k < n; ++k)
        shape.edges.push_back(Minus<A>(shape.corners[(k + 1) % n], shape.corners[k]));
    for (std::size_t k = 0; k < n; ++k) {
        // The edge's own corners lie at 0; the polygon reaches as far as
        // its farthest corner. Kept as the comparisons need it: a link
        // beyond `reach` is beyond every corner.
        Num reach = A::Constant(0.0);
        for (std::size_t j = 0; j < n; ++j) {
            if (j == k || j == (k + 1) % n)
                continue;
            reach = A::Max(reach, Depth<A>(shape, k, j));
        }
        shape.reach.push_back(reach);
    }
}

// The same reach found with rotating calipers over the exact corners
// `points` (counter-clockwise, convex): along the polygon from edge k the
// depth rises while the edges turn less than a half turn from edge k, which
// the exact sign of their cross product tells, and then falls; the corner
// where it stops rising is the farthest, and as k goes round that corner
// only moves on. The reach is the largest of the depths computed at that
// corner and its neighbours, so it holds the farthest corner's depth in the
// arithmetic's rounding (an upper bound of the exact largest depth under
// outward rounding).
template <class A>
void CaliperReach(Shape<typename A::Num>& shape, const std::vector<Point>& points)
{
    using Num = typename A::Num;
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k)
        shape.edges.push_back(Minus<A>(shape.corners[(k + 1) % n], shape.corners[k]));
    // Whether the edge from corner j turns less than a half turn from edge
    // k (the depth rises or stays along it at the start).
    const auto rising = [&](std::size_t k, std::size_t j) {
        const Point& a = points[k];
        const Point& b = points[(k + 1) % n];
        const Point& c = points[j % n];
        const Point& d = points[(j + 1) % n];
        const int turn = CrossSign(a, b, c, d);
        if (turn != 0)
            return turn > 0;
        // Parallel: the same way as edge k, not back.
        return (b.x > a.x) == (d.x > c.x) && (b.x < a.x) == (d.x < c.x) && (b.y > a.y) == (d.y > c.y) &&
               (b.y < a.y) == (d.y < c.y);
    };
    std::size_t j = 1;  // the farthest corner of edge k, counted from corner 0 on
    for (std::size_t k = 0; k < n; ++k) {
        if (j < k + 1)
            j = k + 1;
        // At most once round from the edge's end: a polygon that goes round
        // once stops well before.
        while (j < k + n && rising(k, j))
            ++j;
        Num reach = A::Constant(0.0);
        for (const std::size_t i : {j + n - 1, j, j + 1}) {
            const std::size_t c = i % n;
            if (c != k && c != (k + 1) % n)
                reach = A::Max(reach, Depth<A>(shape, k, c));
        }
        shape.reach.push_back(reach);
    }
}

}  // namespace detail

template <class A>
Shape<typename A::Num> ShapeOf(const Obstacle& obstacle)
{
    using Num = typename A::Num;
    Shape<Num> shape;
    shape.disc = obstacle.kind == Obstacle::Kind::Disc;
    double lx, ly, hx, hy;
    if (shape.disc) {
        shape.centre = detail::At<A>(obstacle.centre);
        shape.radius2 = A::Mul(A::Constant(obstacle.radius), A::Constant(obstacle.radius));
        lx = obstacle.centre.x - obstacle.radius;
        ly = obstacle.centre.y - obstacle.radius;
        hx = obstacle.centre.x + obstacle.radius;
        hy = obstacle.centre.y + obstacle.radius;
    } else {
        const std::vector<Point> corners = obstacle.Corners();
        lx = hx = corners[0].x;
        ly = hy = corners[0].y;
        shape.corners.reserve(corners.size());
        for (const Point& c : corners) {
            shape.corners.push_back(detail::At<A>(c));
            lx = std::min(lx, c.x), hx = std::max(hx, c.x);
            ly = std::min(ly, c.y), hy = std::max(hy, c.y);
        }
        // The walk needs the exact orientation, which a polygon outside the
        // exact range (none from a scene file) does not have.
        const bool exact = std::all_of(corners.begin(), corners.end(), [](Point c) { return InExactRange(c); });
        if (corners.size() <= kAllPairsCorners || !exact)
            detail::AllPairsReach<A>(shape);
        else
            detail::CaliperReach<A>(shape, corners);
    }
    shape.left = std::nextafter(lx, -kInfinity);
    shape.bottom = std::nextafter(ly, -kInfinity);
    shape.right = std::nextafter(hx, kInfinity);
    shape.top = std::nextafter(hy, kInfinity);
    return shape;
}

template <class A>
std::vector<Shape<typename A::Num>> ShapesOf(const ArmScene& scene)
{
    std::vector<Shape<typename A::Num>> shapes;
    shapes.reserve(scene.obstacles.size());
    for (const Obstacle& obstacle : scene.obstacles)
        shapes.push_back(ShapeOf<A>(obstacle));
    return shapes;
}

namespace detail {

// Whether the segment and the convex polygon share no point.
template <class A>
tribool ClearOfPolygon(const Segment<typename A::Num>& link, const Vec<typename A::Num>& to,
                       const Shape<typename A::Num>& shape)
{
    using Num = typename A::Num;
    const Num zero = A::Constant(0.0);
    const std::size_t n = shape.corners.size();
    // Each edge's normal: the segment strictly outside the edge's half-plane,
    // or strictly beyond the corner farthest inside it.
    tribool clear(false);
    for (std::size_t k = 0; k < n && clear != tribool(true); ++k) {
        const Vec<Num>& corner = shape.corners[k];
        const Vec<Num>& edge = shape.edges[k];
        const Num p = Cross<A>(edge, Minus<A>(link.from, corner));
        const Num q = Cross<A>(edge, Minus<A>(to, corner));
        clear = tri_or(clear, tri_and(A::Less(p, zero), A::Less(q, zero)));
        clear = tri_or(clear, tri_and(A::Less(shape.reach[k], p), A::Less(shape.reach[k], q)));
    }
    if (clear == tribool(true))
        return clear;
    // The segment's own normal: every corner strictly on one side of its line.
    tribool allLeft(true), allRight(true);
    for (std::size_t k = 0; k < n; ++k) {
        const Num side = Cross<A>(link.along, Minus<A>(shape.corners[k], link.from));
        allLeft = tri_and(allLeft, A::Less(zero, side));
        allRight = tri_and(allRight, A::Less(side, zero));
    }
    return tri_or(clear, tri_or(allLeft, allRight));
}

// Whether the segment and the closed disc share no point.
template <class A>
tribool ClearOfDisc(const Segment<typename A::Num>& link, const Vec<typename A::Num>& to,
                    const Shape<typename A::Num>& shape)
{
    using Num = typename A::Num;
    const Num zero = A::Constant(0.0);
    const Num& r2 = shape.radius2;
    const Vec<Num> w = Minus<A>(shape.centre, link.from);  // centre from the segment's start
    const Vec<Num> v = Minus<A>(shape.centre, to);         // centre from its end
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

// A link with its far end and the box that holds every point it may take.
template <class A>
struct PlacedLink {
    Segment<typename A::Num> link;
    Vec<typename A::Num> to;
    double left, bottom, right, top;

    explicit PlacedLink(const Segment<typename A::Num>& s)
        : link(s),
          to{A::Add(s.from.x, s.along.x), A::Add(s.from.y, s.along.y)},
          left(std::min(A::Lower(s.from.x), A::Lower(to.x))),
          bottom(std::min(A::Lower(s.from.y), A::Lower(to.y))),
          right(std::max(A::Upper(s.from.x), A::Upper(to.x))),
          top(std::max(A::Upper(s.from.y), A::Upper(to.y)))
    {}
};

// Whether the link shares no point with the shape. A link whose box lies
// beside the shape's is clear at once.
template <class A>
tribool LinkClear(const PlacedLink<A>& placed, const Shape<typename A::Num>& shape)
{
    if (placed.right < shape.left || shape.right < placed.left || placed.top < shape.bottom ||
        shape.top < placed.bottom)
        return tribool(true);
    if (shape.disc)
        return detail::ClearOfDisc<A>(placed.link, placed.to, shape);
    return detail::ClearOfPolygon<A>(placed.link, placed.to, shape);
}

// Whether both links are clear of every shape. Stops at the first shape that
// a link certainly meets.
template <class A>
tribool ArmClear(const ArmLinks<typename A::Num>& links, const std::vector<Shape<typename A::Num>>& shapes)
{
    const PlacedLink<A> first(links.first), second(links.second);
    tribool clear(true);
    for (const Shape<typename A::Num>& shape : shapes) {
        clear = tri_and(clear, LinkClear<A>(first, shape));
        if (clear == tribool(false))
            return clear;
        clear = tri_and(clear, LinkClear<A>(second, shape));
        if (clear == tribool(false))
            return clear;
    }
    return clear;
}

}  // namespace armscene
