// The main window's status line as a part: who may write it when, and the
// texts it shows of a final box. Every text the window reports goes through
// Report, the one place the line is written.
#pragma once

#include "ArmScene.h"
#include "Feasibility.h"
#include "PavingObservers.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The degree sign in the window's texts, which are Latin-1.
constexpr char kDegreeSign = '\xB0';

// A note holds the line this long against a paving's progress and the
// box under the pointer.
constexpr int kStatusNoteSeconds = 4;

class StatusReport {
public:
    // What writes the status line: a paving's outcome (or the line cleared
    // for a new one), its progress, the box under the pointer, the play, or
    // a note (a play refused, the zoom's limit, the play's speed).
    enum class Source { Outcome, Progress, Pointer, Play, Note };

    // `write` puts a text on the line; `pointerMayReport` says whether the
    // box under the pointer may take it (nothing else has it).
    StatusReport(std::function<void(const std::string&)> write, std::function<bool()> pointerMayReport);

    // Writes `text` unless its source must wait: progress and the pointer's
    // box while a note is held (a moment after it came), the pointer's box
    // also while something else has the line. An outcome, the play and a
    // new note write at once: they follow what the user just did.
    void Report(Source source, const std::string& text);
    bool PointerMayReport() const { return pointerMayReport_(); }

    // "Box under the pointer: alpha 28.1° to 39.4°, beta -21.1° to 2.8°:
    // feasible (true), 3 cuts", with the decimals of three significant
    // digits of the box's narrower side; a `reason` (see Reason) follows
    // the verdict after "because".
    static std::string BoxText(const LocatedBox& box, const std::string& reason = "");

    // Why a box has its row, from its rules' verdicts (FeasibilityTest::
    // Constraints): for an infeasible box the first rule false all over it
    // ("the tip is above the ceiling", "the first link meets \"lamp\""), for
    // an undecided one the first rule undecided ("the second link may meet
    // obstacle 2"); nothing for a feasible box. Obstacles go by their names
    // in `scene`, or by their numbers from 1.
    static std::string Reason(const std::vector<ConstraintVerdict>& rules, SiviaRow row,
                              const armscene::ArmScene& scene);

private:
    std::function<void(const std::string&)> write_;
    std::function<bool()> pointerMayReport_;
    std::chrono::steady_clock::time_point noteHeldUntil_{};
};
