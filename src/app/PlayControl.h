// The window's play of a paving: a recorded paving (PavingPlay) shown a few
// paints at a time at a speed the user sets, paused, stepped and finished,
// and the status line's text that tells where it is.
#pragma once

#include "Graphics.h"
#include "PavingPlay.h"
#include "Timers.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The play's speed in paints a second: at first, and its limits.
constexpr long kPlaySpeed = 300;  // the 0.05 paving's 2,881 paints in about 10 s
constexpr long kMinPlaySpeed = 1;
constexpr long kMaxPlaySpeed = 100'000;
// How often a play shows its next paints, milliseconds.
constexpr unsigned kPlayTickMs = 16;

class PlayControl {
public:
    // `show` puts the play on the screen: called whenever what it shows
    // changed (its paints, its pause, its speed).
    explicit PlayControl(std::function<void()> show);
    PlayControl(const PlayControl&) = delete;
    PlayControl& operator=(const PlayControl&) = delete;

    // Plays `play` from its first paint.
    void Start(std::unique_ptr<PavingPlay> play);
    // Stops the play where it is (nothing when none plays).
    void Stop();

    // The play under way (null when none), whether it is paused, its speed.
    const PavingPlay* Play() const { return play_.get(); }
    bool Paused() const { return paused_; }
    long Speed() const { return speed_; }

    // Pauses or resumes.
    void TogglePause();
    // One more paint, while paused.
    void Step();
    // Every paint at once.
    void Finish();
    // Twice or half as fast (ten times with byTen), within the limits.
    void ChangeSpeed(bool faster, bool byTen);
    // Shows the paints due since the last call at the play's speed.
    void Tick();

    // Draws the play's image and the box being classified onto `canvas`,
    // and gives the status line's text; a finished play stops.
    std::string Draw(TCanvas& canvas);

private:
    std::function<void()> show_;
    std::unique_ptr<PavingPlay> play_;
    bool paused_ = false;
    long speed_ = kPlaySpeed;
    TTimer timer_;
    std::chrono::steady_clock::time_point last_;
    double due_ = 0.0;  // paints due but not yet shown, a fraction of one
};
