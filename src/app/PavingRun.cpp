// Pavings and recordings for the window: a frame's share on its thread, the
// rest behind it.
#include "PavingRun.h"

#include "PavingPlay.h"

#include <algorithm>
#include <cstdio>
#include <new>

std::string TooLongToPlay(double precision, long long maxBoxes)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "Too long to play: the paving at precision %g has more than %lld boxes. "
                  "Choose a coarser precision.",
                  precision, maxBoxes);
    return text;
}

namespace {
const char kNoMemoryToPlay[] = "Too long to play: not enough memory to record the paving.";
}  // namespace

PavingRun::PavingRun(Events events) : events_(std::move(events))
{
    timer_.SetInterval(kPavingPollMs);
    timer_.OnTimer = [this] { Tick(); };
}

PavingRun::~PavingRun()
{
    timer_.SetEnabled(false);
    Abandon();
}

void PavingRun::Abandon()
{
    recording_.reset();
    background_.reset();
}

void PavingRun::Pave(const Job& job, const PaveHere& paveHere)
{
    background_.reset();
    shown_ = Paving();
    budgetStopped_ = false;
    PavingControl control;
    control.maxBoxes = std::min(job.maxBoxes, kForegroundBoxes);
    control.deadline = std::chrono::steady_clock::now() + kForegroundTime;
    PavingCollector collector(job.view.Shown());
    const PavingResult result = paveHere(control, collector);
    shown_ = collector.Take();
    const bool stopped = result.outcome == PavingOutcome::TooFine;
    lastBoxes_ = stopped ? control.maxBoxes : result.classified;
    if (stopped && job.maxBoxes <= kForegroundBoxes) {
        ShowBudgetStop(job.precision, control.maxBoxes);
        return;
    }
    if (!stopped && result.outcome != PavingOutcome::OutOfTime)
        return;
    shown_ = Paving();
    background_ = std::make_unique<BackgroundPaving>(job.width, job.height, job.view, job.mode, job.precision,
                                                     job.maxBoxes, job.test);
    timer_.SetEnabled(true);
    Tick();
}

void PavingRun::Record(const Job& job)
{
    recording_.reset();
    const long long knownBoxes = background_ ? background_->Boxes() : lastBoxes_;
    if (knownBoxes > job.maxBoxes) {
        events_.refused(TooLongToPlay(job.precision, job.maxBoxes));
        return;
    }
    PavingControl control;
    control.maxBoxes = job.maxBoxes;
    control.deadline = std::chrono::steady_clock::now() + kForegroundTime;
    PaintRecording paints;
    try {
        switch (PavingPlay::Record(job.view, job.mode, job.precision, job.test, control, paints).outcome) {
        case PavingOutcome::TooFine:
            events_.refused(TooLongToPlay(job.precision, job.maxBoxes));
            return;
        case PavingOutcome::OutOfTime:
            recording_ = std::make_unique<BackgroundPaving>(BackgroundPaving::Product::Paints, job.view, job.mode,
                                                            job.precision, job.maxBoxes, job.test);
            timer_.SetEnabled(true);
            Tick();
            return;
        case PavingOutcome::Complete:
        case PavingOutcome::Cancelled:
            break;
        }
    } catch (const std::bad_alloc&) {
        events_.refused(kNoMemoryToPlay);
        return;
    }
    events_.recorded(std::move(paints));
}

void PavingRun::ShowBudgetStop(double precision, long long maxBoxes)
{
    budgetStopped_ = true;
    char text[200];
    std::snprintf(text, sizeof text,
                  "Precision %g needs more than %lld boxes: stopped there, the image shows the part done.", precision,
                  maxBoxes);
    events_.status(text, false);
}

void PavingRun::Tick()
{
    if (recording_) {
        const BackgroundPaving::Outcome outcome = recording_->State();
        if (outcome == BackgroundPaving::Outcome::Running) {
            char text[120];
            std::snprintf(text, sizeof text, "Recording the paving to play: %lld boxes so far...", recording_->Boxes());
            events_.status(text, true);
        } else {
            // The events may start a play, which abandons what runs here.
            const std::unique_ptr<BackgroundPaving> done = std::move(recording_);
            if (outcome == BackgroundPaving::Outcome::Finished)
                events_.recorded(done->TakePaints());
            else
                events_.refused(TooLongToPlay(done->Precision(), done->MaxBoxes()));
        }
    }
    if (!background_) {
        if (!recording_)
            timer_.SetEnabled(false);
        return;
    }
    const BackgroundPaving::Outcome outcome = background_->State();
    if (outcome == BackgroundPaving::Outcome::Running) {
        // A play being recorded has the status line.
        if (recording_)
            return;
        char text[120];
        std::snprintf(text, sizeof text, "Paving at precision %g: %lld boxes so far...", background_->Precision(),
                      background_->Boxes());
        events_.status(text, true);
        return;
    }
    if (!recording_)
        timer_.SetEnabled(false);
    const std::unique_ptr<BackgroundPaving> done = std::move(background_);
    shown_ = done->TakePaving();
    events_.paved(done->Bitmap());
    lastBoxes_ = outcome == BackgroundPaving::Outcome::TooFine ? done->MaxBoxes() : done->Boxes();
    if (outcome == BackgroundPaving::Outcome::TooFine)
        ShowBudgetStop(done->Precision(), done->MaxBoxes());
    else if (!recording_)
        events_.status("", false);
}

void PavingRun::FinishAll()
{
    if (recording_)
        recording_->Wait();
    if (background_)
        background_->Wait();
    Tick();
}

void PavingRun::FinishRecording()
{
    if (!recording_)
        return;
    recording_->Wait();
    Tick();
}
