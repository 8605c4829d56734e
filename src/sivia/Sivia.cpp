// The paver's painting entry points: PaveImage paints a paving with a test
// it is given; the others build the feasibility test from the ceiling and
// scene sources, and run Pave with the observer that paints what they ask
// for.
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

// Raises what ended a paving early, if anything did.
void RaiseOutcome(const PavingResult& result, double precision, const PavingControl* control)
{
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

// Paves `X` in `mode` with the sources' test, within `control`'s budget
// (none when null), telling `observer` (when not null) of every paint.
// `stats`, when not null, is reset and then filled, also when the paving
// stops early, which raises the budget's exception.
void PaveMode(const box& X, int mode, double precision, SiviaStats* stats, PavingObserver* observer,
              const PavingControl* control)
{
    if (stats)
        *stats = SiviaStats{};
    const std::optional<PavingOrder> order = OrderOfMode(mode);
    if (!order)
        return;
    const PavingResult result = Pave(X, SourcesTest(), *order, precision, control ? *control : Unlimited(), observer);
    if (stats)
        *stats = result.stats;
    RaiseOutcome(result, precision, control);
}

// The painter of a paving onto an image: through the plot frame over the
// whole plane (pavingFrame), or through a view's mapping.
class ImagePainter {
public:
    ImagePainter(TImage& image, const box& domain) : domain_(domain)
    {
        const PlaneView view(domain);
        if (view.IsHome()) {
            pavingFrame = repere(&image, inf(domain[1]), sup(domain[1]), inf(domain[2]), sup(domain[2]));
            frame_.emplace(pavingFrame);
        } else {
            view_.emplace(image, view);
        }
    }
    PavingObserver& Painter() { return frame_ ? static_cast<PavingObserver&>(*frame_) : *view_; }
    // The paved box in white.
    void Clear()
    {
        if (frame_)
            pavingFrame.DrawBox(domain_, clWhite, clWhite, bsSolid);
        else
            view_->Clear();
    }

private:
    const box domain_;
    std::optional<FramePainter> frame_;
    std::optional<ViewPainter> view_;
};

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

FeasibilityTest SourcesTest() { return FeasibilityTest(*sceneSource, *ceilingSource); }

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

PavingResult PaveImage(TImage& image, const box& domain, const FeasibilityTest& test, PavingOrder order,
                       double precision, const PavingControl& control, PavingObserver* watcher)
{
    ImagePainter painter(image, domain);
    return PaveAndPaint(
        domain, test, order, precision, control, painter.Painter(), [&painter] { painter.Clear(); }, watcher);
}

void PaveDomain(TImage* image, box& domain, int mode, double precision, SiviaStats* stats, const PavingControl* control)
{
    if (stats)
        *stats = SiviaStats{};
    const std::optional<PavingOrder> order = OrderOfMode(mode);
    if (!order) {
        ImagePainter(*image, domain).Clear();
        return;
    }
    const PavingResult result =
        PaveImage(*image, domain, SourcesTest(), *order, precision, control ? *control : Unlimited());
    if (stats)
        *stats = result.stats;
    RaiseOutcome(result, precision, control);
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
