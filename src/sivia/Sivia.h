// The robot constraint test and the SIVIA paver.
//
// `RobotTest` classifies a box of joint-angle configurations against the
// ceiling that its owner hands down (`SetCeilingSource`). `Sivia` paves a box: boxes
// proved feasible are painted red, infeasible blue, undecided ones are
// bisected until narrower than the precision and then painted yellow. Every
// paint goes through the unit's frame `pavingFrame`.
//
// Besides its painting entry points (Sivia, SiviaRecursive, SiviaQueue), the
// unit offers ways to observe a paving without reading pixels: counts and
// areas (`SiviaStats`), and the sequence of paints itself (`SiviaObserver`).
// They classify, bisect and order boxes exactly as the painting entry points
// do.
#pragma once

#include "Arm.h"
#include "ArmScene.h"
#include "Repere.h"
#include "box.h"
#include "interval.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>
#include <stdexcept>

// ---- Unit state (static storage, constant-initialised) ----------------------

// The frame of the latest `Sivia` call; every paint of the paver uses it.
extern repere pavingFrame;
// The half-lines [-100000, 0] and [0, 100000]: the robot test's verdicts
// agree with heights minus the ceiling, and first angles, checked against
// them wherever they lie within them.
extern const interval NonPositive;
extern const interval NonNegative;

// ---- Robot test ----------------------------------------------------------------

// Where the robot test reads the ceiling's height, each time it needs it.
// The owner of the ceiling hands down where it lives (the main window hands
// down its `ceiling` field when it is created, and takes it back when it is
// destroyed); it must stay valid while it is the source. Null hands the
// ceiling back to the paver's own height, 0, which is the source until
// someone hands one down.
void SetCeilingSource(const double* ceiling);
const double* CeilingSource();

// Where the robot test reads the scene: the arm's links, the joint limits,
// whether there is a ceiling, the obstacles, and whether its pavings use
// outward rounding. Handed down by its owner like the ceiling (the height
// still comes from the ceiling source: the scene's height is only where the
// owner starts). It must stay valid, and unchanged, while a paving runs. Null
// hands back the built-in scene: links 2 and 1.5, the first angle not
// negative, a ceiling, no obstacle.
void SetSceneSource(const armscene::ArmScene* scene);
const armscene::ArmScene* SceneSource();

// true: both link ends at or below the ceiling, the angles within their
// limits and both links clear of every obstacle, over the whole box; false:
// one of these fails everywhere in it; indeterminate otherwise. b[1] is the
// first angle, b[2] the second. With the built-in scene: both link ends at
// or below the ceiling and the first angle within [0, 180] degrees (on the plane
// [-pi, pi]: not negative).
tribool RobotTest(box& b);

// ---- Paver -----------------------------------------------------------------------

// Paving modes: depth first by recursion, breadth first from a FIFO queue.
constexpr int kSiviaRecursive = 0;
constexpr int kSiviaQueue = 1;
// The precision of the main window's paving.
constexpr double kPavingPrecision = 0.05;

// The rows of the paver's colour table.
enum SiviaRow {
    srFeasible,    // verdict true: clRed brush, clPurple pen
    srInfeasible,  // verdict false: clBlue brush, clOlive pen
    srUndecided,   // indeterminate and narrow: clYellow brush, clPurple pen
    srHalf,        // half just produced by a bisection: clWhite brush, clOlive pen
};
struct SiviaColours {
    TColor brush;
    TColor pen;
};
SiviaColours SiviaRowColours(SiviaRow row);

// Copies `frame` into `pavingFrame`; then mode 0 runs SiviaRecursive on `X`,
// mode 1 runs SiviaQueue on a copy of `X`, any other mode does nothing more.
// `X` is not changed; the image is not cleared first.
//
// Precision: a box is narrow when its width is below the precision (a NaN
// width counts as narrow). Two further rules make every call end:
//  - a precision that is not a positive number (zero, negative, NaN) makes
//    every box narrow: the initial box is classified and painted once;
//  - a box whose widest component has no double strictly between its bounds
//    and its midpoint (it cannot shrink by bisection: adjacent doubles, or
//    bounds so large that the midpoint overflows) counts as narrow.
// Neither rule changes anything for a positive precision above the spacing
// of doubles at the box's bounds, such as the update's 0.05.
void Sivia(repere& frame, box& X, int mode, double precision);

// The breadth-first paver keeps its queue's memory on each thread between
// pavings (up to 64 MiB; a paving that needed more gives it back when it
// ends). This gives it back now, for the calling thread.
void ReleasePavingMemory();

// Depth-first paving of `X` (not changed), painting through pavingFrame.
void SiviaRecursive(box& X, double precision);
// Breadth-first paving of its own copy of `X`, painting through pavingFrame.
void SiviaQueue(box X, double precision);

// What a paving did: numbers of boxes painted in each final row, number of
// bisections (each paints two halves in the half row), and the summed areas
// width(b[1]) * width(b[2]) of the boxes of each final row.
struct SiviaStats {
    long long red = 0;
    long long blue = 0;
    long long yellow = 0;
    long long bisections = 0;
    double redArea = 0.0;
    double blueArea = 0.0;
    double yellowArea = 0.0;
};

// As the four-argument Sivia (same paints in the same order); when `stats`
// is not null it is reset and then filled. With a null `stats` this is the
// four-argument entry.
void Sivia(repere& frame, box& X, int mode, double precision, SiviaStats* stats);

