// The plot frame's mapping and painting.
//
// The scale and offset of each axis are rounded to single precision on
// purpose (the pixel corners depend on it): the corners are computed in
// double from those single-precision coefficients and truncated toward zero.
// Floating-point contraction is off (a public option of the interval
// library): every product and sum rounds on its own.
#include "Repere.h"

#include <cstring>
#include <limits>

namespace {

// Truncation toward zero of a corner coordinate. For every value the int
// range holds this is the plain conversion; beyond it (a box with huge or
// infinite bounds) the conversion would be undefined, so the value saturates
// at the int range, and a NaN gives 0.
int TruncateCorner(double v)
{
    constexpr double lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<int>::max());
    if (v > lowest - 1.0 && v < highest + 1.0)
        return static_cast<int>(v);
    if (v >= highest + 1.0)
        return std::numeric_limits<int>::max();
    if (v <= lowest - 1.0)
        return std::numeric_limits<int>::min();
    return 0;  // NaN
}

// The four single-precision coefficients of the mapping.
struct Coefficients {
    float sx, ox, sy, oy;
};

// Horizontal: sx = W / width(xRange), ox = -sx * inf(xRange). Vertical:
// sy = H / -width(yRange), oy = -sy * sup(yRange). Each is rounded to single
// precision, the offsets computed from the rounded scales.
Coefficients ComputeCoefficients(const repere& frame, int W, int H)
{
    Coefficients k;
    k.sx = static_cast<float>(static_cast<double>(W) / width(frame.xRange));
    k.ox = static_cast<float>(-k.sx * inf(frame.xRange));
    k.sy = static_cast<float>(static_cast<double>(H) / -width(frame.yRange));
    k.oy = static_cast<float>(-k.sy * sup(frame.yRange));
    return k;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The coefficients depend only on the image size and the bounds of the two
// ranges. The paver paints thousands of boxes through one frame, so the last
// coefficients computed are kept (per thread) and reused while all six inputs
// have the same bits: the values are exactly those a fresh computation gives.
const Coefficients& CoefficientsFor(const repere& frame, int W, int H)
{
    struct Memo {
        bool valid = false;
        double xInf = 0, xSup = 0, yInf = 0, ySup = 0;
        int W = 0, H = 0;
        Coefficients k{};
    };
    thread_local Memo memo;
    const double xInf = inf(frame.xRange), xSup = sup(frame.xRange);
    const double yInf = inf(frame.yRange), ySup = sup(frame.yRange);
    if (!memo.valid || memo.W != W || memo.H != H || !SameBits(memo.xInf, xInf) || !SameBits(memo.xSup, xSup) ||
        !SameBits(memo.yInf, yInf) || !SameBits(memo.ySup, ySup)) {
        memo.k = ComputeCoefficients(frame, W, H);
        memo.xInf = xInf;
        memo.xSup = xSup;
        memo.yInf = yInf;
        memo.ySup = ySup;
        memo.W = W;
        memo.H = H;
        memo.valid = true;
    }
    return memo.k;
}

}  // namespace

repere::repere(TImage* im, double x1, double x2, double y1, double y2) : yRange(y1, y2), xRange(x1, x2), image(im) {}

RepereCorners RepereMap(const repere& frame, const box& b, int W, int H)
{
    return RepereMapBounds(frame, inf(b[1]), sup(b[1]), inf(b[2]), sup(b[2]), W, H);
}

RepereCorners RepereMapBounds(const repere& frame, double x1, double x2, double y1, double y2, int W, int H)
{
    const Coefficients& k = CoefficientsFor(frame, W, H);
    const double sx = k.sx, ox = k.ox, sy = k.sy, oy = k.oy;
    RepereCorners c;
    c.X1 = TruncateCorner(sx * x1 + ox);
    c.Y1 = TruncateCorner(sy * y1 + oy);
    c.X2 = TruncateCorner(sx * x2 + ox + 1.0);
    c.Y2 = TruncateCorner(sy * y2 + oy - 1.0);
    return c;
}

void repere::DrawBox(const box& b, TColor brush, TColor pen, TBrushStyle style)
{
    if (b.empty)
        return;
    TCanvas* canvas = image->Canvas();
    canvas->Brush()->Style = style;
    canvas->Brush()->Color = brush;
    canvas->Pen()->Color = pen;
    const int W = image->ClientWidth();
    const int H = image->ClientHeight();
    const RepereCorners c = RepereMap(*this, b, W, H);
    canvas->Rectangle(c.X1, c.Y1, c.X2, c.Y2);
}
