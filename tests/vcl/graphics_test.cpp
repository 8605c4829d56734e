// Tests of the software canvas (the platform's rectangle rules, clipping,
// pixels, copies), colours, fonts' sizes and BMP writing and reading.
#include "Graphics.h"

#include "BmpTestWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "temp_dir.h"

namespace {

// Both the Canvas helper, which clears to this colour, and Expected, which returns it for pixels
// outside the rectangle, use this constant. It has to differ from the blue pen and red brush, or
// an unpainted pixel could pass for a painted one.
constexpr TColor kBackground = clWhite;

// A bitmap of the given size cleared to white.
struct Canvas {
    // Must stay declared before c: members are initialised in declaration order, and c is bound to
    // the canvas that this bitmap hands out.
    TBitmap bmp;
    TCanvas& c;
    // The reference is taken before SetSize runs, so the helper relies on the bitmap keeping the
    // same canvas object when it is resized.
    Canvas(int w, int h) : c(*bmp.Canvas())
    {
        bmp.SetSize(w, h);
        // The order matters. FillRect paints with the current brush, so the brush is white for the
        // clearing and turns red only afterwards. Tests therefore start with a red solid brush and
        // a blue pen, and leave the pen's style and width at their defaults.
        c.Brush()->Color = kBackground;
        c.Brush()->Style = bsSolid;
        c.FillRect(Rect(0, 0, w, h));
        c.Brush()->Color = clRed;
        c.Pen()->Color = clBlue;
    }
};

// What the platform's rules make of one pixel of Rectangle(x1, y1, x2, y2)
// with a solid brush and a pen of width w (0: psClear): written out
// independently of the canvas's band arithmetic.
TColor Expected(int x, int y, int x1, int y1, int x2, int y2, int w, TColor pen, TColor brush)
{
    // Corners may come in either order, so they are sorted first. Rectangle(6, 8, 2, 3) becomes
    // l=2, r=6, t=3, b=8, the same as Rectangle(2, 3, 6, 8).
    const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    // The range is half open: left and top belong to the rectangle, right and bottom do not. With
    // equal x or y values no pixel passes, so an empty rectangle draws nothing, not even an
    // outline.
    if (x < l || x >= r || y < t || y >= b)
        return kBackground;
    // The outline is a band of w pixels lying wholly inside the rectangle. For x from 1 to 6 and
    // w=3 the tests are x < 4 or x >= 3, which between them cover each column, so a pen that wide
    // leaves no interior.
    if (w > 0 && (x < l + w || x >= r - w || y < t + w || y >= b - w))
        return pen;
    return brush;
}

// Compares the whole bitmap, so stray pixels outside the rectangle are caught too. ASSERT_EQ
// leaves only this helper at the first mismatch; the calling test carries on, which limits the
// output to one message per call.
void ExpectMatchesRules(Canvas& cv, int x1, int y1, int x2, int y2, int w)
{
    for (int y = 0; y < cv.bmp.Height(); ++y) {
        for (int x = 0; x < cv.bmp.Width(); ++x) {
            ASSERT_EQ(cv.c.Pixels(x, y), Expected(x, y, x1, y1, x2, y2, w, clBlue, clRed))
                << "pixel (" << x << "," << y << ") of Rectangle(" << x1 << "," << y1 << "," << x2 << "," << y2
                << ") pen width " << w;
        }
    }
}

}  // namespace

// ---- Colours ----------------------------------------------------------------------

TEST(Colors, PlainColoursPassThroughMaskedTo24Bits)
{
    // A TColor keeps red in its lowest byte, so pure red is 0x0000FF.
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
    // The top byte, here 0x02, is not part of the colour and is dropped.
    EXPECT_EQ(ColorToRGB(0x02123456), 0x123456);
}

TEST(Colors, SystemColoursResolveToTheLightTheme)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
    EXPECT_EQ(ColorToRGB(clBtnText), 0x000000);
    EXPECT_EQ(ColorToRGB(clBtnHighlight), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0xA0A0A0);
    EXPECT_EQ(ColorToRGB(cl3DDkShadow), 0x696969);
    EXPECT_EQ(ColorToRGB(clSystemColor | 200), 0);  // no such system colour
}

TEST(Colors, IdentsRoundTripForEveryNamedColour)
{
    const std::vector<std::pair<std::string, TColor>> names = {
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
        {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow},
        {"clBtnHighlight", clBtnHighlight},
        {"clWindow", clWindow},
        {"clWindowText", clWindowText},
        {"clBtnText", clBtnText},
        {"cl3DDkShadow", cl3DDkShadow},
    };
    for (const auto& [name, color] : names) {
        // Starts from a colour that is not in the table, so a lookup that reports success without
        // storing anything is caught by the comparison below.
        TColor c = 0x123456;
        ASSERT_TRUE(IdentToColor(name, c)) << name;
        EXPECT_EQ(c, color) << name;
        std::string back;
        ASSERT_TRUE(ColorToIdent(color, back)) << name;
        EXPECT_EQ(back, name);
    }
}

TEST(Colors, IdentLookupIgnoresCaseAndRejectsUnknownNames)
{
    TColor c = 0;
    EXPECT_TRUE(IdentToColor("CLRED", c));
    EXPECT_EQ(c, clRed);
    // A failed lookup must leave the output argument as it was, in both directions. The preset
    // values here and in s would show a write made before the failure was noticed.
    c = 0x123456;
    EXPECT_FALSE(IdentToColor("clPink", c));
    EXPECT_EQ(c, 0x123456);
    std::string s = "unchanged";
    EXPECT_FALSE(ColorToIdent(0x123456, s));
    EXPECT_EQ(s, "unchanged");
}

TEST(Colors, PixelOrderIsRedGreenBlueFromTheHighByte)
{
    // TColor and the stored pixel hold the channels in opposite byte order, so conversion swaps
    // the outer two bytes. In 0x123456 the pixel's red is 0x12, which becomes the low byte of the
    // TColor 0x563412; green 0x34 stays in the middle.
    EXPECT_EQ(ColorToPixel(clRed), 0xFF0000u);
    EXPECT_EQ(ColorToPixel(clBlue), 0x0000FFu);
    EXPECT_EQ(PixelToColor(0x123456u), 0x563412);
}

