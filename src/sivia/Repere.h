// The plot frame: binds a horizontal and a vertical world
// range to an image control and paints boxes of the plane on its canvas.
// Component 1 of a box is drawn horizontally (growing to the right),
// component 2 vertically (growing upward).
#pragma once

#include "box.h"
#include "interval.h"

#include "Controls.h"
#include "Graphics.h"

class repere {
public:
    interval yRange;  // world values from the bottom edge (inf) to the top edge (sup)
    interval xRange;  // world values from the left edge (inf) to the right edge (sup)
    TImage* image;    // painted on; not owned

    // Default ranges and no image; must be assigned a constructed frame
    // before it paints. Constant-initialised where it has static storage.
    constexpr repere() : yRange(), xRange(), image(nullptr) {}

    // The horizontal range from x1 to x2 and the vertical range from y1 to y2,
    // each in either order (two-bound interval constructor).
    repere(TImage* im, double x1, double x2, double y1, double y2);

    // Paints b[1] x b[2] as a rectangle: outline with `pen`, interior with
    // `brush` in `style`. A box whose `empty` is set paints nothing and leaves
    // the canvas untouched.
    void DrawBox(const box& b, TColor brush, TColor pen, TBrushStyle style);
};

// The corners that DrawBox passes to the canvas's Rectangle, for an image of
// W x H client pixels. Exposed so that the mapping can be checked without a
// canvas.
struct RepereCorners {
    int X1, Y1, X2, Y2;
};
RepereCorners RepereMap(const repere& frame, const box& b, int W, int H);
// The same corners for the rectangle [x1, x2] x [y1, y2] given by its bounds.
RepereCorners RepereMapBounds(const repere& frame, double x1, double x2, double y1, double y2, int W, int H);
