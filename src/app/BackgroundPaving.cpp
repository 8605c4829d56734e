// The paving thread: paves the view with a feasibility test of its own and
// reports its progress and outcome through atomics.
#include "BackgroundPaving.h"

#include "PavingPlay.h"

#include <chrono>
#include <optional>

BackgroundPaving::BackgroundPaving(int width, int height, const PlaneView& view, int mode, double precision,
                                   long long maxBoxes, double ceiling, const armscene::ArmScene& scene)
    : BackgroundPaving(Product::Image, width, height, view, mode, precision, maxBoxes, ceiling, scene)
{}

BackgroundPaving::BackgroundPaving(Product product, const PlaneView& view, int mode, double precision,
                                   long long maxBoxes, double ceiling, const armscene::ArmScene& scene)
    : BackgroundPaving(product, 0, 0, view, mode, precision, maxBoxes, ceiling, scene)
{}

BackgroundPaving::BackgroundPaving(Product product, int width, int height, const PlaneView& view, int mode,
                                   double precision, long long maxBoxes, double ceiling,
                                   const armscene::ArmScene& scene)
    : product_(product),
      view_(view),
      mode_(mode),
      precision_(precision),
      maxBoxes_(maxBoxes),
      ceiling_(ceiling),
      scene_(scene)
{
    if (product_ == Product::Image) {
        bitmap_.SetSize(width, height);
        bitmap_.Canvas();  // made here rather than on the paving's thread
    }
    thread_ = std::thread([this] { Run(); });
}

BackgroundPaving::~BackgroundPaving()
{
    cancel_.store(true, std::memory_order_relaxed);
    thread_.join();
}

void BackgroundPaving::Wait() const
{
    while (State() == Outcome::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BackgroundPaving::Run()
{
    // The paving reads only what this object owns: its test is built here
    // from the copies of the scene and the ceiling.
    const FeasibilityTest test(scene_, ceiling_);
    PavingControl control;
    control.maxBoxes = maxBoxes_;
    control.cancel = &cancel_;
    control.progress = [this](long long boxes, int) { boxes_.store(boxes, std::memory_order_relaxed); };
    const std::optional<PavingOrder> order = OrderOfMode(mode_);
    const box paved = view_.Shown();
    Outcome outcome = Outcome::Finished;
    try {
        PavingResult result;
        if (product_ == Product::Image) {
            ViewPainter painter(bitmap_, PlaneView(paved));
            painter.Clear();
            if (order)
                result = Pave(paved, test, *order, precision_, control, &painter);
        } else {
            PaintRecorder recorder;
            if (order)
                result = Pave(paved, test, *order, precision_, control, &recorder);
            if (result.outcome == PavingOutcome::Complete)
                paints_ = {std::move(recorder.paints), std::move(recorder.waiting)};
        }
        // An abandoned paving is read by nobody; one stopped by its budget
        // keeps the part painted.
        if (result.outcome == PavingOutcome::TooFine)
            outcome = Outcome::TooFine;
    } catch (const std::exception&) {
        outcome = Outcome::TooFine;  // out of memory: the part painted stays
    }
    outcome_.store(outcome, std::memory_order_release);
}