// A paving's limit and its signs of life. Each box the paver classifies
// (one that is painted in a final row, or bisected) counts one; a paving
// that would classify more than `maxBoxes` stops with PavingTooFine before
// the next one, leaving whatever it painted so far. The default keeps the
// breadth-first queue under about 1 GB (it holds at most about 100 bytes
// per box classified) and a paving to a few seconds.
constexpr long long kDefaultMaxBoxes = 10'000'000;
// Boxes between two calls of PavingControl::progress.
constexpr long long kProgressInterval = 1 << 10;
// Boxes between two looks at the clock when a paving has a deadline: a few
// microseconds of an ordinary paving, and a bounded overrun of a costly one.
constexpr long long kDeadlineInterval = 4;
struct PavingControl {
    long long maxBoxes = kDefaultMaxBoxes;  // at least 1
    // Called every kProgressInterval boxes with the number classified so far
    // and the number of bisections that made the current box; may be empty.
    std::function<void(long long boxes, int depth)> progress;
    // When set, what this paving's robot tests read instead of the ceiling
    // and scene sources: a paving on another thread takes copies of its
    // own, so that nothing it reads changes under it.
    const double* ceiling = nullptr;
    const armscene::ArmScene* scene = nullptr;
    // When set and true, the paving stops with PavingCancelled before the
    // next box it would classify (it is read once per box).
    const std::atomic<bool>* cancel = nullptr;
    // When set, the paving stops with PavingOutOfTime before the next box
    // it would classify once this moment has passed (looked at every
    // kDeadlineInterval boxes): a window paves in its own thread only for
    // as long as it can stay unanswering.
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

// Raised when a paving passes PavingControl::deadline.
class PavingOutOfTime : public std::runtime_error {
public:
    PavingOutOfTime() : std::runtime_error("the paving ran out of its time") {}
};

// Raised when a paving is abandoned through PavingControl::cancel.
class PavingCancelled : public std::runtime_error {
public:
    PavingCancelled() : std::runtime_error("the paving was abandoned") {}
};

// Raised when a paving would classify more boxes than its budget allows.
class PavingTooFine : public std::runtime_error {
public:
    PavingTooFine(double precision, long long maxBoxes);
    double Precision() const { return precision_; }
    long long MaxBoxes() const { return maxBoxes_; }

private:
    double precision_;
    long long maxBoxes_;
};

// Receives, in painting order, every box the paver would paint and its row.
class SiviaObserver {
public:
    virtual ~SiviaObserver() = default;
    virtual void Paint(const box& b, SiviaRow row) = 0;
};

// Classifies and bisects as Sivia does, without painting and without
// touching pavingFrame: `stats` (when not null) is reset and filled, and
// `observer` (when not null) receives each paint. Mode as for Sivia.
void SiviaPave(box& X, int mode, double precision, SiviaStats* stats, SiviaObserver* observer);
// As above, within the budget of `control` (none when it is null).
void SiviaPave(box& X, int mode, double precision, SiviaStats* stats, SiviaObserver* observer,
               const PavingControl* control);

// Paves any domain onto `image`, as the main window paves the configuration
// space: clears `image` by painting `domain` white, mapping the ranges of
// domain[1] (horizontal) and domain[2] (vertical) onto the whole image, and
// paves `domain` (not changed) into it. The whole plane [-pi, pi]^2 goes
// through Sivia (with `stats`) and the plot frame over it; any other domain
// through SiviaPave and the mapping of its PlaneView, which leaves
// pavingFrame alone. A zoomed view of the window is this paving of the
// zoomed ranges.
// With a `control`, the paving keeps to its budget (PavingTooFine); without,
// it has none.
void PaveDomain(TImage* image, box& domain, int mode, double precision, SiviaStats* stats,
                const PavingControl* control = nullptr);

// The main window's paving of the configuration space, for any mode and
// precision: sets both components of `domain` to [-pi, pi] and paves it
// onto `image` (PaveDomain). The window and the headless paver
// both paint through this, so they paint the same pixels. With a `control`,
// the paving keeps to its budget (PavingTooFine); without, it has none.
void PaveConfigurationSpace(TImage* image, box& domain, int mode, double precision, SiviaStats* stats,
                            const PavingControl* control = nullptr);

// The paving of `domain` painted into `bitmap` (which keeps its size) instead
// of an image control: cleared white, then each paint drawn with the pixels
// PaveDomain gives an image of that size. It touches no state that other
// pavings share (not pavingFrame), so it may run on a thread of its own when
// `control` carries the paving's ceiling and scene, and nobody else uses the
// bitmap meanwhile.
void PaveDomain(TBitmap& bitmap, const box& domain, int mode, double precision, SiviaStats* stats,
                const PavingControl* control);
// The same for the whole configuration space [-pi, pi] x [-pi, pi].
void PaveConfigurationSpace(TBitmap& bitmap, int mode, double precision, const PavingControl* control);

// One paint of a paving: the bounds of the box painted and its row.
struct RecordedPaint {
    double lo1, hi1, lo2, hi2;
    SiviaRow row;
};
// Keeps every paint of a paving, in order (for playing it back).
class PaintRecorder : public SiviaObserver {
public:
    void Paint(const box& b, SiviaRow row) override;
    std::vector<RecordedPaint> paints;
};

// The final box of a paving that holds a configuration.
struct LocatedBox {
    double lo1, hi1, lo2, hi2;
    SiviaRow row;  // srFeasible, srInfeasible or srUndecided
    int cuts;      // bisections that made it from the paved box
};
// Follows the paving of `X` at `precision` (either mode: both end in the same
// final boxes) down to the final box that holds (a1, a2), classifying only
// the boxes on the way: about one robot test per cut. A point on a cut goes
// to the second half, which is painted after the first. False when the
// point is outside X or not a number.
bool SiviaLocate(const box& X, double precision, double a1, double a2, LocatedBox& found);
