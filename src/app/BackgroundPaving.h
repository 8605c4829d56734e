// A paving of a view of the configuration space on a thread of its own, into a bitmap
// of its own, with copies of the ceiling and scene it paves under: the window
// stays responsive meanwhile and takes the bitmap once the paving is done.
#pragma once

#include "ArmScene.h"
#include "Graphics.h"
#include "PlaneView.h"
#include "Sivia.h"

#include <atomic>
#include <thread>

class BackgroundPaving {
public:
    enum class Outcome { Running, Finished, TooFine };

    // Starts paving `view` onto a `width` x `height` image.
    BackgroundPaving(int width, int height, const PlaneView& view, int mode, double precision, long long maxBoxes,
                     double ceiling, const armscene::ArmScene& scene);
    // Abandons the paving if it still runs, and waits for its thread (which
    // stops before its next box).
    ~BackgroundPaving();
    BackgroundPaving(const BackgroundPaving&) = delete;
    BackgroundPaving& operator=(const BackgroundPaving&) = delete;

    // Running until the thread is done; then the bitmap is complete
    // (Finished) or holds the part painted within the budget (TooFine).
    Outcome State() const { return outcome_.load(std::memory_order_acquire); }
    // Boxes classified so far, in steps of kProgressInterval.
    long long Boxes() const { return boxes_.load(std::memory_order_relaxed); }
    double Precision() const { return precision_; }
    long long MaxBoxes() const { return maxBoxes_; }
    // The paving's image; read it only once State() is not Running.
    const TBitmap& Bitmap() const { return bitmap_; }

private:
    void Run(int mode);

    const PlaneView view_;
    const double precision_;
    const long long maxBoxes_;
    const double ceiling_;
    const armscene::ArmScene scene_;
    TBitmap bitmap_;
    std::atomic<bool> cancel_{false};
    std::atomic<long long> boxes_{0};
    std::atomic<Outcome> outcome_{Outcome::Running};
    std::thread thread_;  // last: started once everything it reads is made
};
