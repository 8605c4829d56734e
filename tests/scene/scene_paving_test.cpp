// Pavings of scenes checked against geometry written here, independently of
// the robot test: every configuration sampled in a red box must be feasible
// and every one in a blue box infeasible, by exact segment-obstacle tests in
// long double. Also: the undecided strip narrows with the precision, outward
// rounding encloses the exact results, and the built-in scene read from its
// file paints exactly what no scene paints.
#include "Geometry.h"
#include "SceneFile.h"
#include "Sivia.h"
#include "paver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

using namespace armscene;

namespace {

using Real = long double;

ArmScene Example(const std::string& name)
{
    std::ifstream in(std::string(QUELLOR_EXAMPLES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return ParseScene(text.str(), name);
}

const char* const kExamples[] = {"builtin.toml", "pillar.toml", "gap.toml", "disc.toml", "workshop.toml"};

// ---- The oracle: exact tests at one configuration -------------------------------

struct P2 {
    Real x, y;
};

Real Orient(P2 a, P2 b, P2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool OnSegment(P2 a, P2 b, P2 p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Closed segments ab and cd share a point.
bool SegmentsMeet(P2 a, P2 b, P2 c, P2 d)
{
    const Real o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return true;
    return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) || (o3 == 0 && OnSegment(c, d, a)) ||
           (o4 == 0 && OnSegment(c, d, b));
}

// The polygon's corners counter-clockwise, from the file's data.
std::vector<P2> PolygonOf(const Obstacle& o)
{
    std::vector<P2> c;
    if (o.kind == Obstacle::Kind::Rectangle) {
        c = {{o.min.x, o.min.y}, {o.max.x, o.min.y}, {o.max.x, o.max.y}, {o.min.x, o.max.y}};
    } else {
        for (const Point& p : o.points)
            c.push_back({p.x, p.y});
        Real area = 0;
        for (std::size_t k = 0; k < c.size(); ++k)
            area += c[k].x * c[(k + 1) % c.size()].y - c[(k + 1) % c.size()].x * c[k].y;
        if (area < 0)
            std::reverse(c.begin(), c.end());
    }
    return c;
}

bool InsideConvex(const std::vector<P2>& c, P2 p)
{
    for (std::size_t k = 0; k < c.size(); ++k)
        if (Orient(c[k], c[(k + 1) % c.size()], p) < 0)
            return false;
    return true;
}

bool SegmentMeets(P2 a, P2 b, const Obstacle& o)
{
    if (o.kind == Obstacle::Kind::Disc) {
        const Real dx = b.x - a.x, dy = b.y - a.y;
        Real t = ((o.centre.x - a.x) * dx + (o.centre.y - a.y) * dy) / (dx * dx + dy * dy);
        t = std::clamp(t, Real(0), Real(1));
        const Real ex = a.x + t * dx - o.centre.x, ey = a.y + t * dy - o.centre.y;
        return ex * ex + ey * ey <= Real(o.radius) * o.radius;
    }
    const std::vector<P2> c = PolygonOf(o);
    if (InsideConvex(c, a) || InsideConvex(c, b))
        return true;
    for (std::size_t k = 0; k < c.size(); ++k)
        if (SegmentsMeet(a, b, c[k], c[(k + 1) % c.size()]))
            return true;
    return false;
}

// A joint limit's end in radians, as scenes define it: degrees * pi / 180 in
// doubles.
bool WithinLimit(Real angle, const JointLimit& limit)
{
    const double pi = 3.141592653589793;
    if (limit.lo != -kInfinity && angle < Real(limit.lo * pi / 180.0))
        return false;
    if (limit.hi != kInfinity && angle > Real(limit.hi * pi / 180.0))
        return false;
    return true;
}

bool Feasible(const ArmScene& s, double ceiling, Real a, Real b)
{
    if (!WithinLimit(a, s.first) || !WithinLimit(b, s.second))
        return false;
    const P2 shoulder{0, 0};
    const P2 elbow{s.firstLink * std::cos(a), s.firstLink * std::sin(a)};
    const P2 tip{elbow.x + s.secondLink * std::cos(a + b), elbow.y + s.secondLink * std::sin(a + b)};
    if (s.ceilingEnabled && (elbow.y > ceiling || tip.y > ceiling))
        return false;
    for (const Obstacle& o : s.obstacles)
        if (SegmentMeets(shoulder, elbow, o) || SegmentMeets(elbow, tip, o))
            return false;
    return true;
}

// ---- Pavings --------------------------------------------------------------------

// Hands a scene and its ceiling to the robot test for one test.
class SceneTest : public testing::Test {
protected:
    void Use(const ArmScene& scene)
    {
        scene_ = scene;
        SetSceneSource(&scene_);
        SetCeiling(scene_.ceilingHeight);
    }
    void TearDown() override
    {
        SetSceneSource(nullptr);
        SetCeiling(0.0);
    }
    ArmScene scene_;
};

// The final paints of a paving of the whole plane.
std::vector<Painted> FinalBoxes(double precision, int mode = kSiviaQueue)
{
    Recorder recorder;
    box domain = Domain();
    SiviaPave(domain, mode, precision, nullptr, &recorder);
    std::vector<Painted> finals;
    for (const Painted& p : recorder.paints)
        if (p.row != srHalf)
            finals.push_back(p);
    return finals;
}

Real Corner(const RawInterval& c, bool upper) { return upper && c.proper ? c.hi : c.lo; }

// Configurations of a red box that are infeasible, or of a blue box that are
// feasible: `samples` drawn inside each box, and its four corners when
// `corners` is set.
int Contradictions(const ArmScene& s, const std::vector<Painted>& boxes, int samples, bool corners)
{
    std::mt19937_64 random(12345);
    int wrong = 0;
    for (const Painted& p : boxes) {
        if (p.row != srFeasible && p.row != srInfeasible)
            continue;
        const bool expected = p.row == srFeasible;
        const auto check = [&](Real a, Real b) {
            if (Feasible(s, s.ceilingHeight, a, b) != expected) {
                if (wrong < 5)
                    ADD_FAILURE() << (expected ? "red" : "blue") << " box [" << p.c1.lo << ", " << p.c1.hi << "] x ["
                                  << p.c2.lo << ", " << p.c2.hi << "] holds (" << static_cast<double>(a) << ", "
                                  << static_cast<double>(b) << ")";
                ++wrong;
            }
        };
        std::uniform_real_distribution<double> u1(p.c1.lo, p.c1.proper ? p.c1.hi : p.c1.lo);
        std::uniform_real_distribution<double> u2(p.c2.lo, p.c2.proper ? p.c2.hi : p.c2.lo);
        for (int i = 0; i < samples; ++i)
            check(u1(random), u2(random));
        if (corners)
            for (bool up1 : {false, true})
                for (bool up2 : {false, true})
                    check(Corner(p.c1, up1), Corner(p.c2, up2));
    }
    return wrong;
}

}  // namespace

TEST_F(SceneTest, RedAndBlueBoxesHoldOnlyConfigurationsOfTheirColour)
{
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        Use(Example(name));
        const std::vector<Painted> boxes = FinalBoxes(0.05);
        EXPECT_EQ(Contradictions(scene_, boxes, 16, false), 0);
    }
}

TEST_F(SceneTest, ObstaclesShowInTheConfigurationSpace)
{
    // The same scene without its obstacles is feasible over more of the
    // plane: an obstacle takes configurations away and proves it.
    for (const char* name : {"pillar.toml", "gap.toml", "disc.toml", "workshop.toml"}) {
        SCOPED_TRACE(name);
        ArmScene scene = Example(name);
        Use(scene);
        box domain = Domain();
        SiviaStats with;
        SiviaPave(domain, kSiviaQueue, 0.05, &with, nullptr);
        scene.obstacles.clear();
        Use(scene);
        SiviaStats without;
        SiviaPave(domain, kSiviaQueue, 0.05, &without, nullptr);
        EXPECT_LT(with.redArea, without.redArea - 0.1);
    }
}

TEST_F(SceneTest, EveryEdgeOfAPolygonWithinReachCounts)
{
    // A triangle the links sweep across, its corners given in every order
    // and either turning direction, so that each of its edges is in turn the
    // last: a test that skips an edge paints blue where the arm is clear.
    const std::vector<Point> triangle = {{1.0, -1.6}, {2.4, -0.4}, {0.9, 0.2}};
    for (bool reversed : {false, true})
        for (std::size_t first = 0; first < triangle.size(); ++first)
            for (bool rigorous : {false, true}) {
                std::vector<Point> corners;
                for (std::size_t k = 0; k < triangle.size(); ++k)
                    corners.push_back(triangle[(first + k) % triangle.size()]);
                if (reversed)
                    std::reverse(corners.begin(), corners.end());
                SCOPED_TRACE(testing::Message() << "from corner " << first << (reversed ? " clockwise" : "")
                                                << (rigorous ? " rigorous" : ""));
                ArmScene s = BuiltInScene();
                s.ceilingEnabled = false;
                s.first = JointLimit{};  // only the triangle makes boxes blue
                s.rigorous = rigorous;
                s.obstacles.push_back(Obstacle{Obstacle::Kind::Polygon, "", {}, {}, {}, 0.0, corners});
                Use(s);
                const std::vector<Painted> boxes = FinalBoxes(0.05);
                EXPECT_EQ(Contradictions(scene_, boxes, 16, true), 0);
                EXPECT_GT(std::count_if(boxes.begin(), boxes.end(), [](const Painted& p) { return p.row == srInfeasible; }),
                          50);
            }
}

TEST_F(SceneTest, TheUndecidedStripNarrowsWithThePrecision)
{
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        Use(Example(name));
        box domain = Domain();
        SiviaStats coarse, fine;
        SiviaPave(domain, kSiviaRecursive, 0.05, &coarse, nullptr);
        SiviaPave(domain, kSiviaRecursive, 0.0125, &fine, nullptr);
        EXPECT_GT(coarse.yellowArea, 0.0);
        EXPECT_LE(fine.yellowArea, coarse.yellowArea / 3.0);
    }
}

TEST_F(SceneTest, ALinkAcrossAnObstacleIsProvedToMeetIt)
{
    // A slanted first link crossing a disc and a square wholly: the box of
    // configurations around it is blue, not undecided (a test on the link's
    // bounding box could only leave it undecided).
    ArmScene s = BuiltInScene();
    s.ceilingEnabled = false;
    s.obstacles.push_back(Obstacle{Obstacle::Kind::Disc, "", {}, {}, {0.7, 0.7}, 0.2, {}});
    Use(s);
    box b = MakeBox(0.75, 0.8, -0.1, 0.1);
    EXPECT_EQ(RobotTest(b), tribool(false));
    s.obstacles[0] = Obstacle{Obstacle::Kind::Rectangle, "", {0.6, 0.6}, {0.9, 0.9}, {}, 0.0, {}};
    Use(s);
    EXPECT_EQ(RobotTest(b), tribool(false));
    // And a slanted link passing beside the square's corner is proved clear:
    // the link's bounding box overlaps the square, the link does not.
    s.obstacles[0] = Obstacle{Obstacle::Kind::Rectangle, "", {1.2, 0.2}, {1.6, 0.6}, {}, 0.0, {}};
    s.secondLink = 0.1;
    Use(s);
    box slanted = MakeBox(0.70, 0.71, -0.01, 0.01);
    EXPECT_EQ(RobotTest(slanted), tribool(true));
    // Obstacles are closed: the arm lying flat (sin 0 and cos 0 are exact)
    // through a triangle's lowest corner touches it, and touching is meeting.
    s.secondLink = 1.5;
    s.obstacles[0] = Obstacle{Obstacle::Kind::Polygon, "", {}, {}, {}, 0.0, {{1.0, 0.0}, {1.5, 1.0}, {0.5, 1.0}}};
    Use(s);
    box flat = MakeBox(0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(RobotTest(flat), tribool(false));
    s.obstacles[0] = Obstacle{Obstacle::Kind::Disc, "", {}, {}, {2.5, 0.5}, 0.5, {}};
    Use(s);
    EXPECT_EQ(RobotTest(flat), tribool(false));
}

TEST_F(SceneTest, TheBuiltInSceneFromItsFilePaintsWhatNoScenePaints)
{
    SetSceneSource(nullptr);
    SetCeiling(2.3);
    for (int mode : {kSiviaRecursive, kSiviaQueue}) {
        Recorder plain;
        box domain = Domain();
        SiviaPave(domain, mode, 0.05, nullptr, &plain);
        Use(Example("builtin.toml"));
        Recorder fromFile;
        SiviaPave(domain, mode, 0.05, nullptr, &fromFile);
        EXPECT_EQ(plain.paints, fromFile.paints);
        SetSceneSource(nullptr);
    }
}

// ---- Outward rounding -------------------------------------------------------------

namespace {

// Whether [lo, hi] holds the long double range [a, b].
::testing::AssertionResult Encloses(const interval& r, Real a, Real b)
{
    if (Real(inf(r)) <= a && Real(sup(r)) >= b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << inf(r) << ", " << sup(r) << "] misses [" << static_cast<double>(a)
                                         << ", " << static_cast<double>(b) << "]";
}

// The exact range of the sine over [a, b], in long double.
std::pair<Real, Real> SineRange(Real a, Real b)
{
    const Real pi = std::numbers::pi_v<Real>;
    Real lo = std::min(std::sin(a), std::sin(b)), hi = std::max(std::sin(a), std::sin(b));
    for (Real k = std::floor((a - pi / 2) / (2 * pi)); pi / 2 + 2 * pi * k <= b; ++k)
        if (pi / 2 + 2 * pi * k >= a)
            hi = 1;
    for (Real k = std::floor((a + pi / 2) / (2 * pi)); - pi / 2 + 2 * pi * k <= b; ++k)
        if (-pi / 2 + 2 * pi * k >= a)
            lo = -1;
    return {lo, hi};
}

struct StdSine {
    double operator()(double v) const { return std::sin(v); }
};

}  // namespace

TEST(OutwardRounding, EveryOperationEnclosesTheExactResult)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-7.0, 7.0);
    std::uniform_real_distribution<double> narrow(0.0, 1e-3);
    StdSine sine;
    for (int i = 0; i < 200000; ++i) {
        // Near extrema and zeros of the sine, and anywhere.
        double lo = any(random);
        if (i % 3 == 0)
            lo = std::round(lo / (std::numbers::pi / 2)) * (std::numbers::pi / 2) - narrow(random);
        const double hi = lo + (i % 2 ? narrow(random) : any(random) + 7.0);
        const interval x(lo, hi);
        const double lo2 = any(random), hi2 = lo2 + narrow(random) * (i % 5);
        const interval y(lo2, hi2);
        const Real a = lo, b = hi, c = lo2, d = y.proper ? hi2 : lo2;
        ASSERT_TRUE(Encloses(add<round_outward>(x, y), a + c, b + d));
        ASSERT_TRUE(Encloses(sub<round_outward>(x, y), a - d, b - c));
        const Real p[] = {a * c, a * d, b * c, b * d};
        ASSERT_TRUE(Encloses(mul<round_outward>(x, y), *std::min_element(p, p + 4), *std::max_element(p, p + 4)));
        const auto [slo, shi] = SineRange(a, b);
        ASSERT_TRUE(Encloses(sin_with<round_outward>(x, sine), slo, shi));
        const Real h = std::numbers::pi_v<Real> / 2;
        const auto [clo, chi] = SineRange(a + h, b + h);
        ASSERT_TRUE(Encloses(cos_with<round_outward>(x, sine), clo, chi));
        // Points too: the sine of one double.
        const Real s = std::sin(a);
        ASSERT_TRUE(Encloses(sin_with<round_outward>(interval(lo), sine), s, s));
    }
}

TEST(OutwardRounding, RoundingToNearestDoesNotEnclose)
{
    // What the outward policy is for: to nearest, a sum can fall short of
    // the exact one.
    const interval x(0.1, 0.3), y(0.2, 0.7);
    EXPECT_FALSE(Real(inf(x + y)) <= Real(0.1) + Real(0.2) && Real(sup(x + y)) >= Real(0.3) + Real(0.7));
    EXPECT_TRUE(Encloses(add<round_outward>(x, y), Real(0.1) + Real(0.2), Real(0.3) + Real(0.7)));
}

TEST_F(SceneTest, RigorousPavingsHoldEvenAtTheCornersOfTheirBoxes)
{
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        ArmScene s = Example(name);
        s.rigorous = true;
        Use(s);
        const std::vector<Painted> boxes = FinalBoxes(0.05, kSiviaRecursive);
        EXPECT_EQ(Contradictions(scene_, boxes, 4, true), 0);
    }
}

