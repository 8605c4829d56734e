// The paver's painting entry points: each builds the feasibility test from
// the ceiling and scene sources (or a control's own), and runs Pave with the
// observer that paints what it asks for.
#include "Sivia.h"

#include "PlaneView.h"

#include <limits>

constinit repere pavingFrame;
constinit const interval NonPositive(-100000.0, 0.0);
constinit const interval NonNegative(0.0, 100000.0);

namespace {

// The ceiling's height when nobody has handed one down, and where the robot
// test reads it.
constinit const double ownCeiling = 0.0;
constinit const double* ceilingSource = &ownCeiling;

// The built-in scene, the robot test's until an owner hands one down.
const armscene::ArmScene builtInScene = armscene::BuiltInScene();
const armscene::ArmScene* sceneSource = &builtInScene;

// No budget: what the entries pave within when their caller gives none.
const PavingControl& Unlimited()
{
    static const PavingControl unlimited = [] {
        PavingControl control;
        control.maxBoxes = kUnlimitedBoxes;
        return control;
    }();
    return unlimited;
}

// Paves `X` in `mode` with the sources' test (or `control`'s), within
// `control`'s budget (none when null), telling `observer` (when not null) of
// every paint. `stats`, when not null, is reset and then filled, also when
// the paving stops early, which raises the budget's exception.
void PaveMode(const box& X, int mode, double precision, SiviaStats* stats, PavingObserver* observer,
              const PavingControl* control)
{
    if (stats)
        *stats = SiviaStats{};
    const std::optional<PavingOrder> order = OrderOfMode(mode);
    if (!order)
        return;
    const PavingResult result =
        Pave(X, SourcesTest(control), *order, precision, control ? *control : Unlimited(), observer);
    if (stats)
        *stats = result.stats;
    switch (result.outcome) {
    case PavingOutcome::Complete:
        return;
    case PavingOutcome::TooFine:
        throw PavingTooFine(precision, control->maxBoxes);
    case PavingOutcome::OutOfTime:
        throw PavingOutOfTime();
    case PavingOutcome::Cancelled:
        throw PavingCancelled();
    }
}

// Paves into `frame` (copied into pavingFrame, through which every paint
// goes).
void PaveInto(repere& frame, box& X, int mode, double precision, SiviaStats* stats, const PavingControl* control)
{
    pavingFrame = frame;
    FramePainter painter(pavingFrame);
    PaveMode(X, mode, precision, stats, &painter, control);
}

}  // namespace

void SetCeilingSource(const double* ceiling) { ceilingSource = ceiling ? ceiling : &ownCeiling; }

const double* CeilingSource() { return ceilingSource; }

void SetSceneSource(const armscene::ArmScene* scene) { sceneSource = scene ? scene : &builtInScene; }

const armscene::ArmScene* SceneSource() { return sceneSource; }

FeasibilityTest SourcesTest(const PavingControl* control)
{
    const armscene::ArmScene& scene = control && control->scene ? *control->scene : *sceneSource;
    const double* ceiling = control && control->ceiling ? control->ceiling : ceilingSource;
    return FeasibilityTest(scene, *ceiling);
}

std::optional<PavingOrder> OrderOfMode(int mode)
{
    if (mode == kSiviaRecursive)
        return PavingOrder::DepthFirst;
    if (mode == kSiviaQueue)
        return PavingOrder::BreadthFirst;
    return std::nullopt;
}

tribool RobotTest(box& b) { return SourcesTest()(b); }

void SiviaRecursive(box& X, double precision)
{
    FramePainter painter(pavingFrame);
    Pave(X, SourcesTest(), PavingOrder::DepthFirst, precision, Unlimited(), &painter);
}

void SiviaQueue(box X, double precision)
{
    FramePainter painter(pavingFrame);
    Pave(X, SourcesTest(), PavingOrder::BreadthFirst, precision, Unlimited(), &painter);
}

void Sivia(repere& frame, box& X, int mode, double precision)
{
    pavingFrame = frame;
    if (mode == kSiviaRecursive)
        SiviaRecursive(X, precision);
    else if (mode == kSiviaQueue)
        SiviaQueue(X, precision);
}

void Sivia(repere& frame, box& X, int mode, double precision, SiviaStats* stats)
{
    PaveInto(frame, X, mode, precision, stats, nullptr);
}

void SiviaPave(box& X, int mode, double precision, SiviaStats* stats, PavingObserver* observer)
{
    PaveMode(X, mode, precision, stats, observer, nullptr);
}

void SiviaPave(box& X, int mode, double precision, SiviaStats* stats, PavingObserver* observer,
               const PavingControl* control)
{
    PaveMode(X, mode, precision, stats, observer, control);
}

void PaveDomain(TImage* image, box& domain, int mode, double precision, SiviaStats* stats, const PavingControl* control)
{
    const PlaneView view(domain);
    if (view.IsHome()) {
        repere frame(image, inf(domain[1]), sup(domain[1]), inf(domain[2]), sup(domain[2]));
        frame.DrawBox(domain, clWhite, clWhite, bsSolid);
        PaveInto(frame, domain, mode, precision, stats, control);
        return;
    }
    // Any other view paints through its own mapping (see PlaneView).
    ViewPainter painter(*image, view);
    painter.Clear();
    PaveMode(domain, mode, precision, stats, &painter, control);
}

void PaveConfigurationSpace(TImage* image, box& domain, int mode, double precision, SiviaStats* stats,
                            const PavingControl* control)
{
    domain[1] = interval(-kPi, kPi);
    domain[2] = interval(-kPi, kPi);
    PaveDomain(image, domain, mode, precision, stats, control);
}

void PaveDomain(TBitmap& bitmap, const box& domain, int mode, double precision, SiviaStats* stats,
                const PavingControl* control)
{
    ViewPainter painter(bitmap, PlaneView(domain));
    painter.Clear();
    const box paved(domain);
    PaveMode(paved, mode, precision, stats, &painter, control);
}

void PaveConfigurationSpace(TBitmap& bitmap, int mode, double precision, const PavingControl* control)
{
    PaveDomain(bitmap, PlaneView().Shown(), mode, precision, nullptr, control);
}

bool SiviaLocate(const box& X, double precision, double a1, double a2, LocatedBox& found)
{
    const auto holds = [&](const box& b) {
        return inf(b[1]) <= a1 && a1 <= sup(b[1]) && inf(b[2]) <= a2 && a2 <= sup(b[2]);
    };
    if (X.empty || X.dim != 2 || !holds(X))
        return false;
    const FeasibilityTest test = SourcesTest();
    box current(X), first(X), second(X);
    int cuts = 0;
    for (;;) {
        // As the paver decides: a decided box takes its verdict's row, a
        // narrow one the undecided row; any other is cut.
        const tribool verdict = test(current);
        if (verdict != tribool() || IsNarrow(current[widest(current)], precision)) {
            const SiviaRow row = RowOfVerdict(verdict);
            found = LocatedBox{inf(current[1]), sup(current[1]), inf(current[2]), sup(current[2]), row, cuts};
            return true;
        }
        bisect(current, first, second);
        ++cuts;
        current = holds(second) ? second : first;
    }
}
