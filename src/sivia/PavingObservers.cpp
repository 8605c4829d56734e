// Painters, the paint recorder and the collector of final boxes.
#include "PavingObservers.h"

#include <mutex>

namespace {

// Blocks of boxes that no Paving holds, kept for the next ones.
class BlockPool {
public:
    static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

    PaintedBox* Take(std::size_t size)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                PaintedBox* block = free_.back();
                free_.pop_back();
                return block;
            }
        }
        return new PaintedBox[size];
    }

    void Give(PaintedBox* block, std::size_t size)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if ((free_.size() + 1) * size * sizeof(PaintedBox) <= kKeptBytes) {
                free_.push_back(block);
                return;
            }
        }
        delete[] block;
    }

    void Release()
    {
        std::vector<PaintedBox*> blocks;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            blocks.swap(free_);
        }
        for (PaintedBox* block : blocks)
            delete[] block;
    }

    ~BlockPool() { Release(); }

private:
    std::mutex mutex_;
    std::vector<PaintedBox*> free_;
};

// The process's pool. It outlives every Paving: one in static storage may
// be destroyed after the pool would be, so the pool is never destroyed
// (what it holds stays reachable through it).
BlockPool& Pool()
{
    static BlockPool* const pool = new BlockPool;
    return *pool;
}

PaintedBox Record(const box& b, SiviaRow row, int cuts)
{
    return PaintedBox{inf(b[1]), sup(b[1]), inf(b[2]), sup(b[2]), row, cuts};
}

}  // namespace

void FramePainter::OnPaint(const box& b, SiviaRow row, int /*depth*/, std::size_t /*waiting*/)
{
    const SiviaColours c = SiviaRowColours(row);
    frame_.DrawBox(b, c.brush, c.pen, bsSolid);
}

ViewPainter::ViewPainter(TImage& image, const PlaneView& view)
    : ViewPainter(*image.Canvas(), image.ClientWidth(), image.ClientHeight(), view)
{}

ViewPainter::ViewPainter(TBitmap& bitmap, const PlaneView& view)
    : ViewPainter(*bitmap.Canvas(), bitmap.Width(), bitmap.Height(), view)
{}

void ViewPainter::OnPaint(const box& b, SiviaRow row, int /*depth*/, std::size_t /*waiting*/)
{
    const SiviaColours c = SiviaRowColours(row);
    view_.Paint(canvas_, W_, H_, b, c.brush, c.pen);
}

void PaintRecorder::OnPaint(const box& b, SiviaRow row, int depth, std::size_t boxesWaiting)
{
    paints.push_back(Record(b, row, depth));
    waiting.push_back(boxesWaiting);
}

void Paving::BlockReturn::operator()(PaintedBox* block) const { Pool().Give(block, kBlockSize); }

Paving::Block Paving::NewBlock() { return Block(Pool().Take(kBlockSize)); }

void ReleasePavingBlocks() { Pool().Release(); }

const PaintedBox* Paving::Locate(double a1, double a2) const
{
    // In the paved box (false for a NaN).
    if (!paved_ || !(lo1_ <= a1 && a1 <= hi1_ && lo2_ <= a2 && a2 <= hi2_))
        return nullptr;
    // Each cut at m leaves [lo, m] to the first half and [m, hi] to the
    // second, and a point at m goes to the second: the final box holding
    // the point holds it from its lower bounds up to, not including, its
    // upper ones, but for those on the paved box's upper bounds, which no
    // cut made. The final boxes tile the paved box, so that box is unique.
    const auto within = [](double a, double lo, double hi, double pavedHi) {
        return lo <= a && (a < hi || hi == pavedHi);
    };
    for (const PaintedBox& b : *this)
        if (within(a1, b.lo1, b.hi1, hi1_) && within(a2, b.lo2, b.hi2, hi2_))
            return &b;
    return nullptr;
}

PavingCollector::PavingCollector(const box& paved) : PavingObserver(Watches::FinalBoxes)
{
    if (paved.dim == 2 && !paved.empty) {
        paving_.paved_ = true;
        paving_.lo1_ = inf(paved[1]);
        paving_.hi1_ = sup(paved[1]);
        paving_.lo2_ = inf(paved[2]);
        paving_.hi2_ = sup(paved[2]);
    }
}

void PavingCollector::OnPaint(const box& b, SiviaRow row, int depth, std::size_t /*waiting*/)
{
    if (row != srHalf)
        paving_.Append(Record(b, row, depth));
}

Paving PaveToPaving(const box& X, const FeasibilityTest& test, PavingOrder order, double precision,
                    const PavingControl& control, PavingResult* result)
{
    PavingCollector collector(X);
    const PavingResult r = Pave(X, test, order, precision, control, &collector);
    if (result)
        *result = r;
    return collector.Take();
}

namespace {

// Hands a painter the final boxes alone.
class FinalBoxesOf : public PavingObserver {
public:
    explicit FinalBoxesOf(PavingObserver& painter) : PavingObserver(Watches::FinalBoxes), painter_(painter) {}
    void OnPaint(const box& b, SiviaRow row, int depth, std::size_t waiting) override
    {
        painter_.OnPaint(b, row, depth, waiting);
    }

private:
    PavingObserver& painter_;
};

}  // namespace

PavingResult PaveAndPaint(const box& X, const FeasibilityTest& test, PavingOrder order, double precision,
                          const PavingControl& control, PavingObserver& painter, const std::function<void()>& clear,
                          PavingObserver* watcher)
{
    FinalBoxesOf finals(painter);
    ObserverPair both(&finals, watcher);
    PavingResult result;
    try {
        result = Pave(X, test, order, precision, control, &both);
    } catch (...) {
        clear();
        throw;
    }
    if (result.outcome != PavingOutcome::TooFine && result.outcome != PavingOutcome::OutOfTime)
        return result;
    // The same boxes again, every paint painted: the budget of the boxes the
    // first paving classified stops it at the same paint. One stopped by its
    // deadline is made again elsewhere by its caller, who cannot wait for a
    // second pass: it is cleared only.
    clear();
    if (result.outcome == PavingOutcome::TooFine && result.classified > 0) {
        PavingControl again;
        again.maxBoxes = result.classified;
        again.cancel = control.cancel;
        Pave(X, test, order, precision, again, &painter);
    }
    return result;
}