// ---- PixelSurface and TFont -----------------------------------------------------------

TEST(Surface, ResizeKeepsTheOverlapAndFillsTheRest)
{
    PixelSurface s;
    s.Resize(2, 2, 0x111111);
    s.Row(1)[1] = 0x222222;
    // Rows lie one after another, so changing the width moves them: pixel (1,1) is element 3 at
    // width 2 but element 4 at width 3. Merely extending the vector would leave it in the wrong
    // place. Row(0)[2] below checks the new column within an old row.
    s.Resize(3, 3, 0x333333);
    EXPECT_EQ(s.Row(0)[0], 0x111111u);
    EXPECT_EQ(s.Row(1)[1], 0x222222u);
    EXPECT_EQ(s.Row(2)[2], 0x333333u);
    EXPECT_EQ(s.Row(0)[2], 0x333333u);
    s.Resize(1, 2);
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.height, 2);
    EXPECT_EQ(s.pixels.size(), 2u);
    // A negative width gives an empty surface with width 0, even though the height is positive.
    s.Resize(-4, 5);
    EXPECT_EQ(s.width, 0);
    EXPECT_TRUE(s.pixels.empty());
}

TEST(Surface, AbsurdSizeRaisesInsteadOfAllocating)
{
    PixelSurface s;
    // The product of the two sizes does not fit in an int, so the size has to be checked before it
    // is multiplied in that type. The surface keeps its former width of 0 after the exception.
    EXPECT_THROW(s.Resize(INT_MAX, INT_MAX), Exception);
    EXPECT_EQ(s.width, 0);
}

TEST(Font, SizeFromHeightAtPixelsPerInch)
{
    TFont f;
    // A negative height is the character height in pixels, and a point is 1/72 inch. The expected
    // values fit 96 pixels per inch: 11 * 72 / 96 = 8.25 gives size 8, and 19 * 72 / 96 = 14.25
    // gives 14.
    EXPECT_EQ(f.Height, -11);
    EXPECT_EQ(f.Size(), 8);
    f.Height = -19;
    EXPECT_EQ(f.Size(), 14);
    f.Height = -32;
    EXPECT_EQ(f.Size(), 24);
    f.SetSize(8);
    EXPECT_EQ(f.Height, -11);
    // Has to be set before SetSize, which computes Height from it: 10 * 120 / 72 = 16.67 rounds to
    // 17. Back again, 17 * 72 / 120 = 10.2 gives size 10.
    f.PixelsPerInch = 120;
    f.SetSize(10);
    EXPECT_EQ(f.Height, -17);
    EXPECT_EQ(f.Size(), 10);
}

TEST(Font, AssignCopiesEverythingAndEqualityComparesEverything)
{
    TFont a;
    TFont b;
    EXPECT_TRUE(a == b);
    b.Name = "Arial";
    b.Height = -9;
    b.Charset = ANSI_CHARSET;
    b.Color = clRed;
    b.Style = {fsBold, fsItalic};
    b.PixelsPerInch = 120;
    EXPECT_FALSE(a == b);
    a.Assign(b);
    EXPECT_TRUE(a == b);
    // Changing the copy's style set must make the fonts differ again, which also shows that Assign
    // did not leave the two fonts sharing one set.
    a.Style.erase(fsItalic);
    EXPECT_FALSE(a == b);
}

// ---- Rectangle ------------------------------------------------------------------------

TEST(Rectangle, OnePixelPenOutlinesTheOuterPixelsAndExcludesRightAndBottom)
{
    Canvas cv(10, 10);
    cv.c.Rectangle(2, 3, 6, 8);
    EXPECT_EQ(cv.c.Pixels(2, 3), clBlue);   // top-left corner is drawn
    EXPECT_EQ(cv.c.Pixels(5, 3), clBlue);   // rightmost column is x2 - 1
    EXPECT_EQ(cv.c.Pixels(6, 3), clWhite);  // x2 itself is excluded
    EXPECT_EQ(cv.c.Pixels(2, 7), clBlue);   // bottom row is y2 - 1
    EXPECT_EQ(cv.c.Pixels(2, 8), clWhite);  // y2 itself is excluded
    EXPECT_EQ(cv.c.Pixels(3, 4), clRed);
    EXPECT_EQ(cv.c.Pixels(4, 6), clRed);
    EXPECT_EQ(cv.c.Pixels(1, 3), clWhite);
    EXPECT_EQ(cv.c.Pixels(2, 2), clWhite);
    ExpectMatchesRules(cv, 2, 3, 6, 8, 1);
}

TEST(Rectangle, RulesTable)
{
    struct Case {
        int x1, y1, x2, y2, width;
    };
    // The width column is what Expected receives as w, so 0 stands for a clear pen there and is
    // turned into psClear in the loop below.
    const Case cases[] = {
        {2, 3, 6, 8, 1},        // ordinary
        {6, 8, 2, 3, 1},        // both corners reversed
        {6, 3, 2, 8, 1},        // x reversed
        {2, 8, 6, 3, 1},        // y reversed (as the plot frame passes them)
        {0, 0, 1, 1, 1},        // one pixel: all outline
        {0, 0, 2, 2, 1},        // two by two: all outline
        {1, 1, 4, 2, 1},        // one row high
        {1, 1, 9, 9, 3},        // wide pen: a band of 3 inside
        {1, 1, 6, 9, 3},        // pen wider than half the width
        {1, 1, 9, 9, 0},        // psClear: no outline, the whole rectangle filled
        {3, 3, 3, 7, 1},        // zero width: nothing
        {3, 3, 7, 3, 1},        // zero height: nothing
        {-5, -5, 4, 4, 1},      // clipped at top-left
        {5, 5, 15, 15, 2},      // clipped at bottom-right
        {-20, -20, 30, 30, 1},  // covers everything, outline off-surface
    };
    for (const Case& k : cases) {
        // A fresh canvas for each case, so that pixels left by one case cannot satisfy or spoil
        // the next.
        Canvas cv(10, 10);
        if (k.width == 0) {
            cv.c.Pen()->Style = psClear;
        } else {
            cv.c.Pen()->Width = k.width;
        }
        cv.c.Rectangle(k.x1, k.y1, k.x2, k.y2);
        ExpectMatchesRules(cv, k.x1, k.y1, k.x2, k.y2, k.width);
    }
}

