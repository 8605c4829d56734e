// The status line's rules: a note holds the line against progress and the
// box under the pointer, which also waits while something else has the
// line; every other text is written at once.
#include "StatusReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Source = StatusReport::Source;

TEST(StatusReport, WritesEachTextUnlessItsSourceMustWait)
{
    struct Step {
        Source source;
        const char* text;
        bool pointerMay;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* shown;
    };
    const Case cases[] = {
        {"progress after an outcome",
         {{Source::Outcome, "done", true}, {Source::Progress, "1024 boxes", true}},
         "1024 boxes"},
        {"progress after a note",
         {{Source::Note, "Play speed", true}, {Source::Progress, "1024 boxes", true}},
         "Play speed"},
        {"an outcome after a note", {{Source::Note, "Play speed", true}, {Source::Outcome, "", true}}, ""},
        {"the play after a note", {{Source::Note, "Play speed", true}, {Source::Play, "Playing", true}}, "Playing"},
        {"the pointer's box while allowed", {{Source::Outcome, "x", true}, {Source::Pointer, "Box", true}}, "Box"},
        {"the pointer's box while the line is taken",
         {{Source::Play, "Playing", false}, {Source::Pointer, "Box", false}},
         "Playing"},
        {"the pointer's box after a note", {{Source::Note, "Zoomed", true}, {Source::Pointer, "Box", true}}, "Zoomed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string line = "(untouched)";
        bool pointerMay = true;
        StatusReport status([&line](const std::string& text) { line = text; }, [&pointerMay] { return pointerMay; });
        for (const Step& s : c.steps) {
            pointerMay = s.pointerMay;
            status.Report(s.source, s.text);
        }
        EXPECT_EQ(line, c.shown);
    }
}

TEST(StatusReport, NamesABoxWithThreeSignificantDigitsOfItsWidth)
{
    constexpr double kPi = 3.14159265358979323846;
    const auto degree = [kPi](double d) { return d * kPi / 180; };
    const std::string deg(1, kDegreeSign);
    LocatedBox b{};
    b.lo1 = degree(28.125), b.hi1 = degree(39.375), b.lo2 = degree(-21.09375), b.hi2 = degree(2.8125);
    b.row = srFeasible, b.cuts = 3;
    EXPECT_EQ(StatusReport::BoxText(b), "Box under the pointer: alpha 28.1" + deg + " to 39.4" + deg + ", beta -21.1" +
                                            deg + " to 2.8" + deg + ": feasible (true), 3 cuts");
    b.lo1 = degree(1.0), b.hi1 = degree(1.0 + 1e-4), b.lo2 = degree(0), b.hi2 = degree(90);
    b.row = srUndecided, b.cuts = 1;
    EXPECT_EQ(StatusReport::BoxText(b), "Box under the pointer: alpha 1.000000" + deg + " to 1.000100" + deg +
                                            ", beta 0.000000" + deg + " to 90.000000" + deg + ": undecided, 1 cut");
}

// Why a box has its row: the first rule false all over it, or the first
// undecided one; obstacles by name or number. Checked against boxes whose
// geometry decides each rule plainly (the built-in arm, links 2 and 1.5).
TEST(StatusReport, GivesTheReasonOfEachVerdict)
{
    constexpr double kPi = 3.14159265358979323846;
    const auto deg = [kPi](double d) { return d * kPi / 180; };
    armscene::ArmScene scene = armscene::BuiltInScene();
    armscene::Obstacle lamp;
    lamp.kind = armscene::Obstacle::Kind::Disc;
    lamp.name = "lamp";
    lamp.centre = {1.0, -1.0};
    lamp.radius = 0.3;
    armscene::Obstacle unnamed = lamp;
    unnamed.name.clear();
    unnamed.centre = {-3.0, -0.15};
    scene.obstacles = {lamp, unnamed};
    const FeasibilityTest test(scene, 1.0);
    struct Case {
        const char* what;
        double a1, a2, b1, b2;  // degrees
        SiviaRow row;
        const char* reason;
    };
    const Case cases[] = {
        {"below the first limit", -20, -10, 0, 10, srInfeasible, "the first angle is beyond its limits"},
        // The elbow 2 sin(alpha) from 1.97 to 2, above a ceiling of 1.
        {"the elbow above the ceiling", 80, 100, -170, -150, srInfeasible, "the elbow is above the ceiling"},
        // The elbow from 0.35 to 0.42, the tip 1.76 to 1.9.
        {"the tip above the ceiling", 10, 12, 60, 70, srInfeasible, "the tip is above the ceiling"},
        // The limit comes first, before the lamp the first link goes through.
        {"the first link through the lamp", -46, -44, 0, 1, srInfeasible, "the first angle is beyond its limits"},
        // The tip from 0.86 to 1.42.
        {"the tip near the ceiling", 10, 12, 10, 30, srUndecided, "the tip may be above the ceiling"},
        {"feasible", 10, 12, -100, -98, srFeasible, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box b(2, true);
        b[1] = interval(deg(c.a1), deg(c.a2));
        b[2] = interval(deg(c.b1), deg(c.b2));
        EXPECT_EQ(StatusReport::Reason(test.Constraints(b), c.row, scene), c.reason);
    }
    // Without limits on the first angle, the lamp (named) and the other
    // obstacle (by its number) are met.
    scene.first = {-armscene::kInfinity, armscene::kInfinity};
    const FeasibilityTest open(scene, 2.3);  // above every link end here
    box b(2, true);
    b[1] = interval(deg(-46), deg(-44));
    b[2] = interval(deg(0), deg(1));
    EXPECT_EQ(StatusReport::Reason(open.Constraints(b), srInfeasible, scene), "the first link meets \"lamp\"");
    b[1] = interval(deg(179), deg(180));
    b[2] = interval(deg(10), deg(11));
    EXPECT_EQ(StatusReport::Reason(open.Constraints(b), srInfeasible, scene), "the second link meets obstacle 2");
}

}  // namespace
