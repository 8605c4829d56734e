// Views of the plane of angles: their mapping onto an image's pixels.
#include "PlaneView.h"

#include "Arm.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares representations, not values: 0.0 and -0.0 differ, and a NaN matches an identical NaN. A
// bound one rounding away from pi therefore makes a view that is not home.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

PlaneView::PlaneView() : PlaneView(-kPi, kPi, -kPi, kPi) {}

PlaneView::PlaneView(const box& shown) : PlaneView(inf(shown[1]), sup(shown[1]), inf(shown[2]), sup(shown[2])) {}

PlaneView::PlaneView(double x1lo, double x1hi, double x2lo, double x2hi)
    : lo1_(x1lo),
      hi1_(x1hi),
      lo2_(x2lo),
      hi2_(x2hi),
      home_(SameBits(x1lo, -kPi) && SameBits(x1hi, kPi) && SameBits(x2lo, -kPi) && SameBits(x2hi, kPi))
{
    if (home_) {
        // Neither frame has an image, because only its ranges are read, through RepereMapBounds;
        // DrawBox would dereference the null pointer.
        frame_ = repere(nullptr, lo1_, hi1_, lo2_, hi2_);
        origin1_ = origin2_ = 0.0;
    } else {
        // With both ranges starting at 0, the horizontal offset coefficient is zero and the
        // vertical one about H wherever the view lies, so rounding them to single precision costs
        // little.
        frame_ = repere(nullptr, 0.0, hi1_ - lo1_, 0.0, hi2_ - lo2_);
        origin1_ = lo1_;
        origin2_ = lo2_;
    }
}

box PlaneView::Shown() const
{
    box b(2, true);
    b[1] = interval(lo1_, hi1_);
    b[2] = interval(lo2_, hi2_);
    return b;
}

RepereCorners PlaneView::Corners(double x1, double x2, double y1, double y2, int W, int H) const
{
    // x - 0.0 is x itself for every double, so the home view maps exactly
    // as the plot frame over the plane does.
    return RepereMapBounds(frame_, x1 - origin1_, x2 - origin1_, y1 - origin2_, y2 - origin2_, W, H);
}

RepereCorners PlaneView::Corners(const box& b, int W, int H) const
{
    return Corners(inf(b[1]), sup(b[1]), inf(b[2]), sup(b[2]), W, H);
}

void PlaneView::Paint(TCanvas& canvas, int W, int H, double x1, double x2, double y1, double y2, TColor brush,
                      TColor pen) const
{
    canvas.Brush()->Style = bsSolid;
    canvas.Brush()->Color = brush;
    canvas.Pen()->Color = pen;
    const RepereCorners c = Corners(x1, x2, y1, y2, W, H);
    canvas.Rectangle(c.X1, c.Y1, c.X2, c.Y2);
}

void PlaneView::Paint(TCanvas& canvas, int W, int H, const box& b, TColor brush, TColor pen) const
{
    if (b.empty)
        return;
    Paint(canvas, W, H, inf(b[1]), sup(b[1]), inf(b[2]), sup(b[2]), brush, pen);
}

double PlaneView::ScaledPrecision(double precision) const
{
    // Only the first range counts: a view pi wide turns a precision of 0.1 into 0.05, whatever its
    // height.
    return home_ ? precision : precision * ((hi1_ - lo1_) / (2 * kPi));
}

PlaneView PlaneView::ZoomedAt(int X, int Y, int W, int H, double factor) const
{
    const double a1 = Angle1At(X, W), a2 = Angle2At(Y, H);
    const double w1 = (hi1_ - lo1_) / factor, w2 = (hi2_ - lo2_) / factor;
    // Solves lo1 + X * (w1 / W) = a1 for the new lower bound. From home with W = 360, X = 90 and
    // factor 2, a1 is -pi/2 and the new range is [-3pi/4, pi/4].
    const double lo1 = a1 - X * (w1 / W);
    // Rows count down from the upper bound, so this axis is anchored at hi2 and the sign is
    // reversed.
    const double hi2 = a2 + Y * (w2 / H);
    return PlaneView(lo1, lo1 + w1, hi2 - w2, hi2);
}

PlaneView PlaneView::MovedBy(int dX, int dY, int W, int H) const
{
    const double w1 = hi1_ - lo1_, w2 = hi2_ - lo2_;
    // Dragging right brings smaller angles into sight. The result may leave the plane; InsideHome
    // shifts it back.
    const double lo1 = lo1_ - dX * (w1 / W);
    const double hi2 = hi2_ + dY * (w2 / H);
    return PlaneView(lo1, lo1 + w1, hi2 - w2, hi2);
}

PlaneView PlaneView::InsideHome() const
{
    // A width within a few doubles of the plane's (rounded by a zoom or a
    // move) is the whole plane.
    constexpr double kWhole = 2 * kPi * (1 - 1e-12);
    const double w1 = hi1_ - lo1_, w2 = hi2_ - lo2_;
    if (w1 >= kWhole && w2 >= kWhole)
        return PlaneView();
    // Each range shifted back inside [-pi, pi], or the whole of it.
    const auto inside = [](double lo, double hi, double& outLo, double& outHi) {
        const double w = hi - lo;
        // Tested before the shifts, since a range wider than the plane would still stick out after
        // one.
        if (w >= kWhole) {
            outLo = -kPi;
            outHi = kPi;
        } else if (lo < -kPi) {
            outLo = -kPi;
            // Rebuilt from the width, so [-3pi/2, -pi/2] becomes [-pi, 0].
            outHi = -kPi + w;
        } else if (lo + w > kPi) {
            outLo = kPi - w;
            outHi = kPi;
        } else {
            outLo = lo;
            outHi = hi;
        }
    };
    double lo1, hi1, lo2, hi2;
    inside(lo1_, hi1_, lo1, hi1);
    inside(lo2_, hi2_, lo2, hi2);
    return PlaneView(lo1, hi1, lo2, hi2);
}

double PlaneView::Angle1At(int X, int W) const { return lo1_ + X * ((hi1_ - lo1_) / W); }

double PlaneView::Angle2At(int Y, int H) const { return hi2_ - Y * ((hi2_ - lo2_) / H); }

PlaneView::Point PlaneView::PaintedAt(int X, int Y, int W, int H) const
{
    // The clamp acts on the bottom row: at Y = H - 1, one and a half pixels down would fall half a
    // pixel below lo2_.
    return {Angle1At(X, W) + 0.5 * ((hi1_ - lo1_) / W), std::max(lo2_, Angle2At(Y, H) - 1.5 * ((hi2_ - lo2_) / H))};
}