TEST(Rectangle, ReversedCornersDrawTheSamePixels)
{
    Canvas a(12, 12);
    a.c.Rectangle(1, 2, 9, 7);
    // The other three ways of naming the same two opposite corners: both swapped, only y swapped,
    // only x swapped.
    const int corners[][4] = {{9, 7, 1, 2}, {9, 2, 1, 7}, {1, 7, 9, 2}};
    for (const auto& k : corners) {
        Canvas b(12, 12);
        b.c.Rectangle(k[0], k[1], k[2], k[3]);
        EXPECT_EQ(a.bmp.Surface().pixels, b.bmp.Surface().pixels);
    }
}

TEST(Rectangle, PlotFrameWholeBoxCornersShowLeftAndBottomOutlineOnly)
{
    // The paver's frame: the box [-pi, pi]^2 on a 360 x 360 image gives (0, 360, 361, -1).
    Canvas cv(360, 360);
    // Sorting y gives top -1 and bottom 360, so the outline rows are y -1 and y 359. In x the
    // range is 0 to 361, so the outline columns are 0 and 360. Of these four lines only two fall
    // on the image.
    cv.c.Rectangle(0, 360, 361, -1);
    EXPECT_EQ(cv.c.Pixels(0, 100), clBlue);    // left column
    EXPECT_EQ(cv.c.Pixels(100, 359), clBlue);  // bottom row (y 359 = 360 - 1)
    EXPECT_EQ(cv.c.Pixels(100, 0), clRed);     // the top outline is at y -1, off the image
    EXPECT_EQ(cv.c.Pixels(359, 100), clRed);   // the right outline is at x 360, off the image
    EXPECT_EQ(cv.c.Pixels(180, 180), clRed);
}

TEST(Rectangle, ExtremeCoordinatesAreClippedWithoutOverflow)
{
    Canvas cv(8, 8);
    // The width INT_MAX - INT_MIN does not fit in an int, so the canvas must clip before it
    // subtracts. The outline lies far outside the surface, hence red all over.
    cv.c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(cv.c.Pixels(x, y), clRed);
    // Adding this pen width to a coordinate could overflow as well. The band is wider than the
    // rectangle, so all of it becomes pen colour up to pixel (4,4), while (5,5) is excluded and
    // keeps the red of the previous call.
    cv.c.Pen()->Width = INT_MAX;
    cv.c.Rectangle(-3, -3, 5, 5);
    EXPECT_EQ(cv.c.Pixels(0, 0), clBlue);
    EXPECT_EQ(cv.c.Pixels(5, 5), clRed);
    cv.c.Pen()->Width = 1;
    cv.c.Pen()->Style = psDash;
    // The dashed outline now runs over about four thousand million pixels, nearly all off the
    // surface. No pixel is checked from here on; the calls only have to return without failing.
    cv.c.Rectangle(INT_MIN, 2, INT_MAX, 4);
    cv.c.Rectangle(2, INT_MIN, 4, INT_MAX);
    cv.c.Rectangle(100, 100, 200, 200);  // wholly outside
}

TEST(Rectangle, ClearBrushLeavesTheInterior)
{
    Canvas cv(10, 10);
    cv.c.Brush()->Style = bsClear;
    cv.c.Rectangle(1, 1, 8, 8);
    EXPECT_EQ(cv.c.Pixels(1, 1), clBlue);
    EXPECT_EQ(cv.c.Pixels(4, 4), clWhite);
}

