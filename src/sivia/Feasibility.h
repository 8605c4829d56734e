// Whether the arm may take a configuration: its joint limits, the ceiling
// and the obstacles, decided by one set of rules for a box of configurations
// in interval arithmetic (`FeasibilityTest`, what the paver classifies with,
// to nearest or rounded outward) and for a single configuration in doubles
// (`ConfigurationTest`, the window's test of the arm under the pointer).
//
// Each rule is written once over an arithmetic (armscene::PointArithmetic or
// armscene::IntervalArithmetic, see Geometry.h) and answers a tribool: for a
// box, true or false only when it holds for every configuration in it; for a
// single configuration, true or false, or indeterminate for a NaN.
#pragma once

#include "Arm.h"
#include "ArmScene.h"
#include "Geometry.h"
#include "box.h"
#include "interval.h"

#include <vector>

// ---- The rules ----------------------------------------------------------------

// A joint limit in degrees, as an angle in radians is checked against it: an
// angle lies within the limit when it lies within [withinLo, withinHi],
// beyond it when it shares no value with [reachLo, reachHi]. Rounded to
// nearest both are the limit converted as Radians converts it; rounded
// outward the first is the real limit rounded inward and the second the real
// limit rounded outward, so that neither verdict is claimed on the strength
// of a rounding. An infinite end is no bound on that side. A limit so narrow
// that nothing lies within it once rounded inward proves nothing within.
struct AngleLimit {
    double withinLo, withinHi;
    double reachLo, reachHi;
    bool canBeWithin;

    AngleLimit(const armscene::JointLimit& limit, bool outward);

    // False when every value of x is beyond the limit, true when every one
    // is within, indeterminate otherwise (and for a NaN).
    template <class A>
    tribool Verdict(const typename A::Num& x) const
    {
        if (A::Upper(x) < reachLo || A::Lower(x) > reachHi)
            return tribool(false);
        if (canBeWithin && A::Lower(x) >= withinLo && A::Upper(x) <= withinHi)
            return tribool(true);
        return tribool();
    }
};

// The height of a link's far end above its near end: length x sin(angle),
// the constant the left operand.
template <class A>
typename A::Num LinkHeight(const A& ar, double length, const typename A::Num& angle)
{
    return A::Mul(A::Constant(length), ar.Sin(angle));
}

// The tip's height, from the elbow's: elbow + second x sin(b + a), the
// second link's term after the first's and the angles summed as b + a.
template <class A>
typename A::Num TipHeight(const A& ar, const typename A::Num& elbow, double secondLink, const typename A::Num& a,
                          const typename A::Num& b)
{
    return A::Add(elbow, LinkHeight(ar, secondLink, A::Add(b, a)));
}

// Whether every height of h is at or below the ceiling (true), none is
// (false), or some are. The heights are compared with the ceiling itself:
// in either rounding the comparison of two doubles is exact, and for any
// finite ceiling. (Comparing h - ceiling with a half-line [-100000, 0]
// would call a whole paving infeasible under a ceiling of a million.) The
// verdict equals that of h - ceiling against the half-line whenever the
// difference lies within it: the rounded difference of two doubles has the
// sign of the exact one.
template <class A>
tribool AtOrBelow(const typename A::Num& h, double ceiling)
{
    if (A::Upper(h) <= ceiling)
        return tribool(true);
    if (A::Lower(h) > ceiling)
        return tribool(false);
    return tribool();
}

// ---- Boxes of configurations ---------------------------------------------------

// How a paving's interval arithmetic rounds: to nearest (the default
// images depend on it) or outward, so that red and blue are proofs.
enum class RoundingPolicy { ToNearest, Outward };

// The robot test of one paving, as a value: the arm's links, its joint
// limits, the ceiling (its height fixed when the test is made) and the
// obstacles prepared in the policy's arithmetic. It owns all it reads, so a
// paving on any thread may use it while its scene changes elsewhere.
//
// true: both link ends at or below the ceiling, the angles within their
// limits and both links clear of every obstacle, over the whole box; false:
// one of these fails everywhere in it; indeterminate otherwise. b[1] is the
// first angle, b[2] the second, in radians.
// One of the rules a verdict is made of, and its verdict on a box: a joint
// limit, a link end below the ceiling, or a link clear of an obstacle (its
// index in the scene).
struct ConstraintVerdict {
    enum class Kind { FirstLimit, SecondLimit, Elbow, Tip, FirstLink, SecondLink };
    Kind kind;
    std::size_t obstacle = 0;
    tribool verdict;
};

class FeasibilityTest {
public:
    // The built-in scene under a ceiling at height 0, rounded to nearest.
    FeasibilityTest();
    // The scene under `ceiling` (the scene's own height is only where its
    // owner starts), in the scene's rounding (outward when it is rigorous).
    FeasibilityTest(const armscene::ArmScene& scene, double ceiling);
    FeasibilityTest(const armscene::ArmScene& scene, double ceiling, RoundingPolicy rounding);

    // The verdict on `b` (not changed).
    tribool operator()(const box& b) const;
    // Each rule's own verdict on `b`, in the order the verdict takes them
    // (limits, then the elbow and the tip, then each obstacle, the first
    // link before the second): why the verdict is what it is. Their three-
    // valued conjunction is the verdict.
    std::vector<ConstraintVerdict> Constraints(const box& b) const;

    double Ceiling() const { return ceiling_; }
    RoundingPolicy Rounding() const { return outward_ ? RoundingPolicy::Outward : RoundingPolicy::ToNearest; }

private:
    friend class FeasibilityEvaluation;

    double firstLink_, secondLink_;
    bool outward_;
    bool firstLimited_, secondLimited_;
    AngleLimit firstLimit_, secondLimit_;
    bool ceilingEnabled_;
    double ceiling_;
    std::vector<armscene::Shape<interval>> shapes_;  // in the policy's arithmetic
};

// ---- Single configurations --------------------------------------------------------

// The scene prepared for testing single configurations in doubles (the arm
// under the pointer): its obstacles prepared once, the ceiling's height given
// with each test. It owns all it reads.
class ConfigurationTest {
public:
    // The built-in scene's.
    ConfigurationTest() : ConfigurationTest(armscene::BuiltInScene()) {}
    explicit ConfigurationTest(const armscene::ArmScene& scene);

    // Whether the arm at first angle `alpha` and second angle `beta`, in
    // degrees, is feasible under `ceiling`, in doubles: the limits compared
    // in degrees, the elbow's height first link x sin(alpha converted), the
    // tip's the elbow's plus second link x sin((alpha + beta) converted),
    // each at or below the ceiling, and the links clear of the obstacles by
    // the interval test's geometry. A NaN fails a finite lower limit and
    // passes an upper one and the ceiling's tests; an obstacle passes only
    // when both links are certainly clear of it.
    bool Feasible(double alpha, double beta, double ceiling) const;

private:
    double firstLink_, secondLink_;
    armscene::JointLimit first_, second_;
    bool ceilingEnabled_;
    std::vector<armscene::Shape<double>> shapes_;
};

// The same for one configuration, preparing the scene each time.
bool ConfigurationFeasible(const armscene::ArmScene& scene, double ceiling, double alpha, double beta);
