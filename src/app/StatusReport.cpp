// The status line's rules: a note holds the line a while against progress
// and the box under the pointer, which also waits while anything else has
// the line.
#include "StatusReport.h"

#include "Arm.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <utility>

StatusReport::StatusReport(std::function<void(const std::string&)> write, std::function<bool()> pointerMayReport)
    : write_(std::move(write)), pointerMayReport_(std::move(pointerMayReport))
{}

void StatusReport::Report(Source source, const std::string& text)
{
    // A text that must wait is dropped, not queued; its source has to report again once the hold
    // is over.
    const auto now = std::chrono::steady_clock::now();
    switch (source) {
    case Source::Progress:
        if (now < noteHeldUntil_)
            return;
        break;
    case Source::Pointer:
        if (now < noteHeldUntil_ || !pointerMayReport_())
            return;
        break;
    case Source::Note:
        // Each note restarts the hold: notes at 0 s and 3 s keep progress and the pointer's box
        // off until 7 s.
        noteHeldUntil_ = now + std::chrono::seconds(kStatusNoteSeconds);
        break;
    // These write over a note without ending its hold, so progress still waits out the remaining
    // seconds.
    case Source::Outcome:
    case Source::Play:
        break;
    }
    write_(text);
}

std::string StatusReport::Reason(const std::vector<ConstraintVerdict>& rules, SiviaRow row,
                                 const armscene::ArmScene& scene)
{
    if (row == srFeasible)
        return "";
    // The verdict to look for: false explains an infeasible box, undecided explains an undecided
    // one. The first rule that has it gives the reason, so the order of the rules decides which of
    // several is named.
    const tribool wanted = row == srInfeasible ? tribool(false) : tribool();
    const bool certain = row == srInfeasible;
    for (const ConstraintVerdict& rule : rules) {
        if (!(rule.verdict == wanted))
            continue;
        const auto obstacle = [&scene](std::size_t i) {
            // One branch makes a new string, so the conditional yields a temporary copy, which the
            // const reference keeps alive to the end of the lambda. An index past the scene's list
            // counts as unnamed: index 1 then gives "obstacle 2".
            const std::string& name = i < scene.obstacles.size() ? scene.obstacles[i].name : std::string();
            return name.empty() ? "obstacle " + std::to_string(i + 1) : "\"" + name + "\"";
        };
        switch (rule.kind) {
        case ConstraintVerdict::Kind::FirstLimit:
            return certain ? "the first angle is beyond its limits" : "the first angle may be beyond its limits";
        case ConstraintVerdict::Kind::SecondLimit:
            return certain ? "the second angle is beyond its limits" : "the second angle may be beyond its limits";
        case ConstraintVerdict::Kind::Elbow:
            return certain ? "the elbow is above the ceiling" : "the elbow may be above the ceiling";
        case ConstraintVerdict::Kind::Tip:
            return certain ? "the tip is above the ceiling" : "the tip may be above the ceiling";
        case ConstraintVerdict::Kind::FirstLink:
            return (certain ? "the first link meets " : "the first link may meet ") + obstacle(rule.obstacle);
        case ConstraintVerdict::Kind::SecondLink:
            return (certain ? "the second link meets " : "the second link may meet ") + obstacle(rule.obstacle);
        }
    }
    // No rule had the wanted verdict; BoxText leaves out "because" when the reason is empty.
    return "";
}

std::string StatusReport::BoxText(const LocatedBox& box, const std::string& reason)
{
    // Enough decimals for three significant digits of the box's width.
    const double width = std::min(Degrees(box.hi1 - box.lo1), Degrees(box.hi2 - box.lo2));
    // The floor of the logarithm is the place of the first significant digit. A width of 11.3
    // degrees gives 2 - 1 = 1 decimal and 0.05 gives 2 + 2 = 4, while 250 needs none. The bounds
    // keep wide boxes from a negative count and very narrow ones to 15 decimals.
    const int decimals = std::min(15, std::max(0, 2 - static_cast<int>(std::floor(std::log10(width)))));
    const auto degrees = [decimals](double radians) {
        return std::string(FloatToStrF(Degrees(radians), ffFixed, 18, decimals).c_str()) + kDegreeSign;
    };
    const char* verdict = box.row == srFeasible     ? "feasible (true)"
                          : box.row == srInfeasible ? "infeasible (false)"
                                                    : "undecided";
    // Both angles share the decimals of the narrower side, so the wider one may show more digits
    // than it needs.
    return "Box under the pointer: alpha " + degrees(box.lo1) + " to " + degrees(box.hi1) + ", beta " +
           degrees(box.lo2) + " to " + degrees(box.hi2) + ": " + verdict +
           (reason.empty() ? std::string() : " because " + reason) + ", " + std::to_string(box.cuts) +
           (box.cuts == 1 ? " cut" : " cuts");
}