TEST(Rectangle, HatchBrushesDrawAnEightPixelPatternInBrushColour)
{
    struct Case {
        TBrushStyle style;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        // Each says whether the pattern is set at a pixel, counted from the canvas origin.
        bool (*on)(int x, int y);
    };
    // In the diagonal cases 64 is a multiple of 8 added to keep x - y positive, so it does not
    // alter the remainder. At (0, 8) the sum is 56 and the pixel is on; at (1, 8) it is 57 and the
    // pixel is off.
    const Case cases[] = {
        {bsHorizontal, [](int, int y) { return y % 8 == 0; }},
        {bsVertical, [](int x, int) { return x % 8 == 0; }},
        {bsFDiagonal, [](int x, int y) { return (x - y + 64) % 8 == 0; }},
        {bsBDiagonal, [](int x, int y) { return (x + y) % 8 == 0; }},
        {bsCross, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
        {bsDiagCross, [](int x, int y) { return (x - y + 64) % 8 == 0 || (x + y) % 8 == 0; }},
    };
    for (const Case& k : cases) {
        Canvas cv(20, 20);
        cv.c.Brush()->Style = k.style;
        // Without an outline the pattern can be checked right up to the edges. Pixels between the
        // hatch lines must keep the white background.
        cv.c.Pen()->Style = psClear;
        cv.c.Rectangle(0, 0, 20, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(cv.c.Pixels(x, y), k.on(x, y) ? clRed : clWhite)
                    << "style " << k.style << " at " << x << "," << y;
    }
}

TEST(Rectangle, DashedOnePixelPenFollowsThePlatformPattern)
{
    Canvas cv(40, 10);
    cv.c.Pen()->Style = psDash;  // 18 on, 6 off
    cv.c.Brush()->Style = bsClear;
    cv.c.Rectangle(0, 0, 40, 10);
    for (int x = 0; x < 18; ++x)
        EXPECT_EQ(cv.c.Pixels(x, 0), clBlue) << x;
    for (int x = 18; x < 24; ++x)
        EXPECT_EQ(cv.c.Pixels(x, 0), clWhite) << x;  // gaps transparent: brush is clear
    // The pattern repeats after 18 + 6 = 24 pixels, so x 24 starts the next dash.
    EXPECT_EQ(cv.c.Pixels(24, 0), clBlue);

    Canvas solid(40, 10);
    solid.c.Pen()->Style = psDot;  // 3 on, 3 off; gaps take the solid brush's colour
    solid.c.Rectangle(0, 0, 40, 10);
    EXPECT_EQ(solid.c.Pixels(2, 0), clBlue);
    EXPECT_EQ(solid.c.Pixels(3, 0), clRed);
}

TEST(Rectangle, XorPenModeDrawnTwiceRestoresTheSurface)
{
    Canvas cv(10, 10);
    // One lime pixel inside the rectangle makes the surface uneven, so a second call that simply
    // painted the area white would not pass for a restore.
    cv.c.SetPixel(4, 4, clLime);
    const std::vector<std::uint32_t> before = cv.bmp.Surface().pixels;
    cv.c.Pen()->Mode = pmXor;
    cv.c.Rectangle(1, 1, 8, 8);
    EXPECT_NE(cv.bmp.Surface().pixels, before);
    // Xor works on the channel bits: white 0xFFFFFF with blue 0xFF0000 gives 0x00FFFF. Applying
    // the same value a second time cancels it, which is why the repeated call brings back the
    // snapshot, interior included.
    EXPECT_EQ(cv.c.Pixels(1, 1), clWhite ^ clBlue);
    cv.c.Rectangle(1, 1, 8, 8);
    EXPECT_EQ(cv.bmp.Surface().pixels, before);
}

TEST(Rectangle, NothingHappensWithoutASurface)
{
    // A canvas whose surface pointer is null. Drawing calls must then do nothing, and reading a
    // pixel gives -1, the same answer as for a position outside a surface.
    struct NoSurface : TCanvas {
        PixelSurface* Surface() override { return nullptr; }
    } c;
    c.Rectangle(0, 0, 5, 5);
    c.FillRect(Rect(0, 0, 5, 5));
    c.SetPixel(0, 0, clRed);
    EXPECT_EQ(c.Pixels(0, 0), -1);
    c.TextOut(0, 0, "x");
}

// ---- FillRect and pixels ---------------------------------------------------------------

TEST(FillRect, FillsWithTheBrushExcludingRightAndBottom)
{
    Canvas cv(10, 10);
    cv.c.FillRect(Rect(2, 2, 5, 4));
    EXPECT_EQ(cv.c.Pixels(2, 2), clRed);
    EXPECT_EQ(cv.c.Pixels(4, 3), clRed);
    EXPECT_EQ(cv.c.Pixels(5, 3), clWhite);
    EXPECT_EQ(cv.c.Pixels(4, 4), clWhite);
    // A system colour is resolved when it is painted, so the pixel reads back as 0xF0F0F0 and not
    // as the symbolic value. After clipping, only pixel (0,0) of this rectangle lies on the
    // canvas.
    cv.c.Brush()->Color = clBtnFace;
    cv.c.FillRect(Rect(-5, -5, 1, 1));
    EXPECT_EQ(cv.c.Pixels(0, 0), 0xF0F0F0);
    // An inverted rectangle fills nothing.
    cv.c.Brush()->Color = clBlack;
    // Unlike Rectangle, FillRect does not sort its corners. If it did, pixel (7,7) would lie
    // between 6 and 8 and turn black.
    cv.c.FillRect(Rect(8, 8, 6, 6));
    EXPECT_EQ(cv.c.Pixels(7, 7), clWhite);
}

TEST(Pixels, ReadOutsideGivesMinusOneAndWritesOutsideAreIgnored)
{
    Canvas cv(4, 3);
    // Valid positions run from 0 to width - 1 and height - 1. On this 4 x 3 canvas x 4 and y 3 are
    // already outside, and (3,2) is the last pixel inside.
    EXPECT_EQ(cv.c.Pixels(-1, 0), -1);
    EXPECT_EQ(cv.c.Pixels(0, -1), -1);
    EXPECT_EQ(cv.c.Pixels(4, 0), -1);
    EXPECT_EQ(cv.c.Pixels(0, 3), -1);
    EXPECT_EQ(cv.c.Pixels(3, 2), clWhite);
    cv.c.SetPixel(4, 0, clBlack);
    cv.c.SetPixel(-1, -1, clBlack);
    cv.c.SetPixel(3, 2, 0x123456);
    EXPECT_EQ(cv.c.Pixels(3, 2), 0x123456);
    cv.c.SetPixel(0, 0, clBtnFace);
    EXPECT_EQ(cv.c.Pixels(0, 0), 0xF0F0F0);
    // Looks at the stored value directly: the surface holds red in the high byte, so the TColor
    // 0x123456 is kept as 0x563412.
    EXPECT_EQ(cv.bmp.Surface().Row(2)[3], 0x563412u);
}

// ---- CopyRect and Draw -------------------------------------------------------------------

namespace {
// Gives each of the sixteen pixels its own colour, with the column in red and the row in green, so
// that a misplaced pixel can be told from the right one. Pixel (3,1) becomes 0x001030.
void Paint4x4(TCanvas& c)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            c.SetPixel(x, y, (x * 16) | (y * 16) << 8);
}
// Must use the same formula as Paint4x4, since the copy tests use it to name the source pixel they
// expect.
TColor At4x4(int x, int y) { return (x * 16) | (y * 16) << 8; }
}  // namespace

TEST(CopyRect, SameSizeCopiesPixelForPixel)
{
    Canvas src(4, 4);
    Paint4x4(src.c);
    Canvas dst(8, 8);
    dst.c.CopyRect(Rect(2, 3, 6, 7), src.c, Rect(0, 0, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.c.Pixels(2 + x, 3 + y), At4x4(x, y));
    EXPECT_EQ(dst.c.Pixels(1, 3), clWhite);
    EXPECT_EQ(dst.c.Pixels(6, 3), clWhite);
}

TEST(CopyRect, StretchingIsNearestNeighbour)
{
    Canvas src(4, 4);
    Paint4x4(src.c);
    Canvas big(8, 8);
    big.c.CopyRect(Rect(0, 0, 8, 8), src.c, Rect(0, 0, 4, 4));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(big.c.Pixels(x, y), At4x4(x / 2, y / 2));
    Canvas small(2, 2);
    // When shrinking, the expected pixel is the one under the centre of the destination pixel.
    // Destination 0 has its centre at 0.5, which scales by 4 / 2 to 1.0, so source 1 is taken;
    // destination 1 gives 1.5 * 2 = 3.
    small.c.CopyRect(Rect(0, 0, 2, 2), src.c, Rect(0, 0, 4, 4));
    EXPECT_EQ(small.c.Pixels(0, 0), At4x4(1, 1));
    EXPECT_EQ(small.c.Pixels(1, 1), At4x4(3, 3));
}

TEST(CopyRect, OppositeWidthSignsMirror)
{
    Canvas src(4, 4);
    Paint4x4(src.c);
    Canvas dst(4, 4);
    // The destination runs from x 4 to x 0, so its width is negative while the source's is
    // positive. Columns are written in reverse: destination 0 shows source 3.
    dst.c.CopyRect(Rect(4, 0, 0, 4), src.c, Rect(0, 0, 4, 4));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dst.c.Pixels(x, 1), At4x4(3 - x, 1));
}

TEST(CopyRect, ClippedAndOverlappingWithinOneCanvas)
{
    Canvas cv(4, 4);
    Paint4x4(cv.c);
    // Source and destination share one surface. A plain left-to-right copy would read pixels it
    // had just overwritten and smear column 0 across the row; the right result has the old columns
    // 0, 0, 1, 2. The fifth destination column is clipped.
    cv.c.CopyRect(Rect(1, 0, 5, 4), cv.c, Rect(0, 0, 4, 4));  // shift right by one
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(cv.c.Pixels(0, y), At4x4(0, y));
        for (int x = 1; x < 4; ++x)
            EXPECT_EQ(cv.c.Pixels(x, y), At4x4(x - 1, y));
    }
    Canvas dst(4, 4);
    // Clipping at the top left must also skip the matching source pixels: destination (0,0) is two
    // steps into the rectangle and so shows source (2,2).
    dst.c.CopyRect(Rect(-2, -2, 2, 2), cv.c, Rect(0, 0, 4, 4));
    EXPECT_EQ(dst.c.Pixels(0, 0), cv.c.Pixels(2, 2));
    // Source rectangle partly outside its surface: those pixels are left alone.
    Canvas dst2(4, 4);
    // Source columns 4 and 5 do not exist, so destination columns 2 and 3 keep their white.
    dst2.c.CopyRect(Rect(0, 0, 4, 4), cv.c, Rect(2, 0, 6, 4));
    EXPECT_EQ(dst2.c.Pixels(0, 0), cv.c.Pixels(2, 0));
    EXPECT_EQ(dst2.c.Pixels(3, 0), clWhite);
}

