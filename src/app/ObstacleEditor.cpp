// Editing a scene's obstacles with the mouse.
#include "ObstacleEditor.h"

// Turns mouse points into changes of the scene's obstacle list, with copies of the whole list kept
// for undo and redo. Grab picks the obstacle that DragTo moves; the first move of a drag, like
// RemoveOrAdd, stores the old list before touching it. Edits end in Changed, and replacing the
// list or removing from it drops the grabbed index.
int ObstacleEditor::ObstacleAt(armscene::Point p) const
{
    for (int i = static_cast<int>(scene_.obstacles.size()) - 1; i >= 0; --i)
        if (scene_.obstacles[static_cast<std::size_t>(i)].Contains(p))
            return i;
    return -1;
}

// Nothing is remembered yet, so a click without movement leaves no undo step. A miss stores -1,
// which makes DragTo do nothing.
void ObstacleEditor::Grab(armscene::Point p)
{
    dragged_ = ObstacleAt(p);
    dragFrom_ = p;
    dragMoved_ = false;
}

bool ObstacleEditor::DragTo(armscene::Point p)
{
    if (dragged_ < 0 || p == dragFrom_)
        return false;
    if (!dragMoved_) {
        Remember();  // the whole drag is one edit
        dragMoved_ = true;
    }
    // Moves by the distance since the last point, so dragFrom_ must follow each move.
    scene_.obstacles[static_cast<std::size_t>(dragged_)].Translate(p.x - dragFrom_.x, p.y - dragFrom_.y);
    dragFrom_ = p;
    Changed();
    return true;
}

void ObstacleEditor::RemoveOrAdd(armscene::Point p)
{
    const int hit = ObstacleAt(p);
    // A miss on a full list changes nothing, so it must not clear the redo steps.
    if (hit >= 0 || scene_.obstacles.size() < armscene::kMaxObstacles)
        Remember();
    if (hit >= 0) {
        scene_.obstacles.erase(scene_.obstacles.begin() + hit);
    } else if (scene_.obstacles.size() < armscene::kMaxObstacles) {
        armscene::Obstacle disc;
        disc.kind = armscene::Obstacle::Kind::Disc;
        disc.centre = p;
        disc.radius = kAddedDiscRadius;
        scene_.obstacles.push_back(disc);
    } else {
        return;
    }
    dragged_ = -1;
    Changed();
}

void ObstacleEditor::Remember()
{
    undo_.push_back(scene_.obstacles);
    if (undo_.size() > kMostUndone)
        undo_.erase(undo_.begin());
    redo_.clear();
}

bool ObstacleEditor::Undo() { return Step(undo_, redo_); }

bool ObstacleEditor::Redo() { return Step(redo_, undo_); }

bool ObstacleEditor::Step(std::vector<std::vector<armscene::Obstacle>>& from,
                          std::vector<std::vector<armscene::Obstacle>>& to)
{
    if (from.empty())
        return false;
    to.push_back(std::move(scene_.obstacles));
    scene_.obstacles = std::move(from.back());
    from.pop_back();
    dragged_ = -1;
    Changed();
    return true;
}

void ObstacleEditor::Forget()
{
    undo_.clear();
    redo_.clear();
    dragged_ = -1;
}

void ObstacleEditor::Changed()
{
    edited_ = true;
    changed_();
}
