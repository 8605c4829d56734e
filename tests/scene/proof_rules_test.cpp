// The rules on top of the interval arithmetic, checked exactly: joint limits
// in degrees against the real pi, and the ceiling for any finite height.
//
// The reference is quadruple precision (113 bits): pi as the sum of three
// doubles, a degree limit's angle n * pi / 180 to within 1e-33 relative. A
// double box bound compared with it is decided exactly unless the two agree
// to 2^-110, which no limit used here comes near. Red must hold only
// configurations within the limits, blue only configurations beyond them.
#include "Arm.h"
#include "Sivia.h"
#include "paver_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace armscene;

namespace {

using Quad = __float128;

const Quad kQuadPi = Quad(0x1.921fb54442d18p+1) + Quad(0x1.1a62633145c07p-53) + Quad(-0x1.f1976b7ed8fbcp-109);

Quad QuadRadians(double degrees) { return Quad(degrees) * kQuadPi / Quad(180); }

double Next(double v) { return std::nextafter(v, kInfinity); }

// Whether every value of [lo, hi] lies within the limit, and whether none does.
bool WithinExactly(double lo, double hi, const JointLimit& limit)
{
    return (limit.lo == -kInfinity || Quad(lo) >= QuadRadians(limit.lo)) &&
           (limit.hi == kInfinity || Quad(hi) <= QuadRadians(limit.hi));
}
bool BeyondExactly(double lo, double hi, const JointLimit& limit)
{
    return (limit.lo != -kInfinity && Quad(hi) < QuadRadians(limit.lo)) ||
           (limit.hi != kInfinity && Quad(lo) > QuadRadians(limit.hi));
}

double Upper(const RawInterval& c) { return c.proper ? c.hi : c.lo; }

// The final paints of a paving of `domain` with the scene and ceiling given.
std::vector<Painted> Finals(const ArmScene& scene, double ceiling, box domain, double precision,
                            int mode = kSiviaRecursive)
{
    Recorder recorder;
    Pave(domain, FeasibilityTest(scene, ceiling), *OrderOfMode(mode), precision, PavingControl{}, &recorder);
    std::vector<Painted> finals;
    for (const Painted& p : recorder.paints)
        if (p.row != srHalf)
            finals.push_back(p);
    return finals;
}

// Red and blue boxes that claim what their bounds contradict: a red box must
// lie within both limits, a blue one beyond one of them (the scene has no
// ceiling and no obstacle, so nothing else makes a box blue).
int FalseLimitProofs(const ArmScene& s, const std::vector<Painted>& finals, const std::string& what)
{
    int wrong = 0;
    for (const Painted& p : finals) {
        const double lo1 = p.c1.lo, hi1 = Upper(p.c1), lo2 = p.c2.lo, hi2 = Upper(p.c2);
        bool bad = false;
        if (p.row == srFeasible)
            bad = !(WithinExactly(lo1, hi1, s.first) && WithinExactly(lo2, hi2, s.second));
        else if (p.row == srInfeasible && !s.ceilingEnabled)
            bad = !(BeyondExactly(lo1, hi1, s.first) || BeyondExactly(lo2, hi2, s.second));
        else if (p.row == srInfeasible)
            bad = false;  // may be the ceiling's; checked elsewhere
        if (bad && ++wrong <= 3)
            ADD_FAILURE() << what << ": " << (p.row == srFeasible ? "red" : "blue") << " box [" << lo1 << ", " << hi1
                          << "] x [" << lo2 << ", " << hi2 << "]";
    }
    return wrong;
}

ArmScene RigorousWithout(JointLimit first, JointLimit second)
{
    ArmScene s = BuiltInScene();
    s.rigorous = true;
    s.ceilingEnabled = false;
    s.first = first;
    s.second = second;
    return s;
}

}  // namespace

TEST(ProofRules, DegreesToRadiansEnclosesTheRealAngleTightly)
{
    std::vector<double> degrees;
    for (int n = -360; n <= 360; ++n)
        degrees.push_back(n);
    for (double d : {0.5, -0.25, 89.9999999999999965, 1e-3, 1e-300, 5e-324, 1e300, -1e300, 123456.789})
        degrees.push_back(d);
    for (double d : degrees) {
        const RadianBounds r = RadiansEnclosed(d);
        const Quad exact = QuadRadians(d);
        EXPECT_TRUE(Quad(r.down) <= exact && exact <= Quad(r.up)) << d;
        if (d == 0.0) {
            EXPECT_TRUE(r.down == 0.0 && r.up == 0.0);
        } else if (std::fabs(d) > 1e-200) {
            EXPECT_EQ(r.up, Next(r.down)) << d << ": not the two doubles around the angle";
        }
    }
    EXPECT_EQ(RadiansEnclosed(kInfinity).down, kInfinity);
    EXPECT_EQ(RadiansEnclosed(-kInfinity).up, -kInfinity);
}

