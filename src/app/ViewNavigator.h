// Which part of the plane of angles the window's image shows: the home view
// at first, zoomed by 2 around the pointer, dragged with the middle or right
// button, the home view again on request. It decides the views; the window
// paves each new one (the `changed` callback).
#pragma once

#include "PlaneView.h"

#include <functional>

class ViewNavigator {
public:
    explicit ViewNavigator(std::function<void()> changed) : changed_(std::move(changed)) {}

    const PlaneView& View() const { return view_; }

    // Shows `view`; a drag under way ends (it would move from where it
    // started).
    void Show(const PlaneView& view);
    // A wheel notch at pixel (x, y) of a w x h image: in or out by 2 around
    // it, out no further than the whole plane. False, the view unchanged,
    // when zooming in would make a pixel narrower than kFinestPixel.
    bool Zoom(int x, int y, int w, int h, bool in);

    // A drag with `button` (the platform's mouse button number) starting at
    // (x, y): only the middle and right buttons, only on a zoomed view, one
    // at a time.
    void BeginDrag(int button, bool middleOrRight, int x, int y);
    // The pointer at (x, y) of a w x h image: moves the view by the drag's
    // travel from where it started, inside the plane. False when no drag is
    // under way.
    bool DragTo(int x, int y, int w, int h);
    void EndDrag(int button);

private:
    // Shows `view` unless it is the view shown (a drag held at the plane's
    // edge), keeping a drag under way.
    void Set(const PlaneView& view);

    std::function<void()> changed_;
    PlaneView view_;
    // The drag under way: its button (-1 when none), the view and the pixel
    // where it started.
    int dragButton_ = -1;
    PlaneView dragFrom_;
    int dragX_ = 0, dragY_ = 0;
};
