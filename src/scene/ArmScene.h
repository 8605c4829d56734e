// What the arm works in: its two link lengths, the limits of its joint
// angles, the ceiling, and obstacles in the arm's plane. The robot test, the
// window's feasibility test and the working-space drawing all read a scene;
// the built-in one is the two-link arm under a ceiling with nothing else.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace armscene {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

// An obstacle in the arm's plane, closed: a link that touches it meets it.
struct Obstacle {
    enum class Kind { Rectangle, Disc, Polygon };
    Kind kind = Kind::Rectangle;
    std::string name;  // may be empty
    // Rectangle: its corners, axis-aligned, min below and left of max.
    Point min;
    Point max;
    // Disc: its centre and radius (> 0).
    Point centre;
    double radius = 0.0;
    // Polygon: convex in exact arithmetic, corners in order (either turning
    // direction), at least three, each coordinate in the exact range of
    // Orientation.h.
    std::vector<Point> points;

    bool operator==(const Obstacle&) const = default;

    // The corners of a rectangle or polygon, counter-clockwise.
    std::vector<Point> Corners() const;
    // Moves the obstacle by (dx, dy), each coordinate rounded to nearest.
    // A polygon that rounding leaves not quite convex becomes the convex
    // hull of its moved corners. Returns false, and leaves the obstacle as
    // it was, when the moved one would not be one a scene file may hold: a
    // coordinate out of range (or, but for 0, below the smallest normal
    // double), a rectangle without area, a polygon of fewer than three
    // corners.
    bool Translate(double dx, double dy);
    // Whether the point lies in the closed obstacle; for a polygon, decided
    // exactly.
    bool Contains(Point p) const;
};

// A joint's limits in degrees; an infinite end is no limit on that side.
struct JointLimit {
    double lo = -kInfinity;
    double hi = kInfinity;
    bool operator==(const JointLimit&) const = default;
    bool Unlimited() const { return lo == -kInfinity && hi == kInfinity; }
};

struct ArmScene {
    std::string name;        // shown in the window's title; empty for the built-in scene
    bool rigorous = false;   // outward-rounded interval arithmetic for its pavings
    double firstLink = 2.0;  // link lengths, in the arm's unit
    double secondLink = 1.5;
    JointLimit first{0.0, 180.0};  // the first angle: above the floor, from 0 to 180 degrees
    JointLimit second{};
    bool ceilingEnabled = true;
    double ceilingHeight = 2.3;  // at start
    double ceilingStep = 0.2;    // of the arrow buttons and keys
    std::vector<Obstacle> obstacles;

    bool operator==(const ArmScene&) const = default;
};

// The arm the program shows when no scene is given.
inline ArmScene BuiltInScene() { return ArmScene{}; }

// The most obstacles a scene may hold.
constexpr std::size_t kMaxObstacles = 1000;

// A convex polygon's signed area in doubles, positive when its corners turn
// counter-clockwise.
double SignedArea(const std::vector<Point>& points);
// Whether the corners, in order, make a convex polygon with a non-zero area
// in exact arithmetic: every corner turns the same way or goes straight on
// (never back), no corner repeats the one before, at least one turns, and
// the polygon goes round once. False also when a coordinate lies outside the
// exact range of Orientation.h.
bool IsConvex(const std::vector<Point>& points);
// Why corners do not make such a polygon, for a message. `corner` (an index
// into the corners) is the one to blame: the corner where the polygon turns
// the other way, goes back on itself or repeats the corner before it. None
// is to blame when all corners lie on one line, the polygon goes round more
// than once, there are fewer than 3 or a coordinate is out of the exact
// range. Kind::None: the corners make a convex polygon (IsConvex).
struct ConvexityFault {
    enum class Kind { None, Repeated, TurnsOtherWay, GoesBack, OnOneLine, GoesRoundMore, Unusable };
    Kind kind = Kind::None;
    std::size_t corner = 0;
};
ConvexityFault FindConvexityFault(const std::vector<Point>& points);

}  // namespace armscene
