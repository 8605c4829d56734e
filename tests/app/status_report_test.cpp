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

}  // namespace
