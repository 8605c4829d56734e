// The SIVIA paver: one classification rule, two orders.
//
// Both orders classify a box the same way (its verdict's row when the test
// decides, the undecided row when it is narrow, else a bisection across its
// widest component) and differ only in the order in which they visit boxes.
// Their cores are templates over whether an observer is told of the paints,
// so that a paving nobody watches spends nothing on reporting.
//
// Neither order allocates per box: the queue keeps the components of its
// boxes in contiguous arrays, and the recursion reuses one pair of half boxes
// per depth (see PaveQueue and HalfPool). What is classified, painted and in
// which order is exactly as with a queue of whole boxes and fresh halves for
// every bisection.
#include "Paver.h"

#include "FeasibilityEvaluation.h"
#include "ParallelPaving.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the paving keeps besides its boxes: counts, budget, and the observer.
template <bool kObserved>
struct Sink {
    SiviaStats& stats;
    PavingObserver* observer;
    const PavingControl* control;  // null: no budget, no progress
    double precision;
    bool watchesHalves;
    long long classified = 0;

    // Called before each box is classified, with the number of bisections
    // that made it: keeps the paving within its budget.
    void Classifying(std::size_t depth)
    {
        if (!control) {
            ++classified;
            return;
        }
        if (control->cancel && control->cancel->load(std::memory_order_relaxed))
            throw PavingCancelled();
        if (classified >= control->maxBoxes)
            throw PavingTooFine(precision, control->maxBoxes);
        if (control->deadline && classified % kDeadlineInterval == 0 &&
            std::chrono::steady_clock::now() >= *control->deadline)
            throw PavingOutOfTime();
        ++classified;
        if (control->progress && classified % kProgressInterval == 0)
            control->progress(classified, static_cast<int>(depth));
    }

    // A box painted in its final row.
    void Final(const box& b, SiviaRow row, std::size_t depth, std::size_t waiting)
    {
        stats.CountFinal(b, row);
        if constexpr (kObserved)
            observer->OnPaint(b, row, static_cast<int>(depth), waiting);
    }

    // A half of a bisection, painted as it joins the waiting boxes.
    void Half(const box& b, std::size_t depth, std::size_t waiting)
    {
        if constexpr (kObserved)
            if (watchesHalves)
                observer->OnPaint(b, srHalf, static_cast<int>(depth), waiting);
    }
};

// widest and bisect for a box of the plane whose halves already have two
// components (those of the pool): the same component, and the same fields in
// both halves (dim, empty, the components and the marks, as a box's
// assignment copies them, then the split at the midpoint), inline.
int WidestOf(const box& b)
{
    if (b.dim == 2)
        return width(b[2]) > width(b[1]) ? 2 : 1;  // a NaN width never wins
    return widest(b);
}
void BisectAt(const box& src, box& first, box& second, int k)
{
    if (src.dim != 2 || first.dim != 2 || second.dim != 2) {
        bisect_at(src, first, second, k);
        return;
    }
    for (box* half : {&first, &second}) {
        half->empty = src.empty;
        half->comp[0] = src.comp[0];
        half->comp[1] = src.comp[1];
        for (int i = 0; i < box::mark_count; ++i)
            half->marks[i] = src.marks[i];
    }
    const double m = mid(src[k]);
    set_sup(first[k], m);
    set_inf(second[k], m);
}

// Components of a queued box, stored field for field (a plain record, so
// that storing and growing never goes through the normalising copy
// constructor of `interval`). `cut` marks the component the box was cut
// across.
struct StoredInterval {
    double lo;
    double hi;
    bool proper;
    bool empty;
    bool cut;
};

// Loads the components of a box stored at `at` into `b`, field for field,
// and returns the index of the component it was cut across.
int Load(box& b, const StoredInterval* stored)
{
    int cut = 1;
    for (std::int32_t i = 0; i < b.dim; ++i) {
        const StoredInterval& s = stored[i];
        interval& c = b.comp[i];
        c.lo = s.lo;
        c.hi = s.hi;
        c.proper = s.proper;
        c.empty = s.empty;
        if (s.cut)
            cut = i + 1;
    }
    return cut;
}

// Appends the components of `b`, marking component `cut`. The caller has
// reserved the room.
void Store(std::vector<StoredInterval>& queue, const box& b, int cut)
{
    for (std::int32_t i = 1; i <= b.dim; ++i) {
        const interval& c = b[i];
        queue.push_back(StoredInterval{c.lo, c.hi, c.proper, c.empty, i == cut});
    }
}

