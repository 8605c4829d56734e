// The paving thread: paves through the paver's context-carrying entry and
// reports its progress and outcome through atomics.
#include "BackgroundPaving.h"

BackgroundPaving::BackgroundPaving(int width, int height, const PlaneView& view, int mode, double precision,
                                   long long maxBoxes, double ceiling, const armscene::ArmScene& scene)
    : view_(view),
      precision_(precision), maxBoxes_(maxBoxes), ceiling_(ceiling), scene_(scene)
{
    bitmap_.SetSize(width, height);
    bitmap_.Canvas();  // made here rather than on the paving's thread
    thread_ = std::thread([this, mode] { Run(mode); });
}

BackgroundPaving::~BackgroundPaving()
{
    cancel_.store(true, std::memory_order_relaxed);
    thread_.join();
}

void BackgroundPaving::Run(int mode)
{
    PavingControl control;
    control.maxBoxes = maxBoxes_;
    control.ceiling = &ceiling_;
    control.scene = &scene_;
    control.cancel = &cancel_;
    control.progress = [this](long long boxes, int) { boxes_.store(boxes, std::memory_order_relaxed); };
    Outcome outcome = Outcome::Finished;
    try {
        PaveDomain(bitmap_, view_.Shown(), mode, precision_, nullptr, &control);
    } catch (const PavingTooFine&) {
        outcome = Outcome::TooFine;
    } catch (const PavingCancelled&) {
        outcome = Outcome::Finished;  // nobody reads an abandoned paving
    } catch (const std::exception&) {
        outcome = Outcome::TooFine;  // out of memory: the part painted stays
    }
    outcome_.store(outcome, std::memory_order_release);
}
