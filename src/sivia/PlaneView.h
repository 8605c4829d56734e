// A view of the plane of angles on an image: the box of configurations it
// shows, where each box of the plane falls on the image's pixels, and which
// configuration a pixel stands for.
//
// The home view shows [-pi, pi] x [-pi, pi] through the plot frame exactly as
// the main window's paving does. Any other view (zoomed or moved) maps each
// box's offsets from the view's lower-left corner through a plot frame over
// [0, width] x [0, height]: the frame's single-precision offsets would
// otherwise shift a deeply zoomed image by many pixels (about 128 at a
// billionth of a radian per pixel), while offsets from the corner keep every
// corner within a small fraction of a pixel of where it belongs.
#pragma once

// Zooming in stops where a pixel of an image of the configuration space
// would be narrower than this, in radians: the window's zoom and
// quellor-pave's narrowest domain keep to it.
constexpr double kFinestPixel = 1e-9;
// The side, in pixels, of the configuration-space image that the main
// window shows (its stored layout gives Image1 this size) and quellor-pave
// writes: a pixel a degree of each angle over the whole plane.
constexpr int kImageSide = 360;

#include "Graphics.h"
#include "Repere.h"
#include "box.h"
#include "interval.h"

class PlaneView {
public:
    // The home view.
    PlaneView();
    // The view showing shown[1] (horizontally) x shown[2] (vertically).
    explicit PlaneView(const box& shown);
    PlaneView(double x1lo, double x1hi, double x2lo, double x2hi);

    double Lo1() const { return lo1_; }
    double Hi1() const { return hi1_; }
    double Lo2() const { return lo2_; }
    double Hi2() const { return hi2_; }
    // The box shown, as a new box of dimension 2.
    box Shown() const;
    // Whether this is [-pi, pi] x [-pi, pi], bit for bit.
    bool IsHome() const { return home_; }

    // Where the rectangle [x1, x2] x [y1, y2] of the plane falls on an
    // image of W x H pixels: the corners that the canvas's Rectangle takes.
    RepereCorners Corners(double x1, double x2, double y1, double y2, int W, int H) const;
    RepereCorners Corners(const box& b, int W, int H) const;
    // Paints `b` (nothing when it is empty) as the plot frame does: outline
    // in `pen`, solid interior in `brush`.
    void Paint(TCanvas& canvas, int W, int H, const box& b, TColor brush, TColor pen) const;
    void Paint(TCanvas& canvas, int W, int H, double x1, double x2, double y1, double y2, TColor brush,
               TColor pen) const;

    // The view's box in `colour`: the image before a paving's first paint.
    void Clear(TCanvas& canvas, int W, int H, TColor colour) const
    {
        Paint(canvas, W, H, lo1_, hi1_, lo2_, hi2_, colour, colour);
    }
    // The precision that paves this view as `precision` paves the home
    // view: scaled with the first angle's range, so that the boundary stays
    // as many pixels wide. The home view's is `precision` itself.
    double ScaledPrecision(double precision) const;

    // The configuration at the top-left corner of pixel (X, Y) of an image
    // of W x H pixels, in radians: the point that the window's labels name.
    double Angle1At(int X, int W) const;
    double Angle2At(int Y, int H) const;
    // The configuration whose box the plot frame paints at pixel (X, Y): the
    // pixel's centre across, and one and a half pixels below its top edge
    // (a box's rows reach one pixel above its own), the bottom row the
    // lowest box's. In radians, as {alpha, beta}.
    struct Point {
        double alpha, beta;
    };
    Point PaintedAt(int X, int Y, int W, int H) const;

    // The view `factor` times narrower in both directions (wider when the
    // factor is below 1) that keeps the configuration at the top-left corner
    // of pixel (X, Y) of a W x H image at that corner: the wheel's zoom.
    PlaneView ZoomedAt(int X, int Y, int W, int H, double factor) const;
    // The view moved by (dX, dY) pixels of a W x H image: what was at pixel
    // (0, 0) is then at (dX, dY). A drag of the view.
    PlaneView MovedBy(int dX, int dY, int W, int H) const;
    // The view moved, keeping its size, to lie inside the home view; the home
    // view when it is at least as wide in both directions.
    PlaneView InsideHome() const;

private:
    double lo1_, hi1_, lo2_, hi2_;
    bool home_;
    // Home: the frame over the view, origin 0. Otherwise: the frame over
    // [0, width] x [0, height], origin the lower-left corner.
    repere frame_;
    double origin1_, origin2_;
};
