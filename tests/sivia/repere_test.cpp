// The plot frame: corner mapping with single-precision
// coefficients and truncation, canvas state, empty boxes, pixels.
#include "paver_fixture.h"

#include <cmath>
#include <limits>

namespace {

// With a range of 2 pi across 360 pixels, one pixel is about one degree, so the quarter turns used
// below land near multiples of 90.
constexpr int kSide = 360;

TEST(RepereConstruct, RangesAndImage)
{
    TImage image(nullptr);
    // The x bounds are passed high then low, and so are the y bounds; the frame must store them in
    // rising order, because code that maps boxes relies on inf and sup.
    const repere f(&image, kTestPi, -kTestPi, 1.0, -2.0);
    EXPECT_EQ(f.image, &image);
    EXPECT_EQ(inf(f.xRange), -kTestPi);
    EXPECT_EQ(sup(f.xRange), kTestPi);
    EXPECT_EQ(inf(f.yRange), -2.0);
    EXPECT_EQ(sup(f.yRange), 1.0);
    EXPECT_TRUE(f.xRange.proper);

    // In a default frame the intervals are not proper, so hi is no upper bound. It is read
    // directly here, as -999, while inf still gives 0.
    const repere d;
    EXPECT_EQ(d.image, nullptr);
    EXPECT_EQ(inf(d.xRange), 0.0);
    EXPECT_EQ(d.xRange.hi, -999.0);
    EXPECT_FALSE(d.yRange.proper);
}

// A box and the corners expected for it. X1 and Y1 come from the lower bounds, X2 and Y2 from the
// upper ones. Rows grow downwards, so Y1 is normally larger than Y2, the reverse of the y bounds.
struct CornerCase {
    double lo1, hi1, lo2, hi2;
    int X1, Y1, X2, Y2;
};

TEST(RepereMapping, ReferenceCorners)
{
    // The image may be null because the mapping gets its width and height as arguments.
    const repere f(nullptr, -kTestPi, kTestPi, -kTestPi, kTestPi);
    const double h = kTestPi / 2;
    // For [0, h] the scale gives slightly more than 90 pixels. X2 is 180 + 90.000001 + 1, cut to
    // 271, and Y2 is 180 - 90.000001 - 1 = 88.999999, cut to 88. The extra pixel on each upper
    // side makes neighbouring boxes overlap by a line.
    const CornerCase cases[] = {
        {-kTestPi, kTestPi, -kTestPi, kTestPi, 0, 360, 361, -1},
        {0, h, 0, h, 180, 180, 271, 88},
        {-h, 0, -h, 0, 89, 270, 181, 179},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo1 << " " << c.hi1);
        const RepereCorners r = RepereMap(f, MakeBox(c.lo1, c.hi1, c.lo2, c.hi2), kSide, kSide);
        EXPECT_EQ(r.X1, c.X1);
        EXPECT_EQ(r.Y1, c.Y1);
        EXPECT_EQ(r.X2, c.X2);
        EXPECT_EQ(r.Y2, c.Y2);
    }
}

TEST(RepereMapping, SinglePrecisionCoefficientsMatter)
{
    // The frame's coefficients for 360 / 2pi in single precision.
    const float sx = static_cast<float>(360.0 / (2 * kTestPi));
    EXPECT_EQ(static_cast<double>(sx), 57.295780181884766);
    // The offset rounds to exactly 180 while the scale stays slightly too large. The two errors do
    // not cancel, so -pi/2 maps to about 89.999999, and truncation gives column 89.
    EXPECT_EQ(static_cast<float>(-sx * -kTestPi), 180.0f);
    // With double coefficients the left edge of [-pi/2, 0] would be column 90.
    const double dsx = 360.0 / (2 * kTestPi);
    const double dox = -dsx * -kTestPi;
    EXPECT_EQ(static_cast<int>(dsx * (-kTestPi / 2) + dox), 90);
    const repere f(nullptr, -kTestPi, kTestPi, -kTestPi, kTestPi);
    EXPECT_EQ(RepereMap(f, MakeBox(-kTestPi / 2, 0, -kTestPi / 2, 0), kSide, kSide).X1, 89);
}