// Boxes squeezed against a limit: a thin domain across the limit's angle,
// the other angle a single value, paved down to adjacent doubles so that box
// bounds fall between the limit's rounded and real values.
TEST(ProofRules, RigorousLimitsAtEveryWholeDegreeProveOnlyWhatHolds)
{
    int wrong = 0;
    for (int n = -360; n <= 360; ++n)
        for (bool lower : {true, false})
            for (bool onFirst : {true, false}) {
                const JointLimit limit = lower ? JointLimit{double(n), kInfinity} : JointLimit{-kInfinity, double(n)};
                const JointLimit none{};
                const ArmScene s = onFirst ? RigorousWithout(limit, none) : RigorousWithout(none, limit);
                const double at = static_cast<double>(QuadRadians(n));
                const double half = 1e-3;
                const box domain =
                    onFirst ? MakeBox(at - half, at + half, 0.5, 0.5) : MakeBox(0.5, 0.5, at - half, at + half);
                const std::string what =
                    std::string(onFirst ? "first" : "second") + (lower ? " >= " : " <= ") + std::to_string(n);
                const std::vector<Painted> finals = Finals(s, 0.0, domain, 1e-300);
                wrong += FalseLimitProofs(s, finals, what);
                // The paving reaches the adjacent doubles: something is proved on
                // both sides, so the check above had boxes to check.
                int red = 0, blue = 0;
                for (const Painted& p : finals)
                    red += p.row == srFeasible, blue += p.row == srInfeasible;
                ASSERT_TRUE(red > 0 && blue > 0) << what;
            }
    EXPECT_EQ(wrong, 0);
}

TEST(ProofRules, RigorousLimitsOnThePlaneProveOnlyWhatHolds)
{
    // A box whose corner is the double nearest pi/2, just under 90 degrees,
    // is not within [90, 180]; every paving of the plane at the usual
    // precisions, with and without a ceiling.
    for (bool ceiling : {false, true})
        for (double precision : {0.05, 0.01, 0.002}) {
            ArmScene s = RigorousWithout({90.0, 180.0}, {45.0, 90.0});
            s.ceilingEnabled = ceiling;
            EXPECT_EQ(FalseLimitProofs(s, Finals(s, 3.0, Domain(), precision, kSiviaQueue), "plane"), 0)
                << precision << (ceiling ? " under a ceiling of 3" : "");
        }
    for (double n : {46.0, -46.0, 1.0, 179.0, 180.0, -180.0, 0.5}) {
        for (const JointLimit& limit : {JointLimit{-kInfinity, n}, JointLimit{n, kInfinity}}) {
            const ArmScene s = RigorousWithout(limit, limit);
            EXPECT_EQ(FalseLimitProofs(s, Finals(s, 0.0, Domain(), 0.002), "plane"), 0) << n;
        }
    }
}

TEST(ProofRules, AnInfiniteLowerLimitLeavesNegativeAnglesWithin)
{
    for (bool rigorous : {false, true}) {
        ArmScene s = BuiltInScene();
        s.rigorous = rigorous;
        s.ceilingEnabled = false;
        s.second = {-kInfinity, 10.0};
        const box domain = MakeBox(0.5, 1.0, -3.0, -1.0);
        const SiviaStats stats =
            Pave(domain, FeasibilityTest(s, 0.0), PavingOrder::DepthFirst, 0.05, PavingControl{}, nullptr).stats;
        EXPECT_EQ(stats.red, 1) << rigorous;
        EXPECT_EQ(stats.blue + stats.yellow, 0) << rigorous;
    }
}

// Above the arm's reach (3.5) a ceiling changes nothing, however high.
TEST(ProofRules, ACeilingAboveTheReachChangesNothing)
{
    for (bool rigorous : {false, true})
        for (double ceiling : {1e4, 99999.0, 1e5, 1e6, 1e10, 1e100, 1e300}) {
            ArmScene s = BuiltInScene();
            s.rigorous = rigorous;
            const std::vector<Painted> with = Finals(s, ceiling, Domain(), 0.05, kSiviaQueue);
            s.ceilingEnabled = false;
            const std::vector<Painted> without = Finals(s, ceiling, Domain(), 0.05, kSiviaQueue);
            EXPECT_EQ(with, without) << ceiling << (rigorous ? " rigorous" : "");
        }
}

// Heights checked exactly where the arm's points are exact: the arm lying
// flat (first angle 0, second 0) has both ends at height 0, and is at or
// below every ceiling from 0 up, above every one below it.
TEST(ProofRules, AFlatArmIsDecidedAtEveryCeiling)
{
    for (bool rigorous : {false, true})
        for (double ceiling : {0.0, 1e-300, 1.0, 1e5, 1e300, -1e-300, -1.0, -1e300}) {
            ArmScene s = BuiltInScene();
            s.rigorous = rigorous;
            const box flat = MakeBox(0.0, 0.0, 0.0, 0.0);
            const SiviaStats stats =
                Pave(flat, FeasibilityTest(s, ceiling), PavingOrder::DepthFirst, 0.05, PavingControl{}, nullptr).stats;
            if (ceiling >= 0.0)
                EXPECT_EQ(stats.red, 1) << ceiling << " " << rigorous;
            else
                EXPECT_EQ(stats.blue, 1) << ceiling << " " << rigorous;
        }
}
