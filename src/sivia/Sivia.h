// The paver's painting entry points and the unit state they read.
//
// `RobotTest` classifies a box of joint-angle configurations against the
// scene and ceiling that their owners hand down (`SetSceneSource`,
// `SetCeilingSource`). `Sivia` paves a box through the unit's frame
// `pavingFrame`. These, and the entries that pave onto an image or bitmap,
// build a FeasibilityTest from the sources and call Pave (Paver.h) with one
// of the observers of PavingObservers.h: they classify, bisect, order and
// paint exactly as Pave does.
#pragma once

#include "Arm.h"
#include "ArmScene.h"
#include "Feasibility.h"
#include "Paver.h"
#include "PavingObservers.h"
#include "Repere.h"
#include "box.h"
#include "interval.h"

#include <optional>

// ---- Unit state (static storage, constant-initialised) ----------------------

// The frame of the latest `Sivia` call; every paint of the paver uses it.
extern repere pavingFrame;
// The half-lines [-100000, 0] and [0, 100000]: the robot test's verdicts
// agree with heights minus the ceiling, and first angles, checked against
// them wherever they lie within them.
extern const interval NonPositive;
extern const interval NonNegative;

// ---- Robot test ----------------------------------------------------------------

// Where the robot test reads the ceiling's height, each time it needs it.
// The owner of the ceiling hands down where it lives (the main window hands
// down its `ceiling` field when it is created, and takes it back when it is
// destroyed); it must stay valid while it is the source. Null hands the
// ceiling back to the paver's own height, 0, which is the source until
// someone hands one down.
void SetCeilingSource(const double* ceiling);
const double* CeilingSource();

// Where the robot test reads the scene: the arm's links, the joint limits,
// whether there is a ceiling, the obstacles, and whether its pavings use
// outward rounding. Handed down by its owner like the ceiling (the height
// still comes from the ceiling source: the scene's height is only where the
// owner starts). It must stay valid, and unchanged, while a paving runs. Null
// hands back the built-in scene: links 2 and 1.5, the first angle not
// negative, a ceiling, no obstacle.
void SetSceneSource(const armscene::ArmScene* scene);
const armscene::ArmScene* SceneSource();

// true: both link ends at or below the ceiling, the angles within their
// limits and both links clear of every obstacle, over the whole box; false:
// one of these fails everywhere in it; indeterminate otherwise. b[1] is the
// first angle, b[2] the second. With the built-in scene: both link ends at
// or below the ceiling and the first angle within [0, 180] degrees (on the plane
// [-pi, pi]: not negative).
tribool RobotTest(box& b);

// ---- Paver -----------------------------------------------------------------------

// Paving modes: depth first by recursion, breadth first from a FIFO queue.
constexpr int kSiviaRecursive = 0;
constexpr int kSiviaQueue = 1;
// The precision of the main window's paving.
constexpr double kPavingPrecision = 0.05;

// Copies `frame` into `pavingFrame`; then mode 0 runs SiviaRecursive on `X`,
// mode 1 runs SiviaQueue on a copy of `X`, any other mode does nothing more.
// `X` is not changed; the image is not cleared first.
//
// Precision: as IsNarrow (Paver.h) says.
void Sivia(repere& frame, box& X, int mode, double precision);

// Depth-first paving of `X` (not changed), painting through pavingFrame.
void SiviaRecursive(box& X, double precision);
// Breadth-first paving of its own copy of `X`, painting through pavingFrame.
void SiviaQueue(box X, double precision);

// As the four-argument Sivia (same paints in the same order); when `stats`
// is not null it is reset and then filled. With a null `stats` this is the
// four-argument entry.
void Sivia(repere& frame, box& X, int mode, double precision, SiviaStats* stats);

// The test the entries below pave with: the ceiling and scene sources' (the
// height read now).
FeasibilityTest SourcesTest();
// The order of a mode: kSiviaRecursive depth first, kSiviaQueue breadth
// first; none for any other mode (which paves nothing).
std::optional<PavingOrder> OrderOfMode(int mode);

// Paves `domain` (a box of dimension 2) onto `image` with `test`, as the
// main window paves its view: paints `domain` white, mapping the ranges of
// domain[1] (horizontal) and domain[2] (vertical) onto the whole image, and
// paves it into the image. The whole plane [-pi, pi]^2 is painted through
// the plot frame over it (copied into pavingFrame, as Sivia does); any
// other domain through the mapping of its PlaneView, which leaves
// pavingFrame alone. The image is that of every paint painted in order, made
// as PaveAndPaint makes it (PavingObservers.h). `watcher`, when not null, is
// told of every paint after the image. Everything else is as Pave says.
PavingResult PaveImage(TImage& image, const box& domain, const FeasibilityTest& test, PavingOrder order,
                       double precision, const PavingControl& control, PavingObserver* watcher = nullptr);

// The entries below pave with the sources' test (SourcesTest) in a mode,
// and raise PavingTooFine, PavingOutOfTime or PavingCancelled when the
// paving stops early; what they paint is what PaveImage and Pave paint.

// Classifies and bisects as Sivia does, without painting and without
// touching pavingFrame: `stats` (when not null) is reset and filled, and
// `observer` (when not null) receives each paint. Mode as for Sivia.
void SiviaPave(box& X, int mode, double precision, SiviaStats* stats, PavingObserver* observer);
// As above, within the budget of `control` (none when it is null).
void SiviaPave(box& X, int mode, double precision, SiviaStats* stats, PavingObserver* observer,
               const PavingControl* control);

// PaveImage of `domain` (not changed); for a mode that paves nothing, the
// image is cleared alone. With a `control`, the paving keeps to its budget;
// without, it has none.
void PaveDomain(TImage* image, box& domain, int mode, double precision, SiviaStats* stats,
                const PavingControl* control = nullptr);

// The paving of the whole configuration space, for any mode and precision:
// sets both components of `domain` to [-pi, pi] and paves it onto `image`
// (PaveDomain).
void PaveConfigurationSpace(TImage* image, box& domain, int mode, double precision, SiviaStats* stats,
                            const PavingControl* control = nullptr);

// The paving of `domain` painted into `bitmap` (which keeps its size) instead
// of an image control: cleared white, then each paint drawn with the pixels
// PaveDomain gives an image of that size (not through pavingFrame).
void PaveDomain(TBitmap& bitmap, const box& domain, int mode, double precision, SiviaStats* stats,
                const PavingControl* control);
// The same for the whole configuration space [-pi, pi] x [-pi, pi].
void PaveConfigurationSpace(TBitmap& bitmap, int mode, double precision, const PavingControl* control);