TEST(RepereMapping, ReversedBoundsGiveTheSameFrame)
{
    // Both frames must end up with the same positive x scale and offset; bounds kept as given
    // would mirror the picture. Each lo tried is below each hi, so only the frames are reversed,
    // not the boxes.
    const repere a(nullptr, -kTestPi, kTestPi, -kTestPi, kTestPi);
    const repere b(nullptr, kTestPi, -kTestPi, kTestPi, -kTestPi);
    for (double lo : {-3.0, -1.0, 0.0, 0.5})
        for (double hi : {0.7, 1.0, 3.0}) {
            const box x = MakeBox(lo, hi, lo, hi);
            const RepereCorners ra = RepereMap(a, x, kSide, kSide);
            const RepereCorners rb = RepereMap(b, x, kSide, kSide);
            EXPECT_EQ(ra.X1, rb.X1);
            EXPECT_EQ(ra.Y1, rb.Y1);
            EXPECT_EQ(ra.X2, rb.X2);
            EXPECT_EQ(ra.Y2, rb.Y2);
        }
}

// The same ranges on images of different sizes, one after the other and
// back: each mapping follows its own image's size. The corners follow from
// the single-precision coefficients: for 200 x 100, sx = 31.83098793029785,
// ox = 100, sy = -15.915493965148926, oy = 50; for 100 x 200 the scales
// swap and the offsets are 50 and 100.
TEST(RepereMapping, EachImageSizeHasItsOwnScale)
{
    const repere f(nullptr, -kTestPi, kTestPi, -kTestPi, kTestPi);
    const double h = kTestPi / 2;
    struct SizedCase {
        int W, H;
        CornerCase c;
    };
    // The whole domain at 200 x 100 shows that the 1 is taken off before truncation. Its upper
    // edge maps to about 0.000001, and 0.000001 - 1 truncates towards zero to row 0. Truncating
    // first would give -1, as the 360 x 360 image does, where the edge falls just below zero.
    const SizedCase cases[] = {
        {360, 360, {0, h, 0, h, 180, 180, 271, 88}},
        {200, 100, {0, h, 0, h, 100, 50, 150, 24}},
        {360, 360, {-h, 0, -h, 0, 89, 270, 181, 179}},
        {200, 100, {-h, 0, -h, 0, 50, 74, 101, 49}},
        {100, 200, {-h, 0, -h, 0, 25, 149, 51, 99}},
        {100, 200, {0, h, 0, h, 50, 100, 75, 49}},
        {200, 100, {-kTestPi, kTestPi, -kTestPi, kTestPi, 0, 99, 200, 0}},
        {360, 360, {-kTestPi, kTestPi, -kTestPi, kTestPi, 0, 360, 361, -1}},
    };
    for (const auto& [W, H, c] : cases) {
        SCOPED_TRACE(testing::Message() << W << " x " << H << ": " << c.lo1 << " " << c.hi1);
        const RepereCorners r = RepereMap(f, MakeBox(c.lo1, c.hi1, c.lo2, c.hi2), W, H);
        EXPECT_EQ(r.X1, c.X1);
        EXPECT_EQ(r.Y1, c.Y1);
        EXPECT_EQ(r.X2, c.X2);
        EXPECT_EQ(r.Y2, c.Y2);
    }
}

TEST(RepereMapping, NeighboursShareExactlyOneLine)
{
    const repere f(nullptr, -kTestPi, kTestPi, -kTestPi, kTestPi);
    // The shared edge 0.3 maps to column 197.19 and row 162.81. The left box has X2 = 198, so its
    // last column is 197, where the right box starts. The lower box has Y2 = 161, and the upper
    // box, with Y1 = 162, ends on row 161.
    const double m = 0.3;
    const RepereCorners left = RepereMap(f, MakeBox(-1, m, -1, m), kSide, kSide);
    const RepereCorners right = RepereMap(f, MakeBox(m, 2, -1, m), kSide, kSide);
    const RepereCorners above = RepereMap(f, MakeBox(-1, m, m, 2), kSide, kSide);
    EXPECT_EQ(left.X2 - 1, right.X1);  // last column of one is the first of the other
    EXPECT_EQ(left.Y2, above.Y1 - 1);  // top row of one is the bottom row of the other
}