// The queue's two arrays. Each thread keeps one pair between its pavings,
// so that a paving reuses the memory the previous one already touched:
// fresh pages are otherwise most of what a fine breadth-first paving spends
// outside the robot test.
struct QueueArrays {
    std::vector<StoredInterval> level;  // bisected boxes whose halves are at the front
    std::vector<StoredInterval> next;   // bisected boxes whose halves are at the back
    bool inUse = false;

    void Release()
    {
        std::vector<StoredInterval>().swap(level);
        std::vector<StoredInterval>().swap(next);
    }
};
thread_local QueueArrays threadQueue;

// Arrays larger than this (together) are given back when a paving ends,
// so that one very fine paving does not keep its memory for the program's
// life.
constexpr std::size_t kKeptQueueBytes = std::size_t{64} << 20;

// The arrays one paving uses: the thread's pair, or a pair of its own when
// another paving on the same thread holds that (one started from an
// observer, say). Emptied on the way in, handed back on the way out,
// normally or by an exception.
class QueueLease {
public:
    QueueLease() : arrays_(threadQueue.inUse ? own_ : threadQueue)
    {
        arrays_.inUse = true;
        arrays_.level.clear();
        arrays_.next.clear();
    }
    ~QueueLease()
    {
        const std::size_t kept = (arrays_.level.capacity() + arrays_.next.capacity()) * sizeof(StoredInterval);
        if (kept > kKeptQueueBytes)
            arrays_.Release();
        arrays_.inUse = false;
    }
    QueueLease(const QueueLease&) = delete;
    QueueLease& operator=(const QueueLease&) = delete;

    QueueArrays& operator*() { return arrays_; }

private:
    QueueArrays own_;
    QueueArrays& arrays_;
};

// Breadth first from a first-in first-out queue.
//
// The plain way to keep this queue is a std::list of whole boxes. Every box
// that enters it is the initial box or a half of a box taken from it, and
// bisection copies `dim`, `empty` and `marks` from its source: all queued
// boxes share those with the initial box and differ only in their
// components. The two halves of a bisection enter the queue one right after
// the other. So this queue holds, for each bisected box, only that box's
// components and the component it was cut across, contiguously: when it
// reaches the front, its halves are rebuilt from it (the cut component's
// upper bound, then its lower bound, set to its midpoint) straight into the
// current box, one after the other. Boxes leave in the order they entered,
// so the queue is always the rest of one level (boxes made by k bisections)
// followed by the beginning of the next, kept as two arrays. A box is cut
// in place: its halves are painted from the current box itself, which the
// next load overwrites. Classification, the boxes painted and their order
// are those of the list of boxes. The queue needs no allocation per box and
// about a sixth of the list's memory, and its arrays are kept between
// pavings (QueueLease).
template <bool kObserved>
void PaveQueue(const box& initial, double precision, FeasibilityEvaluation& test, Sink<kObserved>& sink)
{
    QueueLease lease;
    std::vector<StoredInterval>& level = (*lease).level;
    std::vector<StoredInterval>& next = (*lease).next;
    const std::size_t dim = initial.dim > 0 ? static_cast<std::size_t>(initial.dim) : 0;
    box current(initial);  // the box being classified

    std::size_t depth = 0;       // bisections that made the current box
    std::size_t levelLeft = 0;   // halves still to classify in the current level, after the current box
    std::size_t nextHalves = 0;  // halves of the next level queued so far

    // The boxes waiting behind the current one.
    const auto waiting = [&] { return levelLeft + nextHalves; };

    // Classifies the current box: paints it, or queues it as a bisected box
    // and paints its two halves (leaving the second in the current box).
    const auto classify = [&]() {
        sink.Classifying(depth);
        const tribool verdict = test(current);
        if (verdict != tribool()) {
            sink.Final(current, RowOfVerdict(verdict), depth, kObserved ? waiting() : 0);
            return;
        }
        const int k = WidestOf(current);
        interval& c = current[k];
        if (IsNarrow(c, precision)) {
            sink.Final(current, srUndecided, depth, kObserved ? waiting() : 0);
            return;
        }
        const double m = mid(c);
        const std::size_t before = kObserved ? waiting() : 0;
        Store(next, current, k);
        nextHalves += 2;
        ++sink.stats.bisections;
        interval whole;
        whole = c;  // assignment: the fields as they are
        set_sup(c, m);
        sink.Half(current, depth + 1, before + 1);
        c = whole;
        set_inf(c, m);
        sink.Half(current, depth + 1, before + 2);
    };

    // The initial box, alone at level 0.
    next.reserve(dim);
    classify();
    while (!next.empty()) {
        ++depth;
        level.swap(next);
        next.clear();
        // Each bisected box yields at most two bisected halves.
        next.reserve(2 * level.size());
        levelLeft = nextHalves;
        nextHalves = 0;
        for (std::size_t at = 0; at < level.size(); at += dim) {
            const StoredInterval* parent = level.data() + at;
            int k = Load(current, parent);
            const double m = mid(current[k]);
            set_sup(current[k], m);
            --levelLeft;
            classify();
            k = Load(current, parent);
            set_inf(current[k], m);
            --levelLeft;
            classify();
        }
    }
}

