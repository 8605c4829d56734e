// The feasibility of a single configuration (the arm under the window's
// pointer): against the window's floating-point formulas, against the
// interval test on the configuration alone, and with NaN angles.
#include "paver_fixture.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The arm at (alpha, beta) degrees in a scene without obstacles, as the
// window decided it with formulas of its own: each limit compared in
// degrees, the elbow's height and the tip's (its angle the sum in degrees,
// converted) compared with the ceiling.
bool WindowFeasible(const armscene::ArmScene& scene, double ceiling, double alpha, double beta)
{
    const double a = alpha * kTestPi / 180.0;
    const double s = (alpha + beta) * kTestPi / 180.0;
    const double elbow = scene.firstLink * std::sin(a);
    const double tip = scene.firstLink * std::sin(a) + scene.secondLink * std::sin(s);
    const auto within = [](double angle, const armscene::JointLimit& limit) {
        return angle >= limit.lo && angle <= limit.hi;
    };
    const bool under = !scene.ceilingEnabled || (elbow <= ceiling && tip <= ceiling);
    return under && within(alpha, scene.first) && within(beta, scene.second);
}

armscene::ArmScene LimitedScene()
{
    armscene::ArmScene scene;
    scene.firstLink = 1.0;
    scene.secondLink = 2.0;
    scene.first = {-45.0, 120.0};
    scene.second = {-90.0, kInf};
    return scene;
}

// Every pixel of the window's home view (whole degrees), in scenes without
// obstacles, as the window's formulas decided.
TEST(ConfigurationTest, DecidesTheHomeViewsConfigurationsAsTheWindowDid)
{
    armscene::ArmScene open;
    open.ceilingEnabled = false;
    open.first = {};
    open.second = {-120.0, 150.0};
    const struct {
        const char* name;
        armscene::ArmScene scene;
        double ceiling;
    } cases[] = {{"built-in", armscene::BuiltInScene(), 2.3},
                 {"built-in, low ceiling", armscene::BuiltInScene(), 0.5},
                 {"limited", LimitedScene(), 1.7},
                 {"open", open, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigurationTest test(c.scene);
        int feasible = 0, mismatches = 0;
        for (int alpha = -180; alpha < 180; ++alpha) {
            for (int beta = -179; beta <= 180; ++beta) {
                const bool expected = WindowFeasible(c.scene, c.ceiling, alpha, beta);
                const bool got = test.Feasible(alpha, beta, c.ceiling);
                if (got != expected && ++mismatches <= 5)
                    ADD_FAILURE() << "alpha " << alpha << ", beta " << beta << ": " << got;
                feasible += got;
            }
        }
        EXPECT_GT(feasible, 0);
        EXPECT_LT(feasible, 360 * 360);
    }
}

// On a single configuration the interval test, whenever it decides, says
// what the configuration test says: in scenes with obstacles of each kind,
// limits and a ceiling.
TEST(ConfigurationTest, AgreesWithTheIntervalTestOnTheConfigurationAlone)
{
    armscene::ArmScene scene = LimitedScene();
    armscene::Obstacle pillar;
    pillar.kind = armscene::Obstacle::Kind::Rectangle;
    pillar.min = {1.1, -0.2};
    pillar.max = {1.5, 1.3};
    armscene::Obstacle disc;
    disc.kind = armscene::Obstacle::Kind::Disc;
    disc.centre = {-1.0, 1.5};
    disc.radius = 0.4;
    armscene::Obstacle triangle;
    triangle.kind = armscene::Obstacle::Kind::Polygon;
    triangle.points = {{0.5, 2.0}, {1.5, 2.2}, {0.2, 2.6}};
    scene.obstacles = {pillar, disc, triangle};
    const double ceiling = 2.5;
    const ConfigurationTest points(scene);
    const FeasibilityTest boxes(scene, ceiling, RoundingPolicy::ToNearest);
    int decided = 0, feasible = 0;
    for (double alpha = -180.0; alpha < 180.0; alpha += 1.25) {
        for (double beta = -180.0; beta < 180.0; beta += 1.25) {
            const double a = Radians(alpha), b = Radians(beta);
            const tribool v = boxes(MakeBox(a, a, b, b));
            if (v == tribool())
                continue;
            ++decided;
            const bool got = points.Feasible(alpha, beta, ceiling);
            ASSERT_EQ(got, v == tribool(true)) << "alpha " << alpha << ", beta " << beta;
            feasible += got;
        }
    }
    EXPECT_GT(decided, 280 * 280);
    EXPECT_GT(feasible, 1000);
    EXPECT_EQ(ConfigurationFeasible(scene, ceiling, 30.0, 10.0), points.Feasible(30.0, 10.0, ceiling));
}

// A NaN angle fails a finite lower limit, and passes an upper limit and the
// ceiling's tests.
TEST(ConfigurationTest, ANaNFailsOnlyAFiniteLowerLimit)
{
    armscene::ArmScene upperOnly;
    upperOnly.first = {-kInf, 180.0};
    upperOnly.second = {-kInf, 10.0};
    armscene::ArmScene bothEnds;
    bothEnds.second = {-30.0, 30.0};
    const struct {
        const char* name;
        const armscene::ArmScene& scene;
        double alpha, beta;
        bool feasible;
    } cases[] = {
        {"first angle under [0, 180]", armscene::BuiltInScene(), kNaN, 0.0, false},
        {"second angle, no second limit", armscene::BuiltInScene(), 45.0, kNaN, true},
        {"first angle under [-inf, 180]", upperOnly, kNaN, 0.0, true},
        {"second angle under [-inf, 10]", upperOnly, 45.0, kNaN, true},
        {"second angle under [-30, 30]", bothEnds, 45.0, kNaN, false},
        {"both under [-inf, 180] and [-inf, 10]", upperOnly, kNaN, kNaN, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfigurationFeasible(c.scene, 1.5, c.alpha, c.beta), c.feasible) << c.name;
}

}  // namespace