TEST(RepereMapping, HugeAndNaNBoundsAreDefined)
{
    const repere f(nullptr, -kTestPi, kTestPi, -kTestPi, kTestPi);
    const double inf_ = std::numeric_limits<double>::infinity();
    // Converting a double outside the range of int is undefined in C++, so the mapping has to
    // clamp. The 1 must be added or subtracted before that, since doing it on a clamped limit
    // would overflow. Y1 is the maximum because the y scale is negative.
    const RepereCorners r = RepereMap(f, MakeBox(-inf_, inf_, -1e300, 1e300), kSide, kSide);
    EXPECT_EQ(r.X1, std::numeric_limits<int>::min());
    EXPECT_EQ(r.X2, std::numeric_limits<int>::max());
    EXPECT_EQ(r.Y1, std::numeric_limits<int>::max());
    EXPECT_EQ(r.Y2, std::numeric_limits<int>::min());
    box n = MakeBox(0, 1, 0, 1);
    // NaN fails every ordered comparison, so limit checks alone would let it through to the
    // conversion; the result fixed for it is 0.
    n[1].lo = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(RepereMap(f, n, kSide, kSide).X1, 0);
}

// Gives each test a fresh white image of kSide by kSide and a frame over the whole domain. The
// frame points to the image, which must therefore stay alive while the frame draws.
class RepereCanvas : public testing::Test {
protected:
    void SetUp() override
    {
        image.SetBounds(0, 0, kSide, kSide);
        frame = repere(&image, -kTestPi, kTestPi, -kTestPi, kTestPi);
        image.Canvas()->Brush()->Color = clWhite;
        // Rectangle draws its border with the pen, so the pen must be white too, or the image's
        // edge pixels would start in another colour.
        image.Canvas()->Pen()->Color = clWhite;
        image.Canvas()->Rectangle(0, 0, kSide, kSide);
    }
    TImage image{nullptr};
    repere frame;
};

TEST_F(RepereCanvas, SetsBrushStyleBrushColourAndPenColour)
{
    TCanvas* c = image.Canvas();
    // The style starts as clear and both colours as white, unlike the arguments below, so a
    // setting that DrawBox left alone would show.
    c->Brush()->Style = bsClear;
    c->Pen()->Width = 3;
    const double h = kTestPi / 2;
    frame.DrawBox(MakeBox(0, h, 0, h), clRed, clPurple, bsSolid);
    EXPECT_EQ(c->Brush()->Style, bsSolid);
    EXPECT_EQ(c->Brush()->Color, clRed);
    EXPECT_EQ(c->Pen()->Color, clPurple);
    EXPECT_EQ(c->Pen()->Width, 3);  // nothing else of the canvas is set
}

TEST_F(RepereCanvas, PaintsTheMappedRectangle)
{
    TCanvas* c = image.Canvas();
    const double h = kTestPi / 2;
    // Rectangle(180, 180, 271, 88): columns 180..270, rows 88..179.
    frame.DrawBox(MakeBox(0, h, 0, h), clRed, clPurple, bsSolid);
    // The two opposite corners carry the outline, which is one pixel wide, and the pixels
    // diagonally inside them carry the fill. The four white pixels lie just beyond each side.
    EXPECT_EQ(c->Pixels(180, 88), clPurple);
    EXPECT_EQ(c->Pixels(270, 179), clPurple);
    EXPECT_EQ(c->Pixels(181, 89), clRed);
    EXPECT_EQ(c->Pixels(269, 178), clRed);
    EXPECT_EQ(c->Pixels(179, 100), clWhite);
    EXPECT_EQ(c->Pixels(271, 100), clWhite);
    EXPECT_EQ(c->Pixels(200, 87), clWhite);
    EXPECT_EQ(c->Pixels(200, 180), clWhite);
}

