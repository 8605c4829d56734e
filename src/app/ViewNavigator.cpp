// Zooming and dragging the window's view of the plane of angles.
#include "ViewNavigator.h"

// Wheel notches and pointer travel become views here, and each passes through Set, which calls
// changed_ only when the view differs.
void ViewNavigator::Show(const PlaneView& view)
{
    dragButton_ = -1;
    Set(view);
}

void ViewNavigator::Set(const PlaneView& view)
{
    if (view.Lo1() == view_.Lo1() && view.Hi1() == view_.Hi1() && view.Lo2() == view_.Lo2() &&
        view.Hi2() == view_.Hi2() && view.IsHome() == view_.IsHome())
        return;
    view_ = view;
    // Runs after view_ is replaced, so a callback asking View() gets the new view.
    changed_();
}

bool ViewNavigator::Zoom(int x, int y, int w, int h, bool in)
{
    if (in) {
        const PlaneView zoomed = view_.ZoomedAt(x, y, w, h, 2.0);
        if ((zoomed.Hi1() - zoomed.Lo1()) / w < kFinestPixel)
            return false;
        Show(zoomed);
    } else if (!view_.IsHome()) {
        Show(view_.ZoomedAt(x, y, w, h, 0.5).InsideHome());
    }
    // Zooming out at home also ends here, with nothing changed.
    return true;
}

void ViewNavigator::BeginDrag(int button, bool middleOrRight, int x, int y)
{
    // The whole plane has nowhere to move; one drag at a time.
    if (!middleOrRight || view_.IsHome() || dragButton_ >= 0)
        return;
    dragButton_ = button;
    dragFrom_ = view_;
    dragX_ = x;
    dragY_ = y;
}

bool ViewNavigator::DragTo(int x, int y, int w, int h)
{
    if (dragButton_ < 0)
        return false;
    // Travel counts from the press, so pressing at 100 and moving to 110, then 130, passes 10,
    // then 30, both applied to dragFrom_; Show would end the drag.
    Set(dragFrom_.MovedBy(x - dragX_, y - dragY_, w, h).InsideHome());
    return true;
}

void ViewNavigator::EndDrag(int button)
{
    if (button == dragButton_)
        dragButton_ = -1;
}
