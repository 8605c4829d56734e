// A paving played back paint by paint: the paints of one paving of a view,
// recorded through the paver's own painting, shown a few at a time on an
// image of their own, with what a student watches for: the counts of boxes
// found so far, the length of the breadth-first queue or the depth of the
// depth-first recursion, and the box being classified.
#pragma once

#include "Graphics.h"
#include "PlaneView.h"
#include "Sivia.h"

#include <cstddef>
#include <vector>

// A paving's paints in order, and the boxes waiting after each (the
// breadth-first queue's length, or the depth-first recursion's pending
// halves), as the paver reported them.
struct PaintRecording {
    std::vector<RecordedPaint> paints;
    std::vector<std::size_t> waiting;
};

class PavingPlay {
public:
    // Plays `recording`, the recording of the paving of `view` in `mode`.
    PavingPlay(const PlaneView& view, int mode, PaintRecording recording, int width, int height);

    // Records into `recording` the paints of the paving of `view` with
    // `test` at `precision` in `mode`, within `control`; the outcome says
    // whether the recording is whole. Touches nothing shared: it may run on
    // a thread of its own.
    static PavingResult Record(const PlaneView& view, int mode, double precision, const FeasibilityTest& test,
                               const PavingControl& control, PaintRecording& recording);

    int Mode() const { return mode_; }
    std::size_t Total() const { return paints_.size(); }
    std::size_t Shown() const { return shown_; }
    bool Finished() const { return shown_ == paints_.size(); }

    // Paints the paints after those shown, up to `count` in all (never past
    // the last).
    void ShowUpTo(std::size_t count);
    // The view's box in white with the first Shown() paints on it.
    const TBitmap& Image() const { return image_; }

    // Boxes found true, false and undecided among the paints shown.
    long long Feasible() const { return feasible_; }
    long long Infeasible() const { return infeasible_; }
    long long Undecided() const { return undecided_; }
    // Breadth first: the boxes waiting in the queue. Depth first: the cuts
    // that made the box being classified.
    std::size_t QueueOrDepth() const;

    // The box being classified at the last paint shown (a box painted in
    // its final colour, or the box whose halves are being painted); false
    // before the first paint and once every paint is shown.
    bool Current(double& lo1, double& hi1, double& lo2, double& hi2) const;
    // The frame drawn around the box being classified, in a colour that no
    // paving uses, onto a canvas showing Image().
    void OutlineCurrent(TCanvas& canvas) const;

private:
    // Counts paint i and finds the box being classified.
    void Follow(std::size_t i);

    const PlaneView view_;
    const int mode_;
    std::vector<RecordedPaint> paints_;
    std::vector<std::size_t> waiting_;
    std::size_t shown_ = 0;
    TBitmap image_;
    long long feasible_ = 0, infeasible_ = 0, undecided_ = 0;
    // Whether the last paint shown was the first half of a cut.
    bool firstHalf_ = false;
    std::size_t current_ = 0;  // index of the paint that shows the box being classified
};

// The colour of the frame around the box being classified: no paving
// paints with it.
constexpr TColor kClassifiedOutline = clLime;