// Two frames with the same ranges on images of two sizes, painting in turn:
// the small image's rectangle is Rectangle(100, 50, 150, 24), columns 100..149
// and rows 24..49, whatever was painted on the large one just before.
TEST_F(RepereCanvas, FramesOnImagesOfTwoSizesPaintEachAtItsOwnScale)
{
    TImage small(nullptr);
    small.SetBounds(0, 0, 200, 100);
    TCanvas* s = small.Canvas();
    s->Brush()->Color = clWhite;
    s->Pen()->Color = clWhite;
    s->Rectangle(0, 0, 200, 100);
    repere smallFrame(&small, -kTestPi, kTestPi, -kTestPi, kTestPi);
    const double h = kTestPi / 2;

    // Large, small, then large again: a scale kept from the previous image would show in either
    // direction. At the large image's scale, the small rectangle would start at column 180 instead
    // of 100.
    frame.DrawBox(MakeBox(0, h, 0, h), clRed, clPurple, bsSolid);
    smallFrame.DrawBox(MakeBox(0, h, 0, h), clBlue, clOlive, bsSolid);
    frame.DrawBox(MakeBox(-h, 0, -h, 0), clRed, clPurple, bsSolid);

    EXPECT_EQ(s->Pixels(100, 24), clOlive);
    EXPECT_EQ(s->Pixels(149, 49), clOlive);
    EXPECT_EQ(s->Pixels(101, 25), clBlue);
    EXPECT_EQ(s->Pixels(148, 48), clBlue);
    EXPECT_EQ(s->Pixels(99, 30), clWhite);
    EXPECT_EQ(s->Pixels(150, 30), clWhite);
    EXPECT_EQ(s->Pixels(120, 23), clWhite);
    EXPECT_EQ(s->Pixels(120, 50), clWhite);
    // The large image still maps at its own scale: Rectangle(89, 270, 181, 179).
    TCanvas* c = image.Canvas();
    EXPECT_EQ(c->Pixels(89, 179), clPurple);
    EXPECT_EQ(c->Pixels(180, 269), clPurple);
    EXPECT_EQ(c->Pixels(88, 200), clWhite);
    EXPECT_EQ(c->Pixels(120, 270), clWhite);
}

TEST_F(RepereCanvas, EmptyBoxTouchesNothing)
{
    TCanvas* c = image.Canvas();
    c->Brush()->Style = bsClear;
    c->Brush()->Color = clYellow;
    c->Pen()->Color = clOlive;
    // The bounds are those of the whole domain, so only the empty flag can stop the drawing. If it
    // were ignored, the samples below would no longer be white.
    box b = Domain();
    b.empty = true;
    frame.DrawBox(b, clRed, clPurple, bsSolid);
    EXPECT_EQ(c->Brush()->Style, bsClear);
    EXPECT_EQ(c->Brush()->Color, clYellow);
    EXPECT_EQ(c->Pen()->Color, clOlive);
    for (int y = 0; y < kSide; y += 7)
        for (int x = 0; x < kSide; x += 7)
            ASSERT_EQ(c->Pixels(x, y), clWhite);
}

TEST_F(RepereCanvas, WholeDomainCoversTheImage)
{
    TCanvas* c = image.Canvas();
    frame.DrawBox(Domain(), clBlue, clOlive, bsSolid);
    // Rectangle(0, 360, 361, -1): the outline lies outside the image but on
    // column 0 and row 359.
    EXPECT_EQ(c->Pixels(0, 100), clOlive);
    EXPECT_EQ(c->Pixels(100, 359), clOlive);
    // The right outline falls on column 360 and the top one on row -1, both outside the image, so
    // the last column and the first row show the fill.
    EXPECT_EQ(c->Pixels(359, 100), clBlue);
    EXPECT_EQ(c->Pixels(100, 0), clBlue);
    EXPECT_EQ(c->Pixels(180, 180), clBlue);
}

}  // namespace