TEST(Draw, CopiesTheBitmapAtItsPositionClipped)
{
    Canvas src(4, 4);
    Paint4x4(src.c);
    Canvas dst(6, 6);
    // The bitmap's first row falls at y -1 and is lost, so its row 1 appears at y 0 and its last
    // row at y 2. Its fourth column would be at x 6 and is cut off.
    dst.c.Draw(3, -1, src.bmp);
    EXPECT_EQ(dst.c.Pixels(3, 0), At4x4(0, 1));
    EXPECT_EQ(dst.c.Pixels(5, 2), At4x4(2, 3));
    EXPECT_EQ(dst.c.Pixels(2, 0), clWhite);
    EXPECT_EQ(dst.c.Pixels(3, 3), clWhite);
    TBitmap empty;
    dst.c.Draw(0, 0, empty);
}

// ---- BMP writing -------------------------------------------------------------------------

namespace {
// Reads a little-endian value, as BMP headers store them. The top byte is widened before the shift
// because a byte of 0x80 or more moved up by 24 bits does not fit in a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// A 3 x 2 bitmap: top row red, green, blue; bottom row white, black, grey.
void Fill3x2(TBitmap& bmp)
{
    bmp.SetSize(3, 2);
    TCanvas& c = *bmp.Canvas();
    c.SetPixel(0, 0, clRed);
    c.SetPixel(1, 0, clLime);
    c.SetPixel(2, 0, clBlue);
    c.SetPixel(0, 1, clWhite);
    c.SetPixel(1, 1, clBlack);
    c.SetPixel(2, 1, 0x405060);
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The braces pick the vector's iterator-range constructor, as stream iterators cannot convert
    // to bytes. A file that cannot be opened yields an empty vector rather than an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on. Existing contents are replaced.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

TEST(BmpWrite, TwentyFourBitHeadersPaddingAndBottomUpRows)
{
    TBitmap bmp;
    Fill3x2(bmp);
    const std::vector<std::uint8_t> b = bmp.SaveToBytes();
    const std::size_t rowBytes = 12;  // 3 pixels x 3 bytes = 9, padded to 12
    // The file header takes 14 bytes and the info header 40, so pixels begin at 54 and the whole
    // file is 54 + 24 = 78 bytes.
    ASSERT_EQ(b.size(), 54 + 2 * rowBytes);
    // BITMAPFILEHEADER
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 6), 0u);  // reserved
    EXPECT_EQ(U32(b, 10), 54u);
    // BITMAPINFOHEADER
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 3u);
    EXPECT_EQ(U32(b, 22), 2u);  // positive: bottom-up
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 24u);
    EXPECT_EQ(U32(b, 30), 0u);  // BI_RGB
    EXPECT_EQ(U32(b, 34), 2 * rowBytes);
    EXPECT_EQ(U32(b, 46), 0u);  // no colour table
    EXPECT_EQ(U32(b, 50), 0u);
    // First stored row is the bottom one: white, black, 0x405060 (TColor, so
    // red 0x60, green 0x50, blue 0x40), each blue-green-red, then 3 zero bytes.
    const std::vector<std::uint8_t> bottom = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0x40, 0x50, 0x60, 0, 0, 0};
    const std::vector<std::uint8_t> top = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.begin() + 54 + 12), bottom);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 66, b.end()), top);
}

