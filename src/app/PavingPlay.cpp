// Playing a paving back: its paints, recorded once, drawn a few at a time.
#include "PavingPlay.h"

#include <algorithm>

PavingPlay::PavingPlay(const PlaneView& view, int mode, PaintRecording recording, int width, int height)
    : view_(view), mode_(mode), paints_(std::move(recording.paints)), waiting_(std::move(recording.waiting))
{
    image_.SetSize(width, height);
    view_.Clear(*image_.Canvas(), width, height, clWhite);
}

PavingResult PavingPlay::Record(const PlaneView& view, int mode, double precision, const FeasibilityTest& test,
                                const PavingControl& control, PaintRecording& recording)
{
    const std::optional<PavingOrder> order = OrderOfMode(mode);
    if (!order)
        return {};
    PaintRecorder recorder;
    const PavingResult result = Pave(view.Shown(), test, *order, precision, control, &recorder);
    recording = {std::move(recorder.paints), std::move(recorder.waiting)};
    return result;
}

void PavingPlay::ShowUpTo(std::size_t count)
{
    count = std::min(count, paints_.size());
    TCanvas& canvas = *image_.Canvas();
    for (; shown_ < count; ++shown_) {
        const RecordedPaint& p = paints_[shown_];
        const SiviaColours c = SiviaRowColours(p.row);
        view_.Paint(canvas, image_.Width(), image_.Height(), p.lo1, p.hi1, p.lo2, p.hi2, c.brush, c.pen);
        Follow(shown_);
    }
}

void PavingPlay::Follow(std::size_t i)
{
    // Each box classified is either painted in its final row or cut, its two
    // halves painted one after the other: the box being classified is the
    // one painted, or the one whose first half is.
    const SiviaRow row = paints_[i].row;
    if (row != srHalf) {
        current_ = i;
        switch (row) {
        case srFeasible:
            ++feasible_;
            break;
        case srInfeasible:
            ++infeasible_;
            break;
        default:
            ++undecided_;
            break;
        }
        return;
    }
    if (!firstHalf_)
        current_ = i;
    firstHalf_ = !firstHalf_;
}

std::size_t PavingPlay::QueueOrDepth() const
{
    // Before the first paint the paved box waits, uncut.
    if (shown_ == 0)
        return mode_ == kSiviaQueue ? 1 : 0;
    if (mode_ == kSiviaQueue)
        return waiting_[shown_ - 1];
    // A half was made by one more cut than the box being cut.
    const RecordedPaint& p = paints_[current_];
    return static_cast<std::size_t>(p.row == srHalf ? p.cuts - 1 : p.cuts);
}

bool PavingPlay::Current(double& lo1, double& hi1, double& lo2, double& hi2) const
{
    if (shown_ == 0 || Finished())
        return false;
    const RecordedPaint& p = paints_[current_];
    lo1 = p.lo1;
    hi1 = p.hi1;
    lo2 = p.lo2;
    hi2 = p.hi2;
    if (p.row == srHalf && current_ + 1 < paints_.size()) {
        // The box cut: both halves together.
        const RecordedPaint& q = paints_[current_ + 1];
        lo1 = std::min(lo1, q.lo1);
        hi1 = std::max(hi1, q.hi1);
        lo2 = std::min(lo2, q.lo2);
        hi2 = std::max(hi2, q.hi2);
    }
    return true;
}

void PavingPlay::OutlineCurrent(TCanvas& canvas) const
{
    double lo1, hi1, lo2, hi2;
    if (!Current(lo1, hi1, lo2, hi2))
        return;
    const RepereCorners c = view_.Corners(lo1, hi1, lo2, hi2, image_.Width(), image_.Height());
    // One pixel outside the box's own outline, so that both show.
    canvas.Brush()->Style = bsClear;
    canvas.Pen()->Color = kClassifiedOutline;
    canvas.Rectangle(std::min(c.X1, c.X2) - 1, std::min(c.Y1, c.Y2) - 1, std::max(c.X1, c.X2) + 1,
                     std::max(c.Y1, c.Y2) + 1);
    canvas.Brush()->Style = bsSolid;
}