TEST(OutwardRounding, NextDoublesAreTheLibrarys)
{
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.1,
                            -3.5e-310,
                            4.9e-324,
                            -4.9e-324,
                            2.2250738585072014e-308,
                            1.7976931348623157e308,
                            -1.7976931348623157e308,
                            HUGE_VAL,
                            -HUGE_VAL};
    for (double v : cases) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(interval_detail::next_up(v)),
                  std::bit_cast<std::uint64_t>(std::nextafter(v, HUGE_VAL)))
            << v;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(interval_detail::next_down(v)),
                  std::bit_cast<std::uint64_t>(std::nextafter(v, -HUGE_VAL)))
            << v;
    }
    EXPECT_TRUE(std::isnan(interval_detail::next_up(std::nan(""))));
}

TEST_F(SceneTest, APolygonOfManyCornersIsPavedSoundly)
{
    // Past the all-pairs count each edge's reach comes from the walk round
    // the polygon: red and blue still hold only their configurations, to
    // nearest and with outward rounding, at the corners of their boxes.
    Obstacle o;
    o.kind = Obstacle::Kind::Polygon;
    const std::size_t n = 5 * kAllPairsCorners;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        o.points.push_back({1.4 + 0.5 * std::cos(t), 1.2 + 0.3 * std::sin(t)});
    }
    ASSERT_TRUE(IsConvex(o.points));
    for (bool rigorous : {false, true}) {
        SCOPED_TRACE(rigorous);
        ArmScene s = BuiltInScene();
        s.ceilingEnabled = false;
        s.rigorous = rigorous;
        s.obstacles = {o};
        Use(s);
        const std::vector<Painted> boxes = FinalBoxes(0.05, kSiviaRecursive);
        EXPECT_EQ(Contradictions(scene_, boxes, 4, true), 0);
    }
}
