// Polygons decided exactly: the orientation of corners against an oracle in
// 128-bit integers, convexity, the order of corners, the hit test, moves
// that round, and the reach of each edge of a polygon of many corners.
#include "ArmScene.h"
#include "Geometry.h"
#include "Orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

using namespace armscene;

namespace {

using Int = __int128;

// x * 2^scale as an integer, when that is exact and small enough that
// products of differences fit in 128 bits (below 2^62).
Int Scaled(double x, int scale)
{
    const double v = std::ldexp(x, scale);
    EXPECT_EQ(v, std::trunc(v)) << x << " is no multiple of 2^-" << scale;
    EXPECT_LT(std::fabs(v), 0x1p62) << x << " is too large at 2^" << scale;
    return static_cast<Int>(v);
}

// The sign of (b - a) x (d - c), in integers.
int OracleCross(Point a, Point b, Point c, Point d, int scale)
{
    const Int ux = Scaled(b.x, scale) - Scaled(a.x, scale), uy = Scaled(b.y, scale) - Scaled(a.y, scale);
    const Int vx = Scaled(d.x, scale) - Scaled(c.x, scale), vy = Scaled(d.y, scale) - Scaled(c.y, scale);
    const Int det = ux * vy - uy * vx;
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

int OracleOrientation(Point a, Point b, Point c, int scale) { return OracleCross(a, b, a, c, scale); }

// The cross product as the old convexity check computed it, in doubles.
double CrossInDoubles(Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

Point Scale(Point p, int by) { return {std::ldexp(p.x, by), std::ldexp(p.y, by)}; }

}  // namespace

// Triples that lie on a line or nearly so, where doubles get the sign wrong,
// and edges nearly parallel: the sign is the integers'.
TEST(Orientation, IsExactForNearlyStraightCorners)
{
    std::mt19937_64 random(2024);
    const auto integer = [&](int bits) {
        return static_cast<double>(std::uniform_int_distribution<std::int64_t>(-(std::int64_t{1} << bits),
                                                                                std::int64_t{1} << bits)(random));
    };
    std::uniform_int_distribution<int> nudge(-2, 2);
    std::uniform_int_distribution<int> binade(0, 60);
    int wrongInDoubles = 0;
    for (int i = 0; i < 200000; ++i) {
        // Integers (of up to 52 bits times 2^-60, or up to 60 bits, rounded
        // to doubles, times 2^-30): a and b anywhere, c on the line through
        // them rounded to the grid and nudged by a unit or two.
        const int s = i % 2 ? 60 : 30;
        const int bits = i % 2 ? 52 : 60;
        const Point a{std::ldexp(integer(bits), -s), std::ldexp(integer(bits), -s)};
        const Point b{std::ldexp(std::ldexp(integer(bits), -binade(random)), -s),
                      std::ldexp(std::ldexp(integer(bits), -binade(random)), -s)};
        const double t = std::ldexp(1.0, -binade(random) / 4);
        Point c{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        c.x = std::ldexp(std::round(std::ldexp(c.x, s)) + nudge(random), -s);
        c.y = std::ldexp(std::round(std::ldexp(c.y, s)) + nudge(random), -s);
        const Point bGrid{std::ldexp(std::round(std::ldexp(b.x, s)), -s), std::ldexp(std::round(std::ldexp(b.y, s)), -s)};
        const int expected = OracleOrientation(a, bGrid, c, s);
        ASSERT_EQ(Orientation(a, bGrid, c), expected) << i;
        // Doubles alone give a sign, and the wrong one.
        const double inDoubles = CrossInDoubles(a, bGrid, c);
        wrongInDoubles += inDoubles != 0.0 && (inDoubles > 0 ? 1 : -1) != expected;
        // The same corner scaled to either end of the exact range.
        ASSERT_EQ(Orientation(Scale(a, 400), Scale(bGrid, 400), Scale(c, 400)), expected) << i;
        ASSERT_EQ(Orientation(Scale(a, -400), Scale(bGrid, -400), Scale(c, -400)), expected) << i;
        // Two edges nearly parallel: b - a against c + (b - a) nudged.
        Point d{c.x + (bGrid.x - a.x), c.y + (bGrid.y - a.y)};
        d = {std::ldexp(std::round(std::ldexp(d.x, s)) + nudge(random), -s), std::ldexp(std::round(std::ldexp(d.y, s)), -s)};
        ASSERT_EQ(CrossSign(a, bGrid, c, d), OracleCross(a, bGrid, c, d, s)) << i;
    }
    // The cases are hard: doubles alone get many of them the wrong way.
    EXPECT_GT(wrongInDoubles, 100);
}

TEST(Orientation, TheExactRangeIsItsConstants)
{
    EXPECT_TRUE(InExactRange(0.0));
    EXPECT_TRUE(InExactRange(-0.0));
    EXPECT_TRUE(InExactRange(kMaxExactCoordinate));
    EXPECT_TRUE(InExactRange(-kMinExactCoordinate));
    EXPECT_FALSE(InExactRange(std::nextafter(kMaxExactCoordinate, kInfinity)));
    EXPECT_FALSE(InExactRange(std::nextafter(kMinExactCoordinate, 0.0)));
    EXPECT_FALSE(InExactRange(kInfinity));
    EXPECT_FALSE(InExactRange(std::nan("")));
    // The range's ends in powers of two, as the exactness argument takes them.
    EXPECT_LT(kMaxExactCoordinate, 0x1p499);
    EXPECT_GT(kMinExactCoordinate, 0x1p-466);
}

namespace {

struct ConvexCase {
    const char* what;
    std::vector<Point> points;
    bool convex;
};

// The corner (1.4, 3.78) turns right by 1.6e-17 in exact arithmetic, on a
// polygon that otherwise turns left; in doubles the turn is 0.
const std::vector<Point> kBentByRounding{{1.2, 3.24}, {1.4, 3.78}, {1.5, 4.05}, {1.2, 4.05}};

}  // namespace

TEST(Convexity, TheBentCornerIsBentInExactArithmetic)
{
    // What the table below takes for granted, shown with the oracle.
    const std::vector<Point>& p = kBentByRounding;
    EXPECT_EQ(OracleOrientation(p[0], p[1], p[2], 58), -1);
    EXPECT_EQ(OracleOrientation(p[1], p[2], p[3], 58), 1);
    EXPECT_EQ(OracleOrientation(p[2], p[3], p[0], 58), 1);
    EXPECT_EQ(OracleOrientation(p[3], p[0], p[1], 58), 1);
    EXPECT_EQ(CrossInDoubles(p[0], p[1], p[2]), 0.0);
}

TEST(Convexity, IsDecidedExactly)
{
    const double big = 1e150, tiny = 1e-140;
    const ConvexCase cases[] = {
        {"a square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"a square, clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"a triangle with a corner on an edge", {{0, 0}, {0.5, 0}, {1, 0}, {0, 1}}, true},
        {"a corner bent inward by rounding", kBentByRounding, false},
        {"the same corner on the far side", {{1.2, 3.24}, {1.2, 4.05}, {1.5, 4.05}, {1.4, 3.78}}, false},
        {"a corner going back along its edge", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, false},
        {"a corner repeated", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, false},
        {"a square twice round", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
        {"a five-pointed star", {{0, 1}, {0.588, -0.809}, {-0.951, 0.309}, {0.951, 0.309}, {-0.588, -0.809}}, false},
        {"a pentagon", {{0, 1}, {-0.951, 0.309}, {-0.588, -0.809}, {0.588, -0.809}, {0.951, 0.309}}, true},
        {"all on one line", {{0, 0}, {1, 1}, {2, 2}}, false},
        {"a reflex corner", {{0, 0}, {2, 0}, {1, 0.2}, {1, 2}}, false},
        {"a bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
        {"a square at the top of the range", {{big / 2, big / 2}, {big, big / 2}, {big, big}, {big / 2, big}}, true},
        {"a square at the bottom of the range",
         {{tiny, tiny}, {2 * tiny, tiny}, {2 * tiny, 2 * tiny}, {tiny, 2 * tiny}},
         true},
        {"a corner beyond the range", {{0, 0}, {2 * big, 0}, {0, 1}}, false},
        {"a corner below the range", {{0, 0}, {1, 1e-200}, {0, 1}}, false},
    };
    for (const ConvexCase& c : cases)
        EXPECT_EQ(IsConvex(c.points), c.convex) << c.what;
}

TEST(Convexity, AThinTriangleIsOrderedCounterClockwiseWhereTheAreaInDoublesSaysOtherwise)
{
    // Clockwise in exact arithmetic; its area in doubles comes out positive.
    const std::vector<Point> clockwise{{100000000.1, 100000000.1}, {100000000.2, 100000001.0}, {100000000.4, 100000000.6}};
    ASSERT_EQ(OracleOrientation(clockwise[0], clockwise[1], clockwise[2], 30), -1);
    ASSERT_GT(SignedArea(clockwise), 0.0);
    Obstacle o;
    o.kind = Obstacle::Kind::Polygon;
    o.points = clockwise;
    ASSERT_TRUE(IsConvex(o.points));
    const std::vector<Point> corners = o.Corners();
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_EQ(OracleOrientation(corners[0], corners[1], corners[2], 30), 1);
}

TEST(Convexity, TheHitTestIsExactBesideAnEdge)
{
    // Points on and beside the long edge from (0.1, 0.3) to (0.7, 2.1) of a
    // triangle: inside exactly when the oracle puts them left of every edge.
    Obstacle o;
    o.kind = Obstacle::Kind::Polygon;
    o.points = {{0.1, 0.3}, {0.7, 2.1}, {0.1, 2.1}};
    const std::vector<Point> c = o.Corners();
    int inside = 0, outside = 0;
    for (int i = 1; i < 600; ++i) {
        const double x = 0.1 + 0.001 * i;
        const double onLine = 3 * x;
        for (int step = -3; step <= 3; ++step) {
            double y = onLine;
            for (int k = 0; k < std::abs(step); ++k)
                y = std::nextafter(y, step < 0 ? -kInfinity : kInfinity);
            const Point p{x, y};
            bool expected = true;
            for (std::size_t k = 0; k < c.size(); ++k)
                expected = expected && OracleOrientation(c[k], c[(k + 1) % c.size()], p, 58) >= 0;
            ASSERT_EQ(o.Contains(p), expected) << x << ", " << y;
            (expected ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 500);
    EXPECT_GT(outside, 500);
}

TEST(PolygonMoves, AMoveThatBendsACornerKeepsThePolygonConvex)
{
    // A corner exactly on the diagonal edge: moved by steps that round, the
    // polygon stays convex in exact arithmetic and keeps only moved corners.
    Obstacle o;
    o.kind = Obstacle::Kind::Polygon;
    o.points = {{0, 0}, {1, 0}, {0.5, 0.5}, {0, 1}};
    ASSERT_TRUE(IsConvex(o.points));
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> step(-0.03, 0.03);
    int bent = 0;
    for (int i = 0; i < 400; ++i) {
        const double dx = step(random), dy = step(random);
        std::vector<Point> moved;
        for (const Point& p : o.points)
            moved.push_back({p.x + dx, p.y + dy});
        bent += !IsConvex(moved);
        ASSERT_TRUE(o.Translate(dx, dy)) << i;
        ASSERT_TRUE(IsConvex(o.points)) << i;
        ASSERT_GE(o.points.size(), 3u);
        for (const Point& p : o.points)
            ASSERT_NE(std::find(moved.begin(), moved.end(), p), moved.end()) << i;
    }
    // The corner did get bent by rounding along the way.
    EXPECT_GT(bent, 0);
}

TEST(PolygonMoves, AMoveToWhatNoSceneFileHoldsIsRefused)
{
    struct Case {
        const char* what;
        Obstacle obstacle;
        double dx, dy;
    };
    const double big = 1e150;
    const Case cases[] = {
        {"a polygon beyond the exact range",
         {Obstacle::Kind::Polygon, "", {}, {}, {}, 0.0, {{0, 0}, {big, 0}, {0, big}}},
         big / 2,
         0},
        {"a polygon corner below the exact range",
         {Obstacle::Kind::Polygon, "", {}, {}, {}, 0.0, {{1e-130, 0}, {1, 0}, {0, 1}}},
         -1e-130 + 1e-145,
         0},
        {"a rectangle rounded to no width",
         {Obstacle::Kind::Rectangle, "", {1, 0}, {1 + 0x1p-52, 1}, {}, 0.0, {}},
         1,
         0},
        {"a disc centre below the smallest normal double",
         {Obstacle::Kind::Disc, "", {}, {}, {3e-308, 0}, 1.0, {}},
         -2.9e-308,
         0},
        {"a rectangle past the largest double",
         {Obstacle::Kind::Rectangle, "", {0, 0}, {1.7e308, 1}, {}, 0.0, {}},
         1e308,
         0},
    };
    for (const Case& c : cases) {
        Obstacle o = c.obstacle;
        EXPECT_FALSE(o.Translate(c.dx, c.dy)) << c.what;
        EXPECT_EQ(o, c.obstacle) << c.what;
    }
    // Ordinary moves go through exactly.
    Obstacle r{Obstacle::Kind::Rectangle, "", {0.5, 0.25}, {1.5, 2.0}, {}, 0.0, {}};
    EXPECT_TRUE(r.Translate(0.25, -0.125));
    EXPECT_EQ(r.min, (Point{0.75, 0.125}));
    EXPECT_EQ(r.max, (Point{1.75, 1.875}));
}

// ---- The reach of many corners ------------------------------------------------

namespace {

// A convex polygon with integer corners, counter-clockwise: edge vectors of
// random integers sorted by angle and added up.
std::vector<Point> IntegerPolygon(std::size_t n, std::int64_t size, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int64_t> d(-size, size);
    std::vector<std::pair<std::int64_t, std::int64_t>> edges;
    std::int64_t sx = 0, sy = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        std::int64_t x = d(random), y = d(random);
        if (x == 0 && y == 0)
            x = 1;
        edges.push_back({x, y});
        sx += x, sy += y;
    }
    edges.push_back({-sx, -sy});
    std::sort(edges.begin(), edges.end(), [](auto a, auto b) {
        return std::atan2(static_cast<double>(a.second), static_cast<double>(a.first)) <
               std::atan2(static_cast<double>(b.second), static_cast<double>(b.first));
    });
    std::vector<Point> points;
    std::int64_t x = 0, y = 0;
    for (const auto& [ex, ey] : edges) {
        points.push_back({static_cast<double>(x), static_cast<double>(y)});
        x += ex, y += ey;
    }
    return points;
}

// Each edge's largest depth over all corners, in integers.
std::vector<Int> ExactReach(const std::vector<Point>& c)
{
    const std::size_t n = c.size();
    std::vector<Int> reach;
    for (std::size_t k = 0; k < n; ++k) {
        Int best = 0;
        const Int ex = static_cast<Int>(c[(k + 1) % n].x) - static_cast<Int>(c[k].x);
        const Int ey = static_cast<Int>(c[(k + 1) % n].y) - static_cast<Int>(c[k].y);
        for (std::size_t j = 0; j < n; ++j) {
            const Int depth = ex * (static_cast<Int>(c[j].y) - static_cast<Int>(c[k].y)) -
                              ey * (static_cast<Int>(c[j].x) - static_cast<Int>(c[k].x));
            best = std::max(best, depth);
        }
        reach.push_back(best);
    }
    return reach;
}

struct NoSine {
    double operator()(double v) const { return std::sin(v); }
};

using Outward = IntervalArithmetic<round_outward, NoSine>;
using Nearest = IntervalArithmetic<round_to_nearest, NoSine>;

Obstacle PolygonObstacle(std::vector<Point> points)
{
    Obstacle o;
    o.kind = Obstacle::Kind::Polygon;
    o.points = std::move(points);
    return o;
}

// d >= n for a double d and an integer n, exactly.
bool AtLeast(double d, Int n) { return static_cast<Int>(std::floor(d)) >= n; }
bool AtMost(double d, Int n) { return static_cast<Int>(std::ceil(d)) <= n; }

}  // namespace

TEST(PolygonReach, EveryEdgeReachesItsFarthestCorner)
{
    // Small integers: doubles compute every depth exactly, so the reach is
    // the integers' to the bit, at either side of the all-pairs count and
    // with corners in a straight run (a square's sides of many corners).
    std::vector<std::vector<Point>> polygons;
    for (std::size_t n : {5u, 64u, 65u, 200u, 3001u})
        polygons.push_back(IntegerPolygon(n, 1000, n));
    std::vector<Point> square;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 50; ++i) {
            const double t = i * 2.0;
            const Point p[] = {{t, 0}, {100, t}, {100 - t, 100}, {0, 100 - t}};
            square.push_back(p[side]);
        }
    polygons.push_back(square);
    for (const std::vector<Point>& points : polygons) {
        SCOPED_TRACE(points.size());
        ASSERT_TRUE(IsConvex(points));
        const std::vector<Int> exact = ExactReach(points);
        const Shape<double> shape = ShapeOf<PointArithmetic>(PolygonObstacle(points));
        ASSERT_EQ(shape.reach.size(), points.size());
        for (std::size_t k = 0; k < points.size(); ++k)
            ASSERT_EQ(static_cast<Int>(shape.reach[k]), exact[k]) << "edge " << k;
    }
}

TEST(PolygonReach, OutwardRoundingEnclosesTheFarthestDepth)
{
    // Corners of 41 bits: the depths round, and outward rounding must still
    // hold the exact largest depth of every edge, clockwise given or not.
    for (std::size_t n : {40u, 100u, 2000u}) {
        SCOPED_TRACE(n);
        std::vector<Point> points = IntegerPolygon(n, std::int64_t{1} << 40, 7 * n);
        ASSERT_TRUE(IsConvex(points));
        const std::vector<Int> exact = ExactReach(points);
        std::vector<Point> clockwise(points.rbegin(), points.rend());
        // The clockwise copy's corners come back counter-clockwise, from the
        // last one: its edge k is the counter-clockwise edge from corner k.
        for (const std::vector<Point>* given : {&points, &clockwise}) {
            const Shape<interval> shape = ShapeOf<Outward>(PolygonObstacle(*given));
            const std::vector<Point> corners = PolygonObstacle(*given).Corners();
            const std::vector<Int> expected = ExactReach(corners);
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_TRUE(AtLeast(sup(shape.reach[k]), expected[k])) << "edge " << k;
                ASSERT_TRUE(AtMost(inf(shape.reach[k]), expected[k])) << "edge " << k;
            }
        }
        (void)exact;
    }
}

TEST(PolygonReach, SmallPolygonsKeepTheirReachToTheBit)
{
    // Up to the all-pairs count the reach is the largest of every corner's
    // depth as rounded, as it has always been computed: the images of scenes
    // with such polygons do not change. Besides corners on a circle, a
    // polygon whose far side runs parallel to its first edge through many
    // corners, at depths equal in exact arithmetic and rounded apart.
    std::vector<std::vector<Point>> polygons;
    for (const std::size_t n : {std::size_t{3}, std::size_t{17}, kAllPairsCorners}) {
        std::vector<Point> points;
        for (std::size_t k = 0; k < n; ++k) {
            const double t = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
            points.push_back({0.7 + 1.3 * std::cos(t), 0.3 + 1.3 * std::sin(t)});
        }
        polygons.push_back(points);
    }
    std::vector<Point> flat{{0.1, 0.1}, {0.7, 0.7}};
    for (int m = 40; m >= 0; --m)
        flat.push_back({m / 64.0, m / 64.0 + 0.5});
    polygons.push_back(flat);
    for (const std::vector<Point>& points : polygons) {
        const std::size_t n = points.size();
        SCOPED_TRACE(n);
        ASSERT_TRUE(IsConvex(points));
        ASSERT_LE(n, kAllPairsCorners);
        const Shape<interval> shape = ShapeOf<Nearest>(PolygonObstacle(points));
        for (std::size_t k = 0; k < n; ++k) {
            const Point a = points[k], b = points[(k + 1) % n];
            double best = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                if (j == k || j == (k + 1) % n)
                    continue;
                const double depth = (b.x - a.x) * (points[j].y - a.y) - (b.y - a.y) * (points[j].x - a.x);
                best = std::max(best, depth);
            }
            ASSERT_EQ(inf(shape.reach[k]), best) << "edge " << k;
            ASSERT_EQ(sup(shape.reach[k]), best) << "edge " << k;
        }
    }
}
