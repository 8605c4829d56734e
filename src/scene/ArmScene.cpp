// Obstacles' corners, moves and hit tests, and the convexity check, all
// decided with the exact orientation of Orientation.h.
#include "ArmScene.h"

#include "Orientation.h"

#include <algorithm>
#include <cmath>

namespace armscene {

namespace {

int Compare(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Whether going from a to b and on from b to c goes straight on, given that
// the three lie on one line and a != b, b != c: the two edges point the
// same way exactly when their components have the same signs.
bool SameWay(Point a, Point b, Point c)
{
    return Compare(b.x, a.x) == Compare(c.x, b.x) && Compare(b.y, a.y) == Compare(c.y, b.y);
}

// How many times the sign of one component of the edges changes round the
// polygon, edges along which it does not change skipped.
template <class Component>
int SignChanges(const std::vector<Point>& points, Component component)
{
    const std::size_t n = points.size();
    int first = 0, last = 0, changes = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const int s = Compare(component(points[(k + 1) % n]), component(points[k]));
        if (s == 0)
            continue;
        if (first == 0)
            first = s;
        else if (s != last)
            ++changes;
        last = s;
    }
    if (first != 0 && last != first)
        ++changes;
    return changes;
}

// The turning direction of a convex polygon: the sign of its first corner
// that turns (0 when none does).
int Turning(const std::vector<Point>& points)
{
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k)
        if (const int t = Orientation(points[k], points[(k + 1) % n], points[(k + 2) % n]))
            return t;
    return 0;
}

bool AllInExactRange(const std::vector<Point>& points)
{
    for (const Point& p : points)
        if (!InExactRange(p))
            return false;
    return true;
}

// The convex hull of the points, counter-clockwise, without corners on its
// edges (Andrew's monotone chain, with the exact orientation).
std::vector<Point> ConvexHull(std::vector<Point> points)
{
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && Orientation(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    const std::size_t lower = k + 1;
    for (std::size_t i = points.size() - 1; i-- > 0;) {
        while (k >= lower && Orientation(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

}  // namespace

double SignedArea(const std::vector<Point>& points)
{
    double twice = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const Point& a = points[k];
        const Point& b = points[(k + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

bool IsConvex(const std::vector<Point>& points)
{
    return FindConvexityFault(points).kind == ConvexityFault::Kind::None;
}

ConvexityFault FindConvexityFault(const std::vector<Point>& points)
{
    using Kind = ConvexityFault::Kind;
    const std::size_t n = points.size();
    if (n < 3 || !AllInExactRange(points))
        return {Kind::Unusable, 0};
    // Every corner turns the one way or goes straight on, never back, and at
    // least one turns. With all turns of one sign, each less than a half
    // turn, the edges' directions go round monotonically, a whole number of
    // times; they go round once exactly when each component of the edges
    // changes sign twice. That holds exactly when the polygon is convex and
    // goes round once.
    int turning = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Point& a = points[k];
        const Point& b = points[(k + 1) % n];
        const Point& c = points[(k + 2) % n];
        if (a == b)
            return {Kind::Repeated, (k + 1) % n};
        const int turn = Orientation(a, b, c);
        if (turn == 0) {
            if (b != c && !SameWay(a, b, c))
                return {Kind::GoesBack, (k + 1) % n};
        } else if (turning == 0) {
            turning = turn;
        } else if (turn != turning) {
            // The corner to blame turns against the way the polygon goes
            // round as a whole (its area's sign), which need not be the way
            // of the first turn.
            const double area = SignedArea(points);
            const int way = area > 0 ? 1 : area < 0 ? -1 : turning;
            for (std::size_t j = 0; j < n; ++j) {
                const int t = Orientation(points[j], points[(j + 1) % n], points[(j + 2) % n]);
                if (t != 0 && t != way)
                    return {Kind::TurnsOtherWay, (j + 1) % n};
            }
            return {Kind::TurnsOtherWay, (k + 1) % n};
        }
    }
    if (turning == 0)
        return {Kind::OnOneLine, 0};
    if (SignChanges(points, [](Point p) { return p.x; }) != 2 || SignChanges(points, [](Point p) { return p.y; }) != 2)
        return {Kind::GoesRoundMore, 0};
    return {};
}

std::vector<Point> Obstacle::Corners() const
{
    switch (kind) {
    case Kind::Rectangle:
        return {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    case Kind::Polygon: {
        std::vector<Point> corners = points;
        // Outside the exact range (no scene file has such a polygon) the
        // area in doubles tells the way round.
        const bool clockwise = AllInExactRange(corners) ? Turning(corners) < 0 : SignedArea(corners) < 0.0;
        if (clockwise)
            std::reverse(corners.begin(), corners.end());
        return corners;
    }
    case Kind::Disc:
        break;
    }
    return {};
}

namespace {

// Whether v is 0 or a double of full precision: what a scene file takes.
bool Normal(double v) { return v == 0.0 || std::isnormal(v); }

bool Normal(Point p) { return Normal(p.x) && Normal(p.y); }

Point Moved(Point p, double dx, double dy) { return {p.x + dx, p.y + dy}; }

}  // namespace

bool Obstacle::Translate(double dx, double dy)
{
    switch (kind) {
    case Kind::Rectangle: {
        const Point lo = Moved(min, dx, dy), hi = Moved(max, dx, dy);
        if (!Normal(lo) || !Normal(hi) || !(lo.x < hi.x && lo.y < hi.y))
            return false;
        min = lo;
        max = hi;
        return true;
    }
    case Kind::Disc: {
        const Point c = Moved(centre, dx, dy);
        if (!Normal(c))
            return false;
        centre = c;
        return true;
    }
    case Kind::Polygon: {
        std::vector<Point> moved;
        moved.reserve(points.size());
        for (const Point& p : points)
            moved.push_back(Moved(p, dx, dy));
        if (!AllInExactRange(moved))
            return false;
        if (!IsConvex(moved)) {
            // Rounding the moved corners may have bent a straight (or
            // nearly straight) corner the wrong way: the polygon becomes
            // the hull of its moved corners, without that corner, turning
            // the way it turned.
            const bool clockwise = Turning(points) < 0;
            moved = ConvexHull(std::move(moved));
            if (moved.size() < 3)
                return false;
            if (clockwise)
                std::reverse(moved.begin(), moved.end());
        }
        points = std::move(moved);
        return true;
    }
    }
    return false;
}

bool Obstacle::Contains(Point p) const
{
    switch (kind) {
    case Kind::Rectangle:
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    case Kind::Disc: {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        return dx * dx + dy * dy <= radius * radius;
    }
    case Kind::Polygon: {
        // Beside every edge or on it, exactly. A coordinate nearer 0 than
        // the exact range reaches is taken as 0; a point beyond the range
        // lies beyond every polygon.
        const auto nearZero = [](double v) { return std::fabs(v) < kMinExactCoordinate ? 0.0 : v; };
        const Point q{nearZero(p.x), nearZero(p.y)};
        const std::vector<Point> corners = Corners();
        if (!InExactRange(q) || !AllInExactRange(corners))
            return false;
        for (std::size_t k = 0; k < corners.size(); ++k)
            if (Orientation(corners[k], corners[(k + 1) % corners.size()], q) < 0)
                return false;
        return true;
    }
    }
    return false;
}

}  // namespace armscene
