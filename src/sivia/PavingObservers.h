// What may watch a paving (implementations of PavingObserver): painters
// onto a plot frame or a view of the plane, the recorder of every paint (for
// playing a paving back), and the collector of the final boxes, which gives
// the paving as data (`Paving`).
#pragma once

#include "Graphics.h"
#include "Paver.h"
#include "PlaneView.h"
#include "Repere.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

// A box of the plane of angles painted in a row: its bounds (first angle,
// then second), its row, and the cuts (bisections) that made it from the
// paved box. One paint of a paving, or one final box.
struct PaintedBox {
    double lo1, hi1, lo2, hi2;
    SiviaRow row;
    int cuts;
};
// The names the window and its play know these by.
using RecordedPaint = PaintedBox;  // one paint of a recorded paving
using LocatedBox = PaintedBox;     // the final box holding a configuration

// Paints each box through a plot frame (the paver's own frame for the
// painting entry points).
class FramePainter : public PavingObserver {
public:
    explicit FramePainter(repere& frame) : frame_(frame) {}
    void OnPaint(const box& b, SiviaRow row, int depth, std::size_t waiting) override;

private:
    repere& frame_;
};

// Paints each box on a canvas of W x H pixels through a view's mapping: an
// image control's, or a bitmap's (which keeps its size).
class ViewPainter : public PavingObserver {
public:
    ViewPainter(TCanvas& canvas, int W, int H, const PlaneView& view) : canvas_(canvas), W_(W), H_(H), view_(view) {}
    ViewPainter(TImage& image, const PlaneView& view);
    ViewPainter(TBitmap& bitmap, const PlaneView& view);

    void OnPaint(const box& b, SiviaRow row, int depth, std::size_t waiting) override;
    // The view's box in white: the image before a paving's first paint.
    void Clear() { view_.Clear(canvas_, W_, H_, clWhite); }

private:
    TCanvas& canvas_;
    const int W_, H_;
    const PlaneView view_;
};

// Tells two observers (either may be null) of each paint, the first before
// the second; a half goes only to one that watches halves.
class ObserverPair : public PavingObserver {
public:
    ObserverPair(PavingObserver* first, PavingObserver* second)
        : PavingObserver(Halves(first) || Halves(second) ? Watches::AllPaints : Watches::FinalBoxes),
          first_(first),
          second_(second)
    {}
    void OnPaint(const box& b, SiviaRow row, int depth, std::size_t waiting) override
    {
        if (first_ && (row != srHalf || first_->WatchesHalves()))
            first_->OnPaint(b, row, depth, waiting);
        if (second_ && (row != srHalf || second_->WatchesHalves()))
            second_->OnPaint(b, row, depth, waiting);
    }

private:
    static bool Halves(const PavingObserver* o) { return o && o->WatchesHalves(); }
    PavingObserver* first_;
    PavingObserver* second_;
};

// Keeps every paint of a paving, in order, with the boxes waiting after each
// (for playing it back).
class PaintRecorder : public PavingObserver {
public:
    void OnPaint(const box& b, SiviaRow row, int depth, std::size_t waiting) override;
    std::vector<RecordedPaint> paints;
    std::vector<std::size_t> waiting;  // waiting[i]: the boxes waiting after paints[i]
};

// A paving as data: its final boxes, each with its row and the cuts that
// made it, in the order the paver classified them. Painting them in that
// order over the paved box in white gives the paving's image.
//
// The boxes are kept in blocks of a fixed size, so that a paving of millions
// of boxes grows without moving what it holds (and without ever holding
// twice its size). A block that a Paving no longer needs goes back to a
// pool that the next Pavings take their blocks from (up to 64 MiB; see
// ReleasePavingMemory), so that pavings made again and again (a view's, as
// it is dragged) do not spend their time on fresh pages. A Paving moves; it
// is not copied.
class Paving {
public:
    // The paving of nothing: no box, and no configuration in it.
    Paving() = default;
    Paving(Paving&&) noexcept = default;
    Paving& operator=(Paving&&) noexcept = default;

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    const PaintedBox& operator[](std::size_t i) const { return blocks_[i >> kBlockBits][i & kBlockMask]; }