TEST(BmpWrite, ThirtyTwoBitRowsHaveAZeroFourthByte)
{
    TBitmap bmp;
    Fill3x2(bmp);
    bmp.PixelFormat = pf32bit;
    const std::vector<std::uint8_t> b = bmp.SaveToBytes();
    // Four bytes per pixel need no row padding, and 3 * 4 = 12 happens to equal the padded 24-bit
    // row. The file size alone cannot tell the two formats apart, so the bit count and the row
    // bytes are checked as well.
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(U16(b, 28), 32u);
    EXPECT_EQ(U32(b, 30), 0u);
    const std::vector<std::uint8_t> bottom = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0x40, 0x50, 0x60, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54, b.begin() + 66), bottom);
}

// High-colour bitmaps are written as 16-bit pixels that keep the top bits of
// each channel, as a 15- or 16-bit screen shows them. The odd pixel's low bits
// would round the other way: red 0x46 and blue 0x1E round up in 5 bits, green
// 0x47 in 6 bits.
TEST(BmpWrite, HighColourFormatsWriteSixteenBitPixels)
{
    constexpr TColor kOdd = 0x1E4746;  // red 0x46, green 0x47, blue 0x1E
    struct Case {
        TPixelFormat format;
        std::uint32_t compression;
        std::uint32_t offBits;
        std::vector<std::uint32_t> masks;
        // Stored words: the bottom row (white, black, odd), then the top
        // row (red, lime, blue).
        std::vector<std::uint32_t> bottom, top;
        TColor oddReadBack;  // the odd pixel as the reader widens it
    };
    // Worked for the odd pixel in pf16bit: red 0x46 >> 3 = 8, green 0x47 >> 2 = 17, blue 0x1E >> 3
    // = 3, packed as 8 << 11 | 17 << 5 | 3 = 0x4223. Only this format needs bit-field masks; their
    // three 4-byte words move the pixels from 54 to 66. pf15bit uses the layout that compression 0
    // implies.
    const Case cases[] = {
        {pf16bit, 3, 66, {0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0x4223}, {0xF800, 0x07E0, 0x001F}, 0x184542},
        {pf15bit, 0, 54, {}, {0x7FFF, 0x0000, 0x2103}, {0x7C00, 0x03E0, 0x001F}, 0x184242},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format == pf16bit ? "pf16bit" : "pf15bit");
        TBitmap bmp;
        Fill3x2(bmp);
        // Replaces the last pixel of the bottom row, which the bottom and oddReadBack values in
        // the table describe.
        bmp.Canvas()->SetPixel(2, 1, kOdd);
        bmp.PixelFormat = c.format;
        const std::vector<std::uint8_t> b = bmp.SaveToBytes();
        const std::size_t rowBytes = 8;  // 3 pixels x 2 bytes = 6, padded to 8
        ASSERT_EQ(b.size(), c.offBits + 2 * rowBytes);
        EXPECT_EQ(U32(b, 2), b.size());
        EXPECT_EQ(U32(b, 10), c.offBits);
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(U32(b, 18), 3u);
        EXPECT_EQ(U32(b, 22), 2u);
        EXPECT_EQ(U16(b, 26), 1u);
        EXPECT_EQ(U16(b, 28), 16u);
        EXPECT_EQ(U32(b, 30), c.compression);
        EXPECT_EQ(U32(b, 34), 2 * rowBytes);
        EXPECT_EQ(U32(b, 46), 0u);
        for (std::size_t i = 0; i < c.masks.size(); ++i)
            EXPECT_EQ(U32(b, 54 + 4 * i), c.masks[i]) << "mask " << i;
        for (std::size_t x = 0; x < 3; ++x) {
            EXPECT_EQ(U16(b, c.offBits + 2 * x), c.bottom[x]) << "bottom row, pixel " << x;
            EXPECT_EQ(U16(b, c.offBits + rowBytes + 2 * x), c.top[x]) << "top row, pixel " << x;
        }
        EXPECT_EQ(U16(b, c.offBits + 6), 0u);  // row padding
        EXPECT_EQ(U16(b, c.offBits + rowBytes + 6), 0u);

        TBitmap back;
        back.LoadFromBytes(b.data(), b.size());
        // The reader has only the file to go by: it must tell the two 16-bit layouts apart by the
        // compression field and the masks.
        EXPECT_EQ(back.PixelFormat, c.format);
        TCanvas& r = *back.Canvas();
        EXPECT_EQ(r.Pixels(0, 0), clRed);
        EXPECT_EQ(r.Pixels(1, 0), clLime);
        EXPECT_EQ(r.Pixels(2, 0), clBlue);
        EXPECT_EQ(r.Pixels(0, 1), clWhite);
        EXPECT_EQ(r.Pixels(1, 1), clBlack);
        EXPECT_EQ(r.Pixels(2, 1), c.oddReadBack);
    }
}

TEST(BmpWrite, OtherFormatsWriteTwentyFourBitsAndEmptyBitmapsAValidHeader)
{
    TBitmap bmp;
    Fill3x2(bmp);
    bmp.PixelFormat = pf8bit;
    EXPECT_EQ(U16(bmp.SaveToBytes(), 28), 24u);
    TBitmap empty;
    const std::vector<std::uint8_t> b = empty.SaveToBytes();
    ASSERT_EQ(b.size(), 54u);
    EXPECT_EQ(U32(b, 18), 0u);
    EXPECT_EQ(U32(b, 22), 0u);
}

TEST(BmpWrite, RowPaddingForEveryWidthModuloFour)
{
    for (int w = 1; w <= 8; ++w) {
        TBitmap bmp;
        bmp.SetSize(w, 3);
        const std::vector<std::uint8_t> b = bmp.SaveToBytes();
        // Rounds the row up to a multiple of four bytes: width 1 gives 3 bytes and becomes 4,
        // width 4 gives 12 and stays, width 5 gives 15 and becomes 16.
        const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
        EXPECT_EQ(b.size(), 54 + 3 * row) << w;
        EXPECT_EQ(row % 4, 0u);
    }
}

