// The paving thread: paves through the paver's context-carrying entries and
// reports its progress and outcome through atomics.
#include "BackgroundPaving.h"

#include "PavingPlay.h"

#include <chrono>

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
    PavingControl control;
    control.maxBoxes = maxBoxes_;
    control.ceiling = &ceiling_;
    control.scene = &scene_;
    control.cancel = &cancel_;
    control.progress = [this](long long boxes, int) { boxes_.store(boxes, std::memory_order_relaxed); };
    Outcome outcome = Outcome::Finished;
    try {
        if (product_ == Product::Image)
            PaveDomain(bitmap_, view_.Shown(), mode_, precision_, nullptr, &control);
        else
            paints_ = PavingPlay::Record(view_, mode_, precision_, control);
    } catch (const PavingTooFine&) {
        outcome = Outcome::TooFine;
    } catch (const PavingCancelled&) {
        outcome = Outcome::Finished;  // nobody reads an abandoned paving
    } catch (const std::exception&) {
        outcome = Outcome::TooFine;  // out of memory: the part painted stays
    }
    outcome_.store(outcome, std::memory_order_release);
}
