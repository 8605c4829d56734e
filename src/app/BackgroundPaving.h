// A paving of a view of the configuration space on a thread of its own, with
// a feasibility test of its own: painted into a bitmap of its own (and kept
// as data), or recorded paint by paint for a play. The window stays
// responsive meanwhile and takes the bitmap and the paving, or the paints,
// once it is done.
#pragma once

#include "Feasibility.h"
#include "Graphics.h"
#include "PavingPlay.h"
#include "PavingObservers.h"
#include "PlaneView.h"
#include "Sivia.h"

#include <atomic>
#include <thread>
#include <vector>

class BackgroundPaving {
public:
    enum class Outcome { Running, Finished, TooFine };
    // What the thread makes of the paving: its image, or its paints.
    enum class Product { Image, Paints };

    // Starts paving `view` onto a `width` x `height` image.
    BackgroundPaving(int width, int height, const PlaneView& view, int mode, double precision, long long maxBoxes,
                     const FeasibilityTest& test);
    // Starts recording the paints of the paving of `view` (no image).
    BackgroundPaving(Product product, const PlaneView& view, int mode, double precision, long long maxBoxes,
                     const FeasibilityTest& test);
    // Abandons the paving if it still runs, and waits for its thread (which
    // stops before its next box).
    ~BackgroundPaving();
    BackgroundPaving(const BackgroundPaving&) = delete;
    BackgroundPaving& operator=(const BackgroundPaving&) = delete;

    // Running until the thread is done; then the bitmap or the paints are
    // complete (Finished) or hold the part made within the budget (TooFine).
    Outcome State() const { return outcome_.load(std::memory_order_acquire); }
    // Waits until the thread is done.
    void Wait() const;
    // Boxes classified so far, in steps of kProgressInterval.
    long long Boxes() const { return boxes_.load(std::memory_order_relaxed); }
    int Mode() const { return mode_; }
    const PlaneView& View() const { return view_; }
    double Precision() const { return precision_; }
    long long MaxBoxes() const { return maxBoxes_; }
    // The paving's image; read it only once State() is not Running.
    const TBitmap& Bitmap() const { return bitmap_; }
    // The paving's final boxes, handed over once State() is not Running
    // (those classified within the budget when it stopped there).
    Paving TakePaving() { return std::move(paving_); }
    // The recorded paints, handed over once State() is not Running.
    PaintRecording TakePaints() { return std::move(paints_); }

private:
    // Both: an image of `width` x `height`, or the paints (no image).
    BackgroundPaving(Product product, int width, int height, const PlaneView& view, int mode, double precision,
                     long long maxBoxes, const FeasibilityTest& test);
    void Run();

    const Product product_;
    const PlaneView view_;
    const int mode_;
    const double precision_;
    const long long maxBoxes_;
    const FeasibilityTest test_;
    TBitmap bitmap_;
    Paving paving_;
    PaintRecording paints_;
    std::atomic<bool> cancel_{false};
    std::atomic<long long> boxes_{0};
    std::atomic<Outcome> outcome_{Outcome::Running};
    std::thread thread_;  // last: started once everything it reads is made
};