namespace {
// An 8-bit channel as a screen with 5 or 6 bits for it shows it: the top
// bits kept, then widened back to 8 bits by repeating their high bits below.
std::uint32_t OnScreen(std::uint32_t channel, int bits)
{
    const std::uint32_t top = channel >> (8 - bits);
    // Repeating the high bits lets full intensity reach 0xFF instead of stopping at 0xF8. With 5
    // bits, 0x46 has top 8, giving 8 << 3 | 8 >> 2 = 0x42. The second shift needs at least 4 bits,
    // or its count would be negative.
    return (top << (8 - bits)) | (top >> (2 * bits - 8));
}

// A 0x00RRGGBB pixel after writing in `pf` and reading back.
std::uint32_t ThroughFormat(std::uint32_t v, TPixelFormat pf)
{
    if (pf != pf15bit && pf != pf16bit)
        return v;
    // Green gets the sixth bit in the 16-bit format; red and blue have 5 bits in both.
    const int greenBits = pf == pf16bit ? 6 : 5;
    return OnScreen(v >> 16 & 0xFF, 5) << 16 | OnScreen(v >> 8 & 0xFF, greenBits) << 8 | OnScreen(v & 0xFF, 5);
}
}  // namespace

TEST(BmpWrite, FileRoundTripThroughTheReader)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    for (TPixelFormat pf : {pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap bmp;
        bmp.SetSize(37, 11);
        // The factors keep each channel within its byte: at most 36 * 7 = 252, 10 * 23 = 230 and
        // 36 + 10 = 46. The odd width makes padding necessary in the 15-, 16- and 24-bit formats.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                bmp.Canvas()->SetPixel(x, y, (x * 7) | ((y * 23) << 8) | ((x + y) << 16));
        bmp.PixelFormat = pf;
        // All formats use the same name, so from the second pass on the save replaces an existing
        // file.
        const std::string file = dir.path + "/out.bmp";
        bmp.SaveToFile(file);
        EXPECT_EQ(ReadFile(file), bmp.SaveToBytes());
        TBitmap back;
        back.LoadFromFile(file);
        EXPECT_EQ(back.Width(), 37);
        EXPECT_EQ(back.Height(), 11);
        std::vector<std::uint32_t> expected = bmp.Surface().pixels;
        for (std::uint32_t& v : expected)
            v = ThroughFormat(v, pf);
        EXPECT_EQ(back.Surface().pixels, expected) << pf;
        EXPECT_EQ(back.PixelFormat, pf);
        // What was read back is written again unchanged.
        EXPECT_EQ(back.SaveToBytes(), bmp.SaveToBytes()) << pf;
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bmp"});  // no temporary left
}

TEST(BmpWrite, ReplacingAnExistingFileKeepsItsPermissions)
{
    TempDir dir;
    const std::string file = dir.path + "/keep.bmp";
    WriteFile(file, "old");
    // Sets a mode explicitly, so the check below does not depend on the umask. A save that puts a
    // new file in place of the old one has to carry this mode over.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    TBitmap bmp;
    bmp.SetSize(2, 2);
    bmp.SaveToFile(file);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFile(file), bmp.SaveToBytes());
}

TEST(BmpWrite, MissingFolderRaisesEFCreateErrorNamingFileAndReason)
{
    TempDir dir;
    const std::string file = dir.path + "/no/such/folder/x.bmp";
    TBitmap bmp;
    bmp.SetSize(2, 2);
    try {
        bmp.SaveToFile(file);
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        const std::string msg = e.Message();
        EXPECT_NE(msg.find(file), std::string::npos) << msg;
        EXPECT_NE(msg.find("No such file or directory"), std::string::npos) << msg;
    }
    EXPECT_THROW(bmp.SaveToFile(""), EFCreateError);
}

TEST(BmpWrite, TargetThatIsAFolderRaisesAndStays)
{
    TempDir dir;
    const std::string sub = dir.path + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    TBitmap bmp;
    bmp.SetSize(2, 2);
    EXPECT_THROW(bmp.SaveToFile(sub), EFCreateError);
    struct stat st {};
    ASSERT_EQ(stat(sub.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The folder listing also shows that the failed save left no partial file beside its target.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
}

TEST(BmpWrite, FailedWriteLeavesTheExistingFileUntouched)
{
    // A file-size limit makes the write itself fail (EFBIG), as a full disk
    // would, even for root; the limit and the signal are restored afterwards.
    TempDir dir;
    const std::string file = dir.path + "/existing.bmp";
    const std::string old = "the old contents";
    WriteFile(file, old);
    TBitmap bmp;
    bmp.SetSize(64, 64);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write exceeds the limit. Ignored, the write
    // call returns EFBIG instead, and SaveToFile can report it.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The 64 x 64 bitmap needs 54 + 64 * 192 = 12342 bytes, far above this limit. Only the soft
    // limit is lowered, because an ordinary user may raise that one again up to the hard limit.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Filled inside the try but checked only after the limit is lifted, since the limit covers all
    // files the process writes, including a test report. It stays empty if no exception comes, and
    // the checks below then fail.
    std::string msg;
    try {
        bmp.SaveToFile(file);
    } catch (const EFCreateError& e) {
        msg = e.Message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(msg.find(file), std::string::npos) << "no EFCreateError: " << msg;
    EXPECT_NE(msg.find("too large"), std::string::npos) << msg;  // strerror(EFBIG)
    std::vector<std::uint8_t> expected(old.begin(), old.end());
    EXPECT_EQ(ReadFile(file), expected);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"existing.bmp"});
}

TEST(BmpWrite, ReadOnlyFolderRaisesAndLeavesTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    const std::string file = dir.path + "/existing.bmp";
    WriteFile(file, "old");
    // The old file keeps its own permissions; what is taken away is the right to create or rename
    // entries in the folder. The mode is put back below so that the folder can be cleaned up.
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    TBitmap bmp;
    bmp.SetSize(2, 2);
    EXPECT_THROW(bmp.SaveToFile(file), EFCreateError);
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(ReadFile(file), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// ---- BMP reading through TBitmap ------------------------------------------------------------

TEST(BmpRead, MissingOrInvalidFilesRaiseEFOpenErrorAndKeepTheBitmap)
{
    TempDir dir;
    TBitmap bmp;
    Fill3x2(bmp);
    // Snapshot for the end of the test: after a row of failed loads of different kinds, size and
    // pixels must still be those from before the first one.
    const std::vector<std::uint32_t> before = bmp.Surface().pixels;
    const std::string missing = dir.path + "/missing.bmp";
    try {
        bmp.LoadFromFile(missing);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find(missing), std::string::npos) << e.Message();
    }
    const std::string junk = dir.path + "/junk.bmp";
    WriteFile(junk, "this is not a bitmap at all, not even close to one");
    EXPECT_THROW(bmp.LoadFromFile(junk), EFOpenError);
    EXPECT_THROW(bmp.LoadFromFile(dir.path), EFOpenError);
    const std::uint8_t bytes[] = {'B', 'M', 0, 0};
    EXPECT_THROW(bmp.LoadFromBytes(bytes, sizeof bytes), EFOpenError);
    EXPECT_THROW(bmp.LoadFromBytes(nullptr, 0), EFOpenError);
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.Surface().pixels, before);
}

TEST(BmpRead, SpecialFilesAreRefusedAtOnceAndKeepTheBitmap)
{
    // Each would block or stream for ever if opened and read as a file.
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string fifo = dir.path + "/fifo.bmp";  // no writer
    const std::string zero = dir.path + "/zero.bmp";  // endless
    const std::string sub = dir.path + "/sub.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link leads to a device, so the file type must be taken from the link's target.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{fifo, "Not a regular file"}, {zero, "Not a regular file"}, {sub, "Is a directory"}};
    TBitmap bmp;
    Fill3x2(bmp);
    const std::vector<std::uint32_t> before = bmp.Surface().pixels;
    for (const auto& c : cases) {
        try {
            bmp.LoadFromFile(c.path);
            // Records the failure without leaving the test, so the remaining paths are still
            // tried.
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file \"" + c.path + "\". " + c.reason);
        }
        EXPECT_EQ(bmp.Surface().pixels, before) << c.path;
    }
}