// Boxes for the two halves made at each depth of the recursion, kept for the
// whole call so that a bisection reuses the arrays of the previous one.
class HalfPool {
public:
    box& At(std::size_t index, const box& like)
    {
        while (boxes_.size() <= index)
            boxes_.push_back(std::make_unique<box>(like));
        return *boxes_[index];
    }

private:
    std::vector<std::unique_ptr<box>> boxes_;
};

// Depth first. `waiting`: the second halves the recursion will come back to.
template <bool kObserved>
void PaveRecursive(const box& X, double precision, FeasibilityEvaluation& test, Sink<kObserved>& sink, HalfPool& pool,
                   std::size_t depth, std::size_t waiting)
{
    sink.Classifying(depth);
    const tribool verdict = test(X);
    if (verdict != tribool()) {
        sink.Final(X, RowOfVerdict(verdict), depth, waiting);
        return;
    }
    const int k = WidestOf(X);
    if (IsNarrow(X[k], precision)) {
        sink.Final(X, srUndecided, depth, waiting);
        return;
    }
    box& first = pool.At(2 * depth, X);
    box& second = pool.At(2 * depth + 1, X);
    BisectAt(X, first, second, k);
    ++sink.stats.bisections;
    sink.Half(first, depth + 1, waiting + 1);
    sink.Half(second, depth + 1, waiting + 2);
    PaveRecursive(first, precision, test, sink, pool, depth + 1, waiting + 1);
    PaveRecursive(second, precision, test, sink, pool, depth + 1, waiting);
}

template <bool kObserved>
void PaveIn(const box& X, FeasibilityEvaluation& test, PavingOrder order, double precision, Sink<kObserved>& sink)
{
    if (order == PavingOrder::DepthFirst) {
        HalfPool pool;
        PaveRecursive(X, precision, test, sink, pool, 0, 0);
    } else {
        PaveQueue(X, precision, test, sink);
    }
}

// Whether `control` limits or watches a paving at all.
bool Watched(const PavingControl& control)
{
    return control.maxBoxes != kUnlimitedBoxes || control.progress || control.cancel || control.deadline;
}

template <bool kObserved>
PavingResult PaveWith(const box& X, const FeasibilityTest& test, PavingOrder order, double precision,
                      const PavingControl& control, PavingObserver* observer)
{
    PavingResult result;
    FeasibilityEvaluation evaluation(test);
    Sink<kObserved> sink{result.stats, observer, Watched(control) ? &control : nullptr, precision,
                         observer && observer->WatchesHalves()};
    try {
        PaveIn(X, evaluation, order, precision, sink);
    } catch (const PavingTooFine&) {
        result.outcome = PavingOutcome::TooFine;
    } catch (const PavingOutOfTime&) {
        result.outcome = PavingOutcome::OutOfTime;
    } catch (const PavingCancelled&) {
        result.outcome = PavingOutcome::Cancelled;
    }
    result.classified = sink.classified;
    return result;
}

std::string TooFineMessage(double precision, long long maxBoxes)
{
    char text[160];
    std::snprintf(text, sizeof text, "a paving at precision %g needs more than %lld boxes, its budget", precision,
                  maxBoxes);
    return text;
}

}  // namespace

PavingTooFine::PavingTooFine(double precision, long long maxBoxes)
    : std::runtime_error(TooFineMessage(precision, maxBoxes)), precision_(precision), maxBoxes_(maxBoxes)
{}

SiviaColours SiviaRowColours(SiviaRow row)
{
    switch (row) {
    case srFeasible:
        return {clRed, clPurple};
    case srInfeasible:
        return {clBlue, clOlive};
    case srUndecided:
        return {clYellow, clPurple};
    case srHalf:
        break;
    }
    return {clWhite, clOlive};
}

PavingResult Pave(const box& X, const FeasibilityTest& test, PavingOrder order, double precision,
                  const PavingControl& control, PavingObserver* observer)
{
    if (control.jobs > 1)
        if (std::optional<PavingResult> result = PaveOnThreads(X, test, order, precision, control, observer))
            return *result;
    if (observer)
        return PaveWith<true>(X, test, order, precision, control, observer);
    return PaveWith<false>(X, test, order, precision, control, nullptr);
}

void ReleasePavingMemory()
{
    if (!threadQueue.inUse)
        threadQueue.Release();
}