    // The boxes in order.
    class Iterator {
    public:
        using value_type = PaintedBox;
        using difference_type = std::ptrdiff_t;
        using reference = const PaintedBox&;
        using pointer = const PaintedBox*;
        using iterator_category = std::forward_iterator_tag;
        Iterator() = default;
        Iterator(const Paving* paving, std::size_t i) : paving_(paving), i_(i) {}
        reference operator*() const { return (*paving_)[i_]; }
        pointer operator->() const { return &(*paving_)[i_]; }
        Iterator& operator++()
        {
            ++i_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        const Paving* paving_ = nullptr;
        std::size_t i_ = 0;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size_); }

    // The final box that holds (a1, a2). A point on a cut goes to the second
    // half, which is classified after the first (the box whose lower bound
    // it lies on); the paved box's upper bounds belong to the boxes along
    // them. Null when the point is outside the paved box, not a number, or
    // in no box (a paving stopped by its budget). It looks through the
    // boxes in order: a few milliseconds for a million boxes.
    const PaintedBox* Locate(double a1, double a2) const;

private:
    friend class PavingCollector;

    static constexpr std::size_t kBlockBits = 12;  // 4096 boxes, 160 KiB a block
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
    static constexpr std::size_t kBlockMask = kBlockSize - 1;

    // Gives a block back to the pool (or frees it when the pool is full).
    struct BlockReturn {
        void operator()(PaintedBox* block) const;
    };
    using Block = std::unique_ptr<PaintedBox[], BlockReturn>;
    static Block NewBlock();

    void Append(const PaintedBox& b)
    {
        if ((size_ & kBlockMask) == 0)
            blocks_.push_back(NewBlock());
        blocks_.back()[size_ & kBlockMask] = b;
        ++size_;
    }

    bool paved_ = false;
    double lo1_ = 0.0, hi1_ = 0.0, lo2_ = 0.0, hi2_ = 0.0;  // the paved box
    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

// Collects the final boxes of the paving of `paved` (a box of dimension 2,
// whose bounds it keeps) into a Paving; the halves of bisections, which
// later paints cover, are left out.
class PavingCollector : public PavingObserver {
public:
    explicit PavingCollector(const box& paved);
    void OnPaint(const box& b, SiviaRow row, int depth, std::size_t waiting) override;

    const Paving& Result() const { return paving_; }
    Paving Take() { return std::move(paving_); }

private:
    Paving paving_;
};

// Frees the blocks the Pavings' pool keeps (ReleasePavingMemory does the
// same for the breadth-first queue).
void ReleasePavingBlocks();

// Paves `X` as Pave does and paints its image through `painter` (a painter
// of every paint, whose `clear` makes the image white over X) with the
// final boxes alone, over whatever the image holds: every half a bisection
// paints is covered, pixel for pixel, by the final boxes painted after it
// (the two halves' rectangles together are their box's rectangle), and the
// final boxes together cover X's rectangle, so a complete paving leaves the
// very image that clearing and painting every paint leaves, in a fraction
// of the time. A paving that stops at its budget leaves halves and white
// in sight: then the image is cleared and the same boxes are paved again,
// every paint painted. One that stops at its deadline, which its caller
// makes again elsewhere, leaves the image cleared. An exception from the paving
// leaves the image cleared. `watcher`, when not null, is told of the first
// paving's paints as Pave tells an observer. Gives the first paving's
// result.
PavingResult PaveAndPaint(const box& X, const FeasibilityTest& test, PavingOrder order, double precision,
                          const PavingControl& control, PavingObserver& painter, const std::function<void()>& clear,
                          PavingObserver* watcher = nullptr);

// Paves `X` as Pave does and gives its final boxes; `result`, when not null,
// receives the paving's counts and outcome.
Paving PaveToPaving(const box& X, const FeasibilityTest& test, PavingOrder order, double precision,
                    const PavingControl& control, PavingResult* result = nullptr);
