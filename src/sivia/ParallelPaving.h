// A paving spread over several threads, which ends in the very paints of
// the same paving on one thread. Reached through Pave (Paver.h) when its
// control allows more than one job.
#pragma once

#include "Paver.h"

#include <optional>

// Paves `X` on `control.jobs` threads and tells `observer` (null, or one
// that watches final boxes only) of the final boxes in the order and with
// the depths, counts and areas the paving on one thread gives; the boxes
// waiting are not known then and are given as 0. Gives no result, having
// told the observer nothing, when the paving is to be made on one thread:
// a box that is not a plane box, one job, a deadline, a budget too small
// to share, an observer of every paint, or a paving that passes its budget (on one
// thread it then stops at the very box it always stopped at). A paving
// cancelled while the threads pave gives its count so far and tells the
// observer nothing; one cancelled while its boxes are told stops telling.
std::optional<PavingResult> PaveOnThreads(const box& X, const FeasibilityTest& test, PavingOrder order,
                                          double precision, const PavingControl& control, PavingObserver* observer);
