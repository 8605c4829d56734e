// Obstacles edited with the mouse in the working space: the topmost one
// under a point, a left drag moving it, a right click removing it or adding
// a disc on empty ground; and whether the scene has been edited. The editor
// changes the scene it is given; the window paves again after each change
// (the `changed` callback).
#pragma once

#include "ArmScene.h"

#include <cstddef>
#include <functional>
#include <vector>

// The radius of a disc added with the right button.
constexpr double kAddedDiscRadius = 0.3;

class ObstacleEditor {
public:
    ObstacleEditor(armscene::ArmScene& scene, std::function<void()> changed)
        : scene_(scene), changed_(std::move(changed))
    {}

    // The topmost obstacle holding the point (the last one is drawn on top),
    // or -1.
    int ObstacleAt(armscene::Point p) const;

    // The left button pressed at `p`: a drag of the obstacle there starts
    // (none on empty ground).
    void Grab(armscene::Point p);
    // The pointer at `p` with the left button held: the obstacle grabbed
    // moves by the pointer's travel since the last move. False when nothing
    // moved (no obstacle grabbed, or the pointer at the same point).
    bool DragTo(armscene::Point p);
    // The left button let go.
    void Release() { dragged_ = -1; }
    // The right button at `p`: removes the obstacle there, or adds a disc
    // on empty ground (unless the scene holds as many as it may).
    void RemoveOrAdd(armscene::Point p);

    // Whether any edit changed the scene.
    bool Edited() const { return edited_; }

    // Ctrl+Z and Ctrl+Shift+Z: the obstacles as they were before the last
    // edit (a whole drag, a removal or an addition), and again after it;
    // false when there is nothing to undo or redo. A new edit forgets what
    // could be redone.
    bool Undo();
    bool Redo();
    // Nothing to undo or redo any more (the scene was read again), and no
    // drag under way.
    void Forget();

private:
    void Changed();
    // Keeps the obstacles as they are now, before an edit changes them.
    void Remember();
    // The obstacles taken from the last of `from`, the present ones kept
    // last in `to`: an undo (from the undone, to the redone) or a redo.
    bool Step(std::vector<std::vector<armscene::Obstacle>>& from, std::vector<std::vector<armscene::Obstacle>>& to);

    // The most edits that can be undone.
    static constexpr std::size_t kMostUndone = 100;

    armscene::ArmScene& scene_;
    std::function<void()> changed_;
    // The obstacle being dragged (an index into the scene's obstacles) and
    // where the pointer held it last; -1 when none.
    int dragged_ = -1;
    armscene::Point dragFrom_;
    // Whether the drag under way has moved its obstacle yet (and so was
    // remembered for undoing).
    bool dragMoved_ = false;
    bool edited_ = false;
    std::vector<std::vector<armscene::Obstacle>> undo_, redo_;
};
