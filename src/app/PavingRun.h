// The window's pavings of its view and the recordings of its plays. Each is
// made at once on the window's thread while that takes at most half a frame
// (kForegroundBoxes boxes and kForegroundTime); one that does not finish
// there starts again on a thread of its own (BackgroundPaving), which a
// timer looks at until it is done. The status line hears of its progress,
// of a paving stopped at its budget, and of a play refused.
#pragma once

#include "Feasibility.h"
#include "BackgroundPaving.h"
#include "PavingPlay.h"
#include "PlaneView.h"
#include "Sivia.h"
#include "Timers.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A paving that needs more boxes than this, or more time than half a frame
// (the other half draws the working space and the labels), goes on on a
// thread of its own instead of holding up the window; so does the
// recording of a play.
constexpr long long kForegroundBoxes = 50'000;
constexpr std::chrono::milliseconds kForegroundTime{8};
// How often the window looks at work on its own thread, milliseconds.
constexpr unsigned kPavingPollMs = 40;
// A play records at most this many boxes: about 500,000 paints, 20 MB,
// recorded within about a tenth of a second.
constexpr long long kPlayMaxBoxes = 250'000;

class PavingRun {
public:
    // What is paved: a view in a mode at a precision (the view's own), within
    // a budget, with a feasibility test, onto an image of a size.
    struct Job {
        PlaneView view;
        int mode;
        double precision;
        long long maxBoxes;
        FeasibilityTest test;
        int width, height;
    };
    // What the window does with the outcomes.
    struct Events {
        std::function<void(const TBitmap&)> paved;        // a paving made behind it is done
        std::function<void(PaintRecording)> recorded;     // a play's paints are recorded
        std::function<void(const std::string&)> refused;  // a play is refused, and why
        // The status line's text: a paving's progress (`progress`), or its
        // outcome.
        std::function<void(const std::string&, bool progress)> status;
    };

    explicit PavingRun(Events events);
    // Abandons what runs behind the window and waits for its threads.
    ~PavingRun();
    PavingRun(const PavingRun&) = delete;
    PavingRun& operator=(const PavingRun&) = delete;

    // How the window paves a job into its own image: under the control it is
    // given, telling the watcher of every paint.
    using PaveHere = std::function<PavingResult(const PavingControl&, PavingObserver& watcher)>;
    // Paves `job` through `paveHere` for up to a frame; past that, again
    // behind the window. A paving still running is abandoned for this one.
    // A budget reached here (at most the foreground share) stops the
    // paving, as one reached behind the window does.
    void Pave(const Job& job, const PaveHere& paveHere);
    // Records the paints of `job` for a play, here for up to a frame or
    // behind the window; `recorded` or `refused` follows, at once or later.
    // A paving known to need more boxes than the job's budget is refused at
    // once.
    void Record(const Job& job);

    // Abandons the recording under way, or everything under way.
    void DropRecording() { recording_.reset(); }
    void Abandon();

    bool Behind() const { return background_ != nullptr; }
    bool Recording() const { return recording_ != nullptr; }
    // Whether the last paving stopped at its budget (its image is partial).
    bool BudgetStopped() const { return budgetStopped_; }
    // The final boxes of the last paving once it is done (those classified
    // within its budget when it stopped there); none while it runs behind
    // the window.
    const Paving& Shown() const { return shown_; }

    // Waits for what runs behind the window (everything, or the recording
    // alone) and takes it (for tests and saving).
    void FinishAll();
    void FinishRecording();

private:
    void Tick();
    void ShowBudgetStop(double precision, long long maxBoxes);

    Events events_;
    std::unique_ptr<BackgroundPaving> background_;
    std::unique_ptr<BackgroundPaving> recording_;
    Paving shown_;
    TTimer timer_;
    // Boxes the last paving classified (at least), 0 while unknown.
    long long lastBoxes_ = 0;
    bool budgetStopped_ = false;
};

// The note that refuses a play of a paving at `precision` needing more than
// `maxBoxes` boxes.
std::string TooLongToPlay(double precision, long long maxBoxes);