TEST(BmpRead, PixelFormatFollowsTheStoredDepth)
{
    using bmptest::BmpSpec;
    struct Case {
        const char* name;
        std::uint32_t headerSize;
        std::uint16_t bpp;
        std::uint32_t compression;
        TPixelFormat expected;
    };
    // Compression 0 is plain pixels, 1 is 8-bit run-length coding and 3 is bit fields. At 16 bits
    // the masks decide between pf15bit and pf16bit; at 32 bits both forms give pf32bit.
    const Case cases[] = {
        {"1 bit", 40, 1, 0, pf1bit},
        {"4 bits", 40, 4, 0, pf4bit},
        {"8 bits", 40, 8, 0, pf8bit},
        {"8 bits, core header", 12, 8, 0, pf8bit},
        {"8 bits, RLE", 40, 8, 1, pf8bit},
        {"16 bits x1555", 40, 16, 0, pf15bit},
        {"16 bits, bit fields", 40, 16, 3, pf16bit},
        {"24 bits", 40, 24, 0, pf24bit},
        {"32 bits", 40, 32, 0, pf32bit},
        {"32 bits, bit fields", 40, 32, 3, pf32bit},
    };
    for (const Case& c : cases) {
        BmpSpec s;
        s.headerSize = c.headerSize;
        s.width = 2;
        s.height = 2;
        s.bpp = c.bpp;
        s.compression = c.compression;
        if (c.bpp <= 8)
            s.palette = {0x000000, 0xFFFFFF};
        if (c.compression == 3) {
            s.masks[0] = c.bpp == 16 ? 0xF800 : 0xFF0000;
            s.masks[1] = c.bpp == 16 ? 0x07E0 : 0x00FF00;
            s.masks[2] = c.bpp == 16 ? 0x001F : 0x0000FF;
        }
        if (c.compression == 1)
            s.pixelData = {2, 1, 0, 0, 2, 1, 0, 1};  // two rows of two index-1 pixels, end of bitmap
        else
            s.pixelData = bmptest::PackRows(2, 2, c.bpp, false, [](int, int) { return 1u; });
        const std::vector<std::uint8_t> file = bmptest::Build(s);
        TBitmap bmp;
        bmp.PixelFormat = c.expected == pf24bit ? pf32bit : pf24bit;  // so that a kept value shows
        ASSERT_NO_THROW(bmp.LoadFromBytes(file.data(), file.size())) << c.name;
        EXPECT_EQ(bmp.PixelFormat, c.expected) << c.name;
    }
}

TEST(BmpRead, BytesRoundTrip)
{
    TBitmap bmp;
    Fill3x2(bmp);
    const std::vector<std::uint8_t> b = bmp.SaveToBytes();
    TBitmap back;
    // Set to something other than the file's 24 bits, so that the last check shows the load
    // replacing the format.
    back.PixelFormat = pf32bit;
    back.LoadFromBytes(b.data(), b.size());
    EXPECT_EQ(back.Surface().pixels, bmp.Surface().pixels);
    EXPECT_EQ(back.PixelFormat, pf24bit);
}

TEST(Bitmap, SetSizeKeepsPixelsAndNewAreaIsWhite)
{
    TBitmap bmp;
    EXPECT_TRUE(bmp.Empty());
    bmp.SetSize(2, 2);
    EXPECT_EQ(bmp.Canvas()->Pixels(1, 1), clWhite);
    bmp.Canvas()->SetPixel(1, 1, clRed);
    // Widening must keep the red pixel at (1,1) although the rows get longer, and must whiten the
    // added columns.
    bmp.SetWidth(4);
    EXPECT_EQ(bmp.Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(bmp.Canvas()->Pixels(3, 1), clWhite);
    // The width is still 4, but a bitmap with no rows counts as empty.
    bmp.SetHeight(0);
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.Canvas(), bmp.Canvas());
}
