// Obstacles' corners, moves and hit tests, and the convexity check.
#include "ArmScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace armscene {

namespace {

double Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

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
    const std::size_t n = points.size();
    if (n < 3)
        return false;
    const double area = SignedArea(points);
    if (!(area != 0.0) || !std::isfinite(area))
        return false;
    // Every turn goes the way the whole polygon turns (or straight on), and
    // the corners go round once: the turning angles add up to one turn,
    // which for turns all of one sign means the edges' directions sweep the
    // circle once. That holds exactly when the polygon is simple and convex.
    double turned = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const Point& a = points[k];
        const Point& b = points[(k + 1) % n];
        const Point& c = points[(k + 2) % n];
        const double turn = Cross(a, b, c);
        if ((area > 0.0 && turn < 0.0) || (area < 0.0 && turn > 0.0))
            return false;
        if (a == b)
            return false;
        const double in = std::atan2(b.y - a.y, b.x - a.x);
        const double out = std::atan2(c.y - b.y, c.x - b.x);
        double angle = out - in;
        while (angle > std::numbers::pi)
            angle -= 2 * std::numbers::pi;
        while (angle < -std::numbers::pi)
            angle += 2 * std::numbers::pi;
        turned += angle;
    }
    return std::fabs(std::fabs(turned) - 2 * std::numbers::pi) < 1e-6;
}

std::vector<Point> Obstacle::Corners() const
{
    switch (kind) {
    case Kind::Rectangle:
        return {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    case Kind::Polygon: {
        std::vector<Point> corners = points;
        if (SignedArea(corners) < 0.0)
            std::reverse(corners.begin(), corners.end());
        return corners;
    }
    case Kind::Disc:
        break;
    }
    return {};
}

void Obstacle::Translate(double dx, double dy)
{
    min = {min.x + dx, min.y + dy};
    max = {max.x + dx, max.y + dy};
    centre = {centre.x + dx, centre.y + dy};
    for (Point& p : points)
        p = {p.x + dx, p.y + dy};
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
        const std::vector<Point> corners = Corners();
        for (std::size_t k = 0; k < corners.size(); ++k)
            if (Cross(corners[k], corners[(k + 1) % corners.size()], p) < 0.0)
                return false;
        return true;
    }
    }
    return false;
}

}  // namespace armscene
