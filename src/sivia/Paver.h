// The SIVIA paver as a function of values: it classifies the paved box with
// a feasibility test, paints boxes proved feasible in the feasible row,
// infeasible in the infeasible row, and bisects undecided ones (painting
// both halves in the half row) until they are narrow, then paints them in
// the undecided row. Every paint goes to one observer, with the box's depth
// and the number of boxes waiting; the paving returns its counts and how it
// ended.
#pragma once

#include "Feasibility.h"
#include "Graphics.h"
#include "box.h"
#include "interval.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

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

    // Counts a box painted in its final row, and its area.
    void CountFinal(const box& b, SiviaRow row)
    {
        const double area = width(b[1]) * width(b[2]);
        switch (row) {
        case srFeasible:
            ++red;
            redArea += area;
            break;
        case srInfeasible:
            ++blue;
            blueArea += area;
            break;
        default:
            ++yellow;
            yellowArea += area;
            break;
        }
    }
};

// A paving's limit and its signs of life. Each box the paver classifies
// (one that is painted in a final row, or bisected) counts one; a paving
// that would classify more than `maxBoxes` stops before the next one,
// leaving whatever it painted so far. The default keeps the breadth-first
// queue under about 1 GB (it holds at most about 100 bytes per box
// classified) and a paving to a few seconds.
constexpr long long kDefaultMaxBoxes = 10'000'000;
// No limit on the boxes a paving classifies.
constexpr long long kUnlimitedBoxes = std::numeric_limits<long long>::max();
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
    // When set and true, the paving stops before the next box it would
    // classify (it is read once per box).
    const std::atomic<bool>* cancel = nullptr;
    // When set, the paving stops before the next box it would classify once
    // this moment has passed (looked at every kDeadlineInterval boxes): a
    // window paves in its own thread only for as long as it can stay
    // unanswering.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // The threads a paving may use. With more than one, a paving without a
    // deadline whose observer watches final boxes only is spread over that
    // many threads and gives the very boxes, order, counts and areas of the
    // paving on one thread (see ParallelPaving.h); progress is then told
    // from the calling thread every few tens of milliseconds.
    int jobs = 1;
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

// Receives, in painting order, every box the paver paints: the box, its
// row, its depth (the bisections that made it from the paved box) and the
// boxes waiting to be classified once this paint is made (breadth first,
// the queue's length; depth first, the second halves the recursion will
// come back to). A box painted in a final row is no longer waiting; each
// half of a bisection joins the waiting boxes as it is painted. An observer
// made to watch final boxes only is not told of the halves.
class PavingObserver {
public:
    enum class Watches { AllPaints, FinalBoxes };
    explicit PavingObserver(Watches watches = Watches::AllPaints) : watches_(watches) {}
    virtual ~PavingObserver() = default;
    virtual void OnPaint(const box& b, SiviaRow row, int depth, std::size_t waiting) = 0;
    bool WatchesHalves() const { return watches_ == Watches::AllPaints; }

private:
    Watches watches_;
};

// An observer that needs only each box and its row.
class SiviaObserver : public PavingObserver {
public:
    virtual void Paint(const box& b, SiviaRow row) = 0;
    void OnPaint(const box& b, SiviaRow row, int /*depth*/, std::size_t /*waiting*/) final { Paint(b, row); }
};

// The order in which boxes are classified: depth first (each box's halves
// before anything else, the first half's whole paving before the second's)
// or breadth first (a first-in first-out queue). Both end in the same final
// boxes.
enum class PavingOrder { DepthFirst, BreadthFirst };

// How a paving ended: it classified every box, or stopped before the next
// one (its budget of boxes spent, past its deadline, or cancelled).
enum class PavingOutcome { Complete, TooFine, OutOfTime, Cancelled };

struct PavingResult {
    SiviaStats stats;
    PavingOutcome outcome = PavingOutcome::Complete;
    long long classified = 0;  // boxes classified
};

// The row of a box painted with `verdict` once it is not to be bisected:
// feasible for true, infeasible for false, undecided otherwise.
inline SiviaRow RowOfVerdict(const tribool& verdict)
{
    if (verdict == tribool(true))
        return srFeasible;
    if (verdict == tribool(false))
        return srInfeasible;
    return srUndecided;
}

// Whether a box whose widest component is `widest` is narrow, and painted
// undecided rather than bisected: its width below the precision (a NaN width
// counts as narrow). Two further rules make every paving end:
//  - a precision that is not a positive number (zero, negative, NaN) makes
//    every box narrow: the initial box is classified and painted once;
//  - a box whose widest component has no double strictly between its bounds
//    and its midpoint (it cannot shrink by bisection: adjacent doubles, or
//    bounds so large that the midpoint overflows) counts as narrow.
// Neither rule changes anything for a positive precision above the spacing
// of doubles at the box's bounds, such as the window's 0.05.
inline bool IsNarrow(const interval& widest, double precision)
{
    if (!(width(widest) >= precision) || !(precision > 0.0))
        return true;
    const double m = mid(widest);
    return !(m > inf(widest) && m < sup(widest));
}

// Paves `X` (not changed) with `test` in `order` down to `precision`,
// within `control`'s budget, reporting every
// paint to `observer` (none when null). Exceptions from the observer or an
// allocation reach the caller, after the paints made so far.
PavingResult Pave(const box& X, const FeasibilityTest& test, PavingOrder order, double precision,
                  const PavingControl& control, PavingObserver* observer);

// The breadth-first paver keeps its queue's memory on each thread between
// pavings (up to 64 MiB; a paving that needed more gives it back when it
// ends). This gives it back now, for the calling thread.
void ReleasePavingMemory();
