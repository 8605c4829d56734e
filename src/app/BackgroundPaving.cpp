// The paving thread: paves the view with its own copy of a feasibility test
// and reports its progress and outcome through atomics.
#include "BackgroundPaving.h"

#include "PavingPlay.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

BackgroundPaving::BackgroundPaving(int width, int height, const PlaneView& view, int mode, double precision,
                                   long long maxBoxes, const FeasibilityTest& test)
    : BackgroundPaving(Product::Image, width, height, view, mode, precision, maxBoxes, test)
{}

BackgroundPaving::BackgroundPaving(Product product, const PlaneView& view, int mode, double precision,
                                   long long maxBoxes, const FeasibilityTest& test)
    : BackgroundPaving(product, 0, 0, view, mode, precision, maxBoxes, test)
{}

BackgroundPaving::BackgroundPaving(Product product, int width, int height, const PlaneView& view, int mode,
                                   double precision, long long maxBoxes, const FeasibilityTest& test)
    : product_(product), view_(view), mode_(mode), precision_(precision), maxBoxes_(maxBoxes), test_(test)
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
    // The paving reads only what this object owns.
    PavingControl control;
    control.maxBoxes = maxBoxes_;
    control.cancel = &cancel_;
    // Every core but the one the window answers on (an image's paving only:
    // a recording watches every paint, which one thread makes).
    control.jobs = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()) - 1);
    control.progress = [this](long long boxes, int) { boxes_.store(boxes, std::memory_order_relaxed); };
    const std::optional<PavingOrder> order = OrderOfMode(mode_);
    const box paved = view_.Shown();
    Outcome outcome = Outcome::Finished;
    try {
        PavingResult result;
        if (product_ == Product::Image) {
            ViewPainter painter(bitmap_, PlaneView(paved));
            PavingCollector collector(paved);
            if (!order)
                painter.Clear();
            else
                result = PaveAndPaint(
                    paved, test_, *order, precision_, control, painter, [&painter] { painter.Clear(); }, &collector);
            paving_ = collector.Take();
        } else {
            PaintRecording recording;
            result = PavingPlay::Record(view_, mode_, precision_, test_, control, recording);
            if (result.outcome == PavingOutcome::Complete)
                paints_ = std::move(recording);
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
