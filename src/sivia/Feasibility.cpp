// The feasibility rules' preparation from a scene, and their verdicts on a
// single box and on a single configuration.
#include "Feasibility.h"

#include "FeasibilityEvaluation.h"

// Converts a scene's joint limits and obstacles once, at construction, so that later queries only
// compare against prepared values. FeasibilityTest passes a box of angles to
// FeasibilityEvaluation, while ConfigurationTest works through one pair of angles in point
// arithmetic. The rounding chosen when a FeasibilityTest is built settles its limits, its shapes
// and the evaluation its queries run, and these must agree for an outward verdict to hold.
AngleLimit::AngleLimit(const armscene::JointLimit& limit, bool outward)
{
    // For an upper end of 180 degrees, withinHi is 3.141592653589793, just under the real pi, and
    // reachHi is the next double up; an angle must pass the first to be proved inside and the
    // second to be proved outside.
    if (outward) {
        const RadianBounds lo = RadiansEnclosed(limit.lo), hi = RadiansEnclosed(limit.hi);
        withinLo = lo.up, withinHi = hi.down;
        reachLo = lo.down, reachHi = hi.up;
    } else {
        withinLo = reachLo = Radians(limit.lo);
        withinHi = reachHi = Radians(limit.hi);
    }
    // Inward rounding can leave nothing: with both ends at 90 degrees, withinLo lands one double
    // above withinHi, so no angle can be proved within.
    canBeWithin = withinLo <= withinHi;
}

FeasibilityTest::FeasibilityTest() : FeasibilityTest(armscene::BuiltInScene(), 0.0) {}

FeasibilityTest::FeasibilityTest(const armscene::ArmScene& scene, double ceiling)
    : FeasibilityTest(scene, ceiling, scene.rigorous ? RoundingPolicy::Outward : RoundingPolicy::ToNearest)
{}

// Members initialise in declaration order, so outward_ must stay declared before the limits and
// shapes_, which read it.
FeasibilityTest::FeasibilityTest(const armscene::ArmScene& scene, double ceiling, RoundingPolicy rounding)
    : firstLink_(scene.firstLink),
      secondLink_(scene.secondLink),
      outward_(rounding == RoundingPolicy::Outward),
      firstLimited_(!scene.first.Unlimited()),
      secondLimited_(!scene.second.Unlimited()),
      firstLimit_(scene.first, outward_),
      secondLimit_(scene.second, outward_),
      ceilingEnabled_(scene.ceilingEnabled),
      ceiling_(ceiling),
      shapes_(outward_ ? armscene::ShapesOf<armscene::IntervalArithmetic<round_outward, StandardSine>>(scene)
                       : armscene::ShapesOf<armscene::IntervalArithmetic<round_to_nearest, StandardSine>>(scene))
{}

tribool FeasibilityTest::operator()(const box& b) const
{
    FirstLinkMemo memo;
    StandardSine sine;
    if (outward_)
        return FeasibilityEvaluation::Evaluate<round_outward>(*this, b, memo, sine);
    return FeasibilityEvaluation::Evaluate<round_to_nearest>(*this, b, memo, sine);
}

std::vector<ConstraintVerdict> FeasibilityTest::Constraints(const box& b) const
{
    if (outward_)
        return FeasibilityEvaluation::Constraints<round_outward>(*this, b);
    return FeasibilityEvaluation::Constraints<round_to_nearest>(*this, b);
}

ConfigurationTest::ConfigurationTest(const armscene::ArmScene& scene)
    : firstLink_(scene.firstLink),
      secondLink_(scene.secondLink),
      first_(scene.first),
      second_(scene.second),
      ceilingEnabled_(scene.ceilingEnabled),
      shapes_(armscene::ShapesOf<armscene::PointArithmetic>(scene))
{}

bool ConfigurationTest::Feasible(double alpha, double beta, double ceiling) const
{
    using A = armscene::PointArithmetic;
    const A ar{};
    const double a = Radians(alpha), b = Radians(beta);
    // The limits in degrees, as the window has always compared them: a NaN
    // passes an upper end and fails a lower one.
    const auto within = [](const armscene::JointLimit& limit, double angle) {
        // The explicit -infinity test lets a NaN pass an unlimited joint, as NaN >= -infinity is
        // false.
        return (limit.lo == -armscene::kInfinity || angle >= limit.lo) && !(angle > limit.hi);
    };
    if (!within(first_, alpha) || !within(second_, beta))
        return false;
    if (ceilingEnabled_) {
        // The tip's angle is (alpha + beta) converted, as the window has
        // always taken it (the interval test sums the converted angles).
        const double elbow = LinkHeight(ar, firstLink_, a);
        const double tip = A::Add(elbow, LinkHeight(ar, secondLink_, Radians(alpha + beta)));
        // Only a definite false rejects here, whereas the obstacle test below accepts only a
        // definite true.
        if (AtOrBelow<A>(elbow, ceiling) == tribool(false) || AtOrBelow<A>(tip, ceiling) == tribool(false))
            return false;
    }
    if (!shapes_.empty())
        return armscene::ArmClear<A>(armscene::Links(ar, firstLink_, secondLink_, a, b), shapes_) == tribool(true);
    return true;
}

bool ConfigurationFeasible(const armscene::ArmScene& scene, double ceiling, double alpha, double beta)
{
    // Prepares the shapes anew on every call; for many angles in one scene, keep a
    // ConfigurationTest instead.
    return ConfigurationTest(scene).Feasible(alpha, beta, ceiling);
}
