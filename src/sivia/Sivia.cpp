// The robot constraint test and the SIVIA paver.
//
// Both paving variants share one classification rule and differ only in the
// order in which they visit boxes. Their cores take a `PaintSink` that
// decides what a paint does: draw through pavingFrame (the painting entries),
// count into SiviaStats, or tell an observer.
//
// Neither variant allocates per box: the queue keeps the components of its
// boxes in contiguous arrays, and the recursion reuses one pair of half boxes
// per depth (see PaveQueue and HalfPool). What is classified, painted and in
// which order is exactly as with a queue of whole boxes and fresh halves for
// every bisection.
#include "Sivia.h"

#include "PlaneView.h"

#include "Geometry.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

constinit repere pavingFrame;
constinit const interval NonPositive(-100000.0, 0.0);
constinit const interval NonNegative(0.0, 100000.0);

namespace {

// The ceiling's height when nobody has handed one down, and where the robot
// test reads it.
constinit const double ownCeiling = 0.0;
constinit const double* ceilingSource = &ownCeiling;

// The standard sine through a small direct-mapped cache keyed by the bits of
// the argument. A paving asks for the sines of few distinct values, again
// and again (neighbouring boxes share their bounds): about 300 distinct
// arguments among 5,500 calls at precision 0.05. A hit returns the value
// std::sin gave for those very bits, so the results are the same.
class SineCache {
public:
    SineCache()
    {
        // Every slot starts holding the sine of one fixed argument.
        const double seed = 0.0;
        const Slot initial{Bits(seed), std::sin(seed)};
        for (Slot& slot : slots_)
            slot = initial;
    }

    double operator()(double v)
    {
        const std::uint64_t bits = Bits(v);
        Slot& slot = slots_[(bits * kHashMultiplier) >> (64 - kSlotBits)];
        if (slot.bits != bits) {
            slot.bits = bits;
            slot.value = std::sin(v);
        }
        return slot.value;
    }

private:
    static constexpr int kSlotBits = 10;  // 1024 slots, 16 KiB
    static constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;
    struct Slot {
        std::uint64_t bits;
        double value;
    };
    static std::uint64_t Bits(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    std::array<Slot, std::size_t{1} << kSlotBits> slots_;
};

// The plain standard sine, for a single test.
struct StandardSine {
    double operator()(double v) const { return std::sin(v); }
};

// [L1] x sin(x1) for the last x1 seen: a cache of a pure function, whose hit
// needs the same bits in every field of x1 (and, within one paving, the same
// link and rounding). Within one paving, boxes taken one after the other
// often share b[1] (the two halves of a split across component 2).
class FirstLinkMemo {
public:
    template <class Rounding, class ScalarSine>
    const interval& Height(double link, const interval& x1, ScalarSine& scalar_sin)
    {
        if (!valid_ || !identical(x1, arg_)) {
            arg_ = x1;
            height_ = mul<Rounding>(interval(link), sin_with<Rounding>(x1, scalar_sin));
            valid_ = true;
        }
        return height_;
    }

private:
    bool valid_ = false;
    interval arg_;
    interval height_;
};

// The built-in scene, the robot test's until an owner hands one down.
const armscene::ArmScene builtInScene = armscene::BuiltInScene();
const armscene::ArmScene* sceneSource = &builtInScene;

// A joint limit in degrees, as the robot test checks an angle in radians
// against it: a box lies within the limit when it lies within [withinLo,
// withinHi], beyond it when it shares no value with [reachLo, reachHi]. Rounded
// to nearest both are the limit converted as Radians converts it; rounded
// outward the first is the real limit rounded inward and the second the real
// limit rounded outward, so that neither verdict is claimed on the strength
// of a rounding. An infinite end is no bound on that side. A limit so narrow
// that nothing lies within it once rounded inward proves nothing within.
struct LimitCheck {
    double withinLo, withinHi;
    double reachLo, reachHi;
    bool canBeWithin;

