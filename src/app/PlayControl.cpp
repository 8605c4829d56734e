// The play's timing, keys and status text.
#include "PlayControl.h"

#include "Sivia.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
const char* ModeName(int mode) { return mode == kSiviaRecursive ? "depth first" : "breadth first"; }
}  // namespace

PlayControl::PlayControl(std::function<void()> show) : show_(std::move(show))
{
    timer_.SetInterval(kPlayTickMs);
    timer_.OnTimer = [this] { Tick(); };
}

void PlayControl::Start(std::unique_ptr<PavingPlay> play)
{
    play_ = std::move(play);
    paused_ = false;
    // The speed is left alone, so it carries over from the previous play; only the clock and the
    // owed paints start afresh.
    due_ = 0.0;
    last_ = std::chrono::steady_clock::now();
    timer_.SetEnabled(true);
    show_();
}

void PlayControl::Stop()
{
    timer_.SetEnabled(false);
    play_.reset();
    paused_ = false;
}

void PlayControl::TogglePause()
{
    if (!play_)
        return;
    paused_ = !paused_;
    timer_.SetEnabled(!paused_);
    // Restarting the clock here keeps the paused time out of the next tick. Otherwise ten seconds
    // of pause at 300 paints/s would come due at once as 3,000 paints.
    due_ = 0.0;
    last_ = std::chrono::steady_clock::now();
    show_();
}

void PlayControl::Step()
{
    if (!play_ || !paused_)
        return;
    play_->ShowUpTo(play_->Shown() + 1);
    show_();
}

void PlayControl::Finish()
{
    if (!play_)
        return;
    play_->ShowUpTo(play_->Total());
    // The callback ends in Draw, which releases a finished play, so play_ may be null once it
    // returns and must not be used after it.
    show_();
}

void PlayControl::ChangeSpeed(bool faster, bool byTen)
{
    const long factor = byTen ? 10 : 2;
    // Halving is integer division, so doubling does not always undo it: 75 goes to 37, then back
    // to 74.
    speed_ = faster ? std::min(kMaxPlaySpeed, speed_ * factor) : std::max(kMinPlaySpeed, speed_ / factor);
    if (play_)
        show_();
}

void PlayControl::Tick()
{
    if (!play_ || paused_)
        return;
    const auto now = std::chrono::steady_clock::now();
    due_ += std::chrono::duration<double>(now - last_).count() * static_cast<double>(speed_);
    last_ = now;
    // Only whole paints are shown and the fraction is carried over. At 300 paints/s a 16 ms tick
    // owes 4.8: 4 are shown and 0.8 stays, so the next tick owes 5.6 and shows 5.
    const double whole = std::floor(due_);
    due_ -= whole;
    const std::size_t target = whole >= static_cast<double>(play_->Total())
                                   ? play_->Total()
                                   : play_->Shown() + static_cast<std::size_t>(whole);
    if (target == play_->Shown())
        return;
    play_->ShowUpTo(target);
    show_();
}

// Needs a play under way, as play_ is used without a null check.
std::string PlayControl::Draw(TCanvas& canvas)
{
    canvas.Draw(0, 0, play_->Image());
    play_->OutlineCurrent(canvas);
    const bool finished = play_->Finished();
    const char* state = finished ? "Played" : paused_ ? "Paused" : "Playing";
    char text[300];
    const int n = std::snprintf(text, sizeof text,
                                "%s %s at %ld paints/s: paint %zu of %zu; %lld true, %lld false, %lld undecided; ",
                                state, ModeName(play_->Mode()), speed_, play_->Shown(), play_->Total(),
                                play_->Feasible(), play_->Infeasible(), play_->Undecided());
    if (n > 0 && static_cast<std::size_t>(n) < sizeof text)
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                      play_->Mode() == kSiviaQueue ? "queue %zu" : "depth %zu", play_->QueueOrDepth());
    // Stop destroys the play, so it comes after the last read of play_; the text is already in the
    // local buffer.
    if (finished)
        Stop();
    return text;
}