    LimitCheck(const armscene::JointLimit& limit, bool outward)
    {
        if (outward) {
            const RadianBounds lo = RadiansEnclosed(limit.lo), hi = RadiansEnclosed(limit.hi);
            withinLo = lo.up, withinHi = hi.down;
            reachLo = lo.down, reachHi = hi.up;
        } else {
            withinLo = reachLo = Radians(limit.lo);
            withinHi = reachHi = Radians(limit.hi);
        }
        canBeWithin = withinLo <= withinHi;
    }

    // As inside(x, limit): false when x is certainly beyond the limit, true
    // when certainly within, indeterminate otherwise.
    tribool Verdict(const interval& x) const
    {
        if (sup(x) < reachLo || inf(x) > reachHi || x.empty)
            return tribool(false);
        if (canBeWithin && inf(x) >= withinLo && sup(x) <= withinHi)
            return tribool(true);
        return tribool();
    }
};

// Whether every height of `h` is at or below the ceiling (true), none is
// (false), or some are. The heights are compared with the ceiling itself:
// in either rounding the comparison of two doubles is exact, and for any
// finite ceiling. (Comparing h - ceiling with the half-line [-100000, 0]
// would call a whole paving infeasible under a ceiling of a million.) The
// verdict equals that of h - ceiling against the half-line whenever the
// difference lies within it: the rounded difference of two doubles has the
// sign of the exact one.
inline tribool AtOrBelow(const interval& h, double ceiling)
{
    if (sup(h) <= ceiling)
        return tribool(true);
    if (inf(h) > ceiling)
        return tribool(false);
    return tribool();
}

// The scene as one paving's robot tests read it, prepared once.
struct PreparedScene {
    const armscene::ArmScene* scene;
    const double* ceiling;  // where the height is read
    bool firstLimited, secondLimited;
    LimitCheck firstLimit, secondLimit;
    std::vector<armscene::Shape<interval>> shapes;  // in the scene's rounding

    PreparedScene(const armscene::ArmScene& s, const double* c)
        : scene(&s),
          ceiling(c),
          firstLimited(!s.first.Unlimited()),
          secondLimited(!s.second.Unlimited()),
          firstLimit(s.first, s.rigorous),
          secondLimit(s.second, s.rigorous),
          shapes(s.rigorous ? armscene::ShapesOf<armscene::IntervalArithmetic<round_outward, StandardSine>>(s)
                            : armscene::ShapesOf<armscene::IntervalArithmetic<round_to_nearest, StandardSine>>(s))
    {}
};

// What one paving keeps between its robot tests: the scene and ceiling of
// the paving's control when it has them, else the sources'.
struct PavingCaches {
    explicit PavingCaches(const PavingControl* control)
        : scene(control && control->scene ? *control->scene : *sceneSource,
                control && control->ceiling ? control->ceiling : ceilingSource)
    {}
    PreparedScene scene;
    SineCache sine;
    FirstLinkMemo firstLink;
};

// The robot test, on a box that it does not change.
//
// With the built-in scene the test is defined as evaluating, in this order:
// e2 = (([2] x sin(b[1])) + ([1.5] x sin(b[2] + b[1]))) - [ceiling];
// verdict 1 = inside(e2, NonPositive); e1 = ([2] x sin(b[1])) - [ceiling],
// afresh; verdict 3 = inside(b[1], NonNegative); verdict 2 = inside(e1,
// NonPositive); and the result tri_and(tri_and(verdict 1, verdict 2),
// verdict 3). Every one of these operations is a pure function of its
// operands, and tri_and is commutative and associative, so the result is
// the same, bit for bit, when
//  - [2] x sin(b[1]) is computed once (or taken from the memo) and used in
//    both e1 and e2: a fresh evaluation gives the very same interval;
//    likewise one point interval of the ceiling serves both;
//  - the evaluation stops at the first false verdict, since tri_and is false
//    whenever either operand is: verdict 3 needs no sine, verdict 2 only the
//    sine of b[1].
// The sines are most of the paver's time; this computes a third of them or
// fewer, and within a paving most of those come from the caches above.
// Each expression keeps its defined shape exactly: the constant point interval
// is the left operand of each product, the first link's term comes before
// the second's, and the sine of x1 + x2 is the interval sine of the interval
// sum b[2] + b[1]. Two rules are sounder than the literal sequence, and give
// its verdicts wherever it is right (the tests compare them with it):
//  - a height is compared with the ceiling itself (AtOrBelow) rather than
//    through h - ceiling against [-100000, 0], which called every box
//    infeasible once the heights lay 100000 below the ceiling;
//  - the first angle is checked against the built-in limit [0, 180] degrees,
//    the feasible range: on the plane [-pi, pi] that is the same verdict as
//    "not negative", and past pi it no longer calls the arm feasible.
//
// A scene widens this: its link lengths take the place of 2 and 1.5, its
// first limit that of [0, 180], a limit on the second angle and the
// obstacles add verdicts, and a scene without a ceiling drops verdicts 1
// and 2. The rounding policy is the scene's; under outward rounding the
// limits are rounded as LimitCheck says.
// The obstacles' verdict, with the geometry's arithmetic inlined into one
// body (the compiler would otherwise call each small interval operation).
template <class Rounding, class ScalarSine>
[[gnu::flatten]] tribool ObstaclesVerdict(const box& b, const PreparedScene& prepared, ScalarSine& scalar_sin)
{
    using Arithmetic = armscene::IntervalArithmetic<Rounding, ScalarSine>;
    const Arithmetic arithmetic{scalar_sin};
    const auto links = armscene::Links(arithmetic, *prepared.scene, b[1], b[2]);
    return armscene::ArmClear<Arithmetic>(links, prepared.shapes);
}

template <class Rounding, class ScalarSine>
tribool Verdict(const box& b, const PreparedScene& prepared, FirstLinkMemo& memo, ScalarSine& scalar_sin)
{
    const armscene::ArmScene& scene = *prepared.scene;
    tribool verdict(true);
    if (prepared.firstLimited) {
        verdict = prepared.firstLimit.Verdict(b[1]);
        if (verdict == tribool(false))
            return verdict;
    }
    if (prepared.secondLimited) {
        verdict = tri_and(verdict, prepared.secondLimit.Verdict(b[2]));
        if (verdict == tribool(false))
            return verdict;
    }
    if (scene.ceilingEnabled) {
        const double ceiling = *prepared.ceiling;
        const interval& w = memo.Height<Rounding>(scene.firstLink, b[1], scalar_sin);
        const tribool verdict2 = AtOrBelow(w, ceiling);
        if (verdict2 == tribool(false))
            return verdict2;
        const interval s = add<Rounding>(b[2], b[1]);
        const interval t = sin_with<Rounding>(s, scalar_sin);
        const interval u = mul<Rounding>(interval(scene.secondLink), t);
        const interval h = add<Rounding>(w, u);
        const tribool verdict1 = AtOrBelow(h, ceiling);
        verdict = tri_and(tri_and(verdict1, verdict2), verdict);
        if (verdict == tribool(false))
            return verdict;
    }
    if (!prepared.shapes.empty())
        verdict = tri_and(verdict, ObstaclesVerdict<Rounding>(b, prepared, scalar_sin));
    return verdict;
}

// The verdict with the rounding the scene asks for.
template <class ScalarSine>
tribool Verdict(const box& b, const PreparedScene& prepared, FirstLinkMemo& memo, ScalarSine& scalar_sin)
{
    if (prepared.scene->rigorous)
        return Verdict<round_outward>(b, prepared, memo, scalar_sin);
    return Verdict<round_to_nearest>(b, prepared, memo, scalar_sin);
}

tribool Verdict(const box& b, PavingCaches& caches) { return Verdict(b, caches.scene, caches.firstLink, caches.sine); }

tribool Verdict(const box& b)
{
    const PreparedScene prepared(*sceneSource, ceilingSource);
    FirstLinkMemo memo;
    StandardSine sine;
    return Verdict(b, prepared, memo, sine);
}

// What a paint of the paver does.
struct PaintSink {
    bool draw = false;                       // paint through pavingFrame
    SiviaStats* stats = nullptr;             // counts and areas
    SiviaObserver* observer = nullptr;       // told of each paint
    const PavingControl* control = nullptr;  // budget and progress; none when null
    double precision = 0.0;                  // for the budget's report
    mutable long long classified = 0;        // boxes classified so far

    // Called before each box is classified, with the number of bisections
    // that made it: keeps the paving within its budget.
    void Classifying(std::size_t depth) const
    {
        if (!control)
            return;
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

    void Paint(const box& b, SiviaRow row) const
    {
        if (draw) {
            const SiviaColours c = SiviaRowColours(row);
            pavingFrame.DrawBox(b, c.brush, c.pen, bsSolid);
        }
        if (stats) {
            switch (row) {
            case srFeasible:
                ++stats->red;
                stats->redArea += Area(b);
                break;
            case srInfeasible:
                ++stats->blue;
                stats->blueArea += Area(b);
                break;
            case srUndecided:
                ++stats->yellow;
                stats->yellowArea += Area(b);
                break;
            case srHalf:
                break;
            }
        }
        if (observer)
            observer->Paint(b, row);
    }

    void Bisected() const
    {
        if (stats)
            ++stats->bisections;
    }

    static double Area(const box& b) { return width(b[1]) * width(b[2]); }
};

// The row of a classified box that is not to be bisected.
SiviaRow FinalRow(const tribool& verdict)
{
    if (verdict == tribool(true))
        return srFeasible;
    if (verdict == tribool(false))
        return srInfeasible;
    return srUndecided;
}

// Bisection could still shrink the box: the midpoint of its widest
// component lies strictly between that component's bounds.
bool Splittable(const box& b)
{
    const interval& c = b[widest(b)];
    const double m = mid(c);
    return m > inf(c) && m < sup(c);
}

// A box is narrow when its width is below the precision, a NaN width
// counting as narrow. So that every paving ends, a precision that is not a
// positive number, or a box that bisection cannot shrink, is narrow too.
bool Narrow(const box& b, double w, double precision)
{
    if (!(w >= precision))
        return true;
    if (!(precision > 0.0))
        return true;
    return !Splittable(b);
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

// Breadth first from a first-in first-out queue (SiviaQueue's algorithm).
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
void PaveQueue(const box& initial, double precision, const PaintSink& sink)
{
    QueueLease lease;
    std::vector<StoredInterval>& level = (*lease).level;
    std::vector<StoredInterval>& next = (*lease).next;
    const std::size_t dim = initial.dim > 0 ? static_cast<std::size_t>(initial.dim) : 0;
    box current(initial);  // the box being classified
    PavingCaches caches(sink.control);

    std::size_t depth = 0;  // bisections that made the current box

    // Classifies the current box: paints it, or queues it as a bisected box
    // and paints its two halves (leaving the second in the current box).
    const auto classify = [&]() {
        sink.Classifying(depth);
        const tribool verdict = Verdict(current, caches);
        if (verdict != tribool()) {
            sink.Paint(current, FinalRow(verdict));
            return;
        }
        const int k = widest(current);
        interval& c = current[k];
        const double w = width(c);
        const double m = mid(c);
        // Narrow, as for the recursion: below the precision (NaN too), a
        // precision that is not positive, or no double strictly between a
        // bound of the widest component and its midpoint.
        if (!(w >= precision) || !(precision > 0.0) || !(m > inf(c) && m < sup(c))) {
            sink.Paint(current, srUndecided);
            return;
        }
        Store(next, current, k);
        sink.Bisected();
        interval whole;
        whole = c;  // assignment: the fields as they are
        set_sup(c, m);
        sink.Paint(current, srHalf);
        c = whole;
        set_inf(c, m);
        sink.Paint(current, srHalf);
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
        for (std::size_t at = 0; at < level.size(); at += dim) {
            const StoredInterval* parent = level.data() + at;
            int k = Load(current, parent);
            const double m = mid(current[k]);
            set_sup(current[k], m);
            classify();
            k = Load(current, parent);
            set_inf(current[k], m);
            classify();
        }
    }
}

// Boxes for the two halves made at each depth of the recursion, kept for the
// whole call so that a bisection reuses the arrays of the previous one.
class HalfPool {
public:
    explicit HalfPool(const PavingControl* control) : caches(control) {}
    PavingCaches caches;  // shared by the whole recursion

    box& At(std::size_t index, const box& like)
    {
        while (boxes_.size() <= index)
            boxes_.push_back(std::make_unique<box>(like));
        return *boxes_[index];
    }

private:
    std::vector<std::unique_ptr<box>> boxes_;
};

// Depth first (SiviaRecursive's algorithm).
void PaveRecursive(const box& X, double precision, const PaintSink& sink, HalfPool& pool, std::size_t depth)
{
    sink.Classifying(depth);
    const double w = max_width(X);
    if (Narrow(X, w, precision)) {
        sink.Paint(X, FinalRow(Verdict(X, pool.caches)));
        return;
    }
    const tribool verdict = Verdict(X, pool.caches);
    if (verdict != tribool()) {
        sink.Paint(X, FinalRow(verdict));
        return;
    }
    box& first = pool.At(2 * depth, X);
    box& second = pool.At(2 * depth + 1, X);
    bisect(X, first, second);
    sink.Bisected();
    sink.Paint(first, srHalf);
    sink.Paint(second, srHalf);
    PaveRecursive(first, precision, sink, pool, depth + 1);
    PaveRecursive(second, precision, sink, pool, depth + 1);
}

void PaveRecursive(const box& X, double precision, const PaintSink& sink)
{
    HalfPool pool(sink.control);
    PaveRecursive(X, precision, sink, pool, 0);
}

// Runs the mode's variant; any other mode does nothing.
void Pave(const box& X, int mode, double precision, const PaintSink& sink)
{
    if (mode == kSiviaRecursive) {
        PaveRecursive(X, precision, sink);
    } else if (mode == kSiviaQueue) {
        const box copy(X);  // the queue variant works on its own copy
        PaveQueue(copy, precision, sink);
    }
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

void SetCeilingSource(const double* ceiling) { ceilingSource = ceiling ? ceiling : &ownCeiling; }

const double* CeilingSource() { return ceilingSource; }

void SetSceneSource(const armscene::ArmScene* scene) { sceneSource = scene ? scene : &builtInScene; }

const armscene::ArmScene* SceneSource() { return sceneSource; }

tribool RobotTest(box& b) { return Verdict(b); }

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

void SiviaRecursive(box& X, double precision)
{
    PaintSink sink;
    sink.draw = true;
    PaveRecursive(X, precision, sink);
}

void ReleasePavingMemory()
{
    if (!threadQueue.inUse)
        threadQueue.Release();
}

void SiviaQueue(box X, double precision)
{
    PaintSink sink;
    sink.draw = true;
    PaveQueue(X, precision, sink);
}

void Sivia(repere& frame, box& X, int mode, double precision)
{
    pavingFrame = frame;
    if (mode == kSiviaRecursive)
        SiviaRecursive(X, precision);
    else if (mode == kSiviaQueue)
        SiviaQueue(X, precision);
}

namespace {

// Paves into the frame, counting into `stats` and keeping to the budget of
// `control` when given; with neither, through the plain painting entries.
void PaveInto(repere& frame, box& X, int mode, double precision, SiviaStats* stats, const PavingControl* control)
{
    if (!stats && !control) {
        Sivia(frame, X, mode, precision);
        return;
    }
    pavingFrame = frame;
    if (stats)
        *stats = SiviaStats{};
    PaintSink sink;
    sink.draw = true;
    sink.stats = stats;
    sink.control = control;
    sink.precision = precision;
    Pave(X, mode, precision, sink);
}

}  // namespace

void Sivia(repere& frame, box& X, int mode, double precision, SiviaStats* stats)
{
    PaveInto(frame, X, mode, precision, stats, nullptr);
}

void SiviaPave(box& X, int mode, double precision, SiviaStats* stats, SiviaObserver* observer)
{
    SiviaPave(X, mode, precision, stats, observer, nullptr);
}

void SiviaPave(box& X, int mode, double precision, SiviaStats* stats, SiviaObserver* observer,
               const PavingControl* control)
{
    if (stats)
        *stats = SiviaStats{};
    PaintSink sink;
    sink.stats = stats;
    sink.observer = observer;
    sink.control = control;
    sink.precision = precision;
    Pave(X, mode, precision, sink);
}

namespace {

// Draws each paint on a canvas of W x H pixels, through a view's mapping.
class ViewPainter : public SiviaObserver {
public:
    ViewPainter(TCanvas& canvas, int W, int H, const PlaneView& view) : canvas_(canvas), W_(W), H_(H), view_(view) {}

    void Paint(const box& b, SiviaRow row) override
    {
        const SiviaColours c = SiviaRowColours(row);
        view_.Paint(canvas_, W_, H_, b, c.brush, c.pen);
    }

    void Clear() { view_.Clear(canvas_, W_, H_, clWhite); }

private:
    TCanvas& canvas_;
    const int W_, H_;
    const PlaneView& view_;
};

}  // namespace

void PaveDomain(TImage* image, box& domain, int mode, double precision, SiviaStats* stats, const PavingControl* control)
{
    const PlaneView view(domain);
    if (view.IsHome()) {
        repere frame(image, inf(domain[1]), sup(domain[1]), inf(domain[2]), sup(domain[2]));
        frame.DrawBox(domain, clWhite, clWhite, bsSolid);
        PaveInto(frame, domain, mode, precision, stats, control);
        return;
    }
    // Any other view paints through its own mapping (see PlaneView).
    ViewPainter painter(*image->Canvas(), image->ClientWidth(), image->ClientHeight(), view);
    painter.Clear();
    SiviaPave(domain, mode, precision, stats, &painter, control);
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
    const PlaneView view(domain);
    ViewPainter painter(*bitmap.Canvas(), bitmap.Width(), bitmap.Height(), view);
    painter.Clear();
    box paved(domain);
    SiviaPave(paved, mode, precision, stats, &painter, control);
}

void PaveConfigurationSpace(TBitmap& bitmap, int mode, double precision, const PavingControl* control)
{
    PaveDomain(bitmap, PlaneView().Shown(), mode, precision, nullptr, control);
}

void PaintRecorder::Paint(const box& b, SiviaRow row)
{
    paints.push_back(RecordedPaint{inf(b[1]), sup(b[1]), inf(b[2]), sup(b[2]), row});
}

bool SiviaLocate(const box& X, double precision, double a1, double a2, LocatedBox& found)
{
    const auto holds = [&](const box& b) {
        return inf(b[1]) <= a1 && a1 <= sup(b[1]) && inf(b[2]) <= a2 && a2 <= sup(b[2]);
    };
    if (X.empty || X.dim != 2 || !holds(X))
        return false;
    PavingCaches caches(nullptr);
    box current(X), first(X), second(X);
    int cuts = 0;
    for (;;) {
        // As both pavers decide: a narrow box takes its verdict's row; a
        // wide one its verdict's row when there is one, else it is cut.
        const bool narrow = Narrow(current, max_width(current), precision);
        const tribool verdict = Verdict(current, caches);
        if (narrow || verdict != tribool()) {
            found = LocatedBox{inf(current[1]), sup(current[1]), inf(current[2]), sup(current[2]), FinalRow(verdict),
                               cuts};
            return true;
        }
        bisect(current, first, second);
        ++cuts;
        current = holds(second) ? second : first;
    }
}
