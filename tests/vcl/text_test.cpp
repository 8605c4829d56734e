// Tests of text on the software canvas: face lookup through fontconfig,
// metrics and drawing with FreeType.
#include "Desktop.h"
#include "Graphics.h"
#include "TextRender.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The box edges are inclusive and start inverted, so the first differing pixel sets all four
// through min and max. With no ink they stay at 1 << 30 and -1, so a check such as "bottom is less
// than" passes on a blank bitmap unless the pixel count is checked too.
struct Ink {
    int pixels = 0;  // pixels that differ from the background
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
};

// The comparison is exact, so even the faintest antialiased edge pixel counts as ink.
Ink InkOf(TBitmap& bmp, TColor background = clWhite)
{
    Ink ink;
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) {
            if (bmp.Canvas()->Pixels(x, y) != background) {
                ++ink.pixels;
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

// A white bitmap whose canvas draws in "MS Sans Serif" at the given height.
struct TextCanvas {
    // Must be declared before the canvas reference: members are initialised in declaration order,
    // and the reference is taken from this bitmap.
    TBitmap bmp;
    TCanvas& c;
    TextCanvas(int w, int h, int fontHeight) : c(*bmp.Canvas())
    {
        // Canvases draw text with the font engine, which this program has no
        // application object to install.
        InstallDesktop();
        bmp.SetSize(w, h);
        c.Font()->Name = "MS Sans Serif";
        c.Font()->Height = fontHeight;
        c.Font()->Color = clBlack;
        // With a clear brush the text cell is not filled, so whatever differs from white
        // afterwards is glyph ink.
        c.Brush()->Style = bsClear;
    }
};

}  // namespace

TEST(FontLookup, PlatformFaceNamesResolveToInstalledSansFonts)
{
    textrender::FontFile f;
    ASSERT_TRUE(textrender::ResolveFont("MS Sans Serif", false, false, f));
    EXPECT_FALSE(f.path.empty());
    EXPECT_NE(f.family.find("Sans"), std::string::npos) << f.family;
    EXPECT_FALSE(f.embolden);
    ASSERT_TRUE(textrender::ResolveFont("Arial", false, false, f));
    EXPECT_NE(f.family.find("Sans"), std::string::npos) << f.family;
    ASSERT_TRUE(textrender::ResolveFont("No Such Face Anywhere", false, false, f));
    EXPECT_FALSE(f.path.empty());
}

TEST(FontLookup, MsSansSerifStandsInWithArialMetrics)
{
    // With fonts-liberation installed, the platform's dialog font maps to
    // Liberation Sans, whose metrics give the designed TextHeight 13.
    textrender::FontFile f;
    ASSERT_TRUE(textrender::ResolveFont("MS Sans Serif", false, false, f));
    // The exact numbers below hold for this family's metrics only, so another substitute skips the
    // test instead of failing it.
    if (f.family != "Liberation Sans")
        GTEST_SKIP() << "Liberation Sans not installed, got " << f.family;
    TFont font;  // MS Sans Serif, Height -11
    EXPECT_EQ(textrender::TextHeight(font.Spec()), 13);
    font.Height = -19;
    const int w = textrender::TextWidth(font.Spec(), "Alpha = 0");
    EXPECT_NEAR(w, 80, 4);  // the design-time width of Label2
}

TEST(FontLookup, BoldAndItalicPickStyledFaces)
{
    textrender::FontFile regular, bold, italic;
    ASSERT_TRUE(textrender::ResolveFont("Arial", false, false, regular));
    ASSERT_TRUE(textrender::ResolveFont("Arial", true, false, bold));
    ASSERT_TRUE(textrender::ResolveFont("Arial", false, true, italic));
    // A style may come from a font file of its own or be synthesised from the regular file, which
    // the flag reports; either is accepted.
    EXPECT_TRUE(bold.path != regular.path || bold.embolden);
    EXPECT_TRUE(italic.path != regular.path || italic.oblique);
}

TEST(TextMetrics, HeightMinus19IsAtLeast19Pixels)
{
    TextCanvas t(10, 10, -19);
    const int h = t.c.TextHeight("Alpha");
    EXPECT_GE(h, 19);
    // Integer division makes the limit 28, so heights from 19 to 28 pass.
    EXPECT_LE(h, 19 * 3 / 2);
    // The height belongs to the font, not to the characters, so an empty text measures the same.
    EXPECT_EQ(t.c.TextHeight(""), h);
    const textrender::FontMetrics m = textrender::GetFontMetrics(t.c.Font()->Spec());
    EXPECT_EQ(m.Height(), h);
    EXPECT_GT(m.ascent, m.descent);
}

TEST(TextMetrics, PositiveHeightIsTheCellHeight)
{
    TFont f;
    f.Height = 20;
    // A positive height covers ascent plus descent, so 19 to 21 pass. The same number negated
    // below asks for the em size, and the cell must then come out taller than 20.
    EXPECT_NEAR(textrender::TextHeight(f.Spec()), 20, 1);
    f.Height = -20;
    EXPECT_GT(textrender::TextHeight(f.Spec()), 20);
    f.Height = 0;  // the default size
    EXPECT_GT(textrender::TextHeight(f.Spec()), 0);
}

TEST(TextMetrics, WidthGrowsWithTheTextAndIsTheSumOfAdvances)
{
    TextCanvas t(10, 10, -19);
    EXPECT_EQ(t.c.TextWidth(""), 0);
    const int a = t.c.TextWidth("a");
    const int b = t.c.TextWidth("b");
    EXPECT_GT(a, 0);
    EXPECT_GT(t.c.TextWidth("ab"), a);
    // Exact equality leaves no room for kerning or fractional advances between the two letters.
    EXPECT_EQ(t.c.TextWidth("ab"), a + b);
    EXPECT_LT(t.c.TextWidth("alpha = -180"), t.c.TextWidth("alpha = -180\xB0"));
    t.c.Font()->Height = -38;
    // The widths a and b were measured at -19, so this fails if measuring keeps using the font's
    // earlier height.
    EXPECT_GT(t.c.TextWidth("ab"), a + b);
    t.c.Font()->Height = -19;
    t.c.Font()->Style = {fsBold};
    EXPECT_GE(t.c.TextWidth("Move the mouse"), TextCanvas(1, 1, -19).c.TextWidth("Move the mouse"));
}

TEST(TextDraw, DegreeSignRendersANonEmptyGlyphHighInTheCell)
{
    TextCanvas t(40, 40, -19);
    t.c.TextOut(5, 5, "\xB0");
    const Ink ink = InkOf(t.bmp);
    EXPECT_GT(ink.pixels, 4);
    const int h = t.c.TextHeight("\xB0");
    EXPECT_GE(ink.top, 5);
    EXPECT_LT(ink.bottom, 5 + h / 2);  // a degree sign sits above the middle
    EXPECT_GT(t.c.TextWidth("\xB0"), 0);
}

TEST(TextDraw, InkStaysInsideTheCellAndUsesTheFontColour)
{
    TextCanvas t(200, 40, -19);
    t.c.Font()->Color = clRed;
    const AnsiString text = "beta = 180\xB0";
    t.c.TextOut(10, 8, text);
    const Ink ink = InkOf(t.bmp);
    ASSERT_GT(ink.pixels, 20);
    EXPECT_GE(ink.left, 10);
    // The right edge is inclusive, so this allows one column beyond the cell: with a width of 90
    // the cell ends at column 99, and ink at 100 still passes. The vertical check below is strict.
    EXPECT_LE(ink.right, 10 + t.c.TextWidth(text));
    EXPECT_GE(ink.top, 8);
    EXPECT_LT(ink.bottom, 8 + t.c.TextHeight(text));
    // Every inked pixel lies between white and red: full red, the others
    // faded equally in green and blue; full coverage gives pure red.
    bool sawFull = false;
    for (int y = 0; y < t.bmp.Height(); ++y) {
        for (int x = 0; x < t.bmp.Width(); ++x) {
            const TColor c = t.c.Pixels(x, y);
            // Red sits in the lowest byte, then green, then blue.
            const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            ASSERT_EQ(r, 0xFF);
            ASSERT_EQ(g, b);
            sawFull = sawFull || c == clRed;
        }
    }
    EXPECT_TRUE(sawFull);
}

TEST(TextDraw, IsAntiAliased)
{
    TextCanvas t(100, 40, -19);
    t.c.TextOut(2, 2, "Configuration");
    int partial = 0;
    for (int y = 0; y < t.bmp.Height(); ++y)
        for (int x = 0; x < t.bmp.Width(); ++x) {
            const TColor c = t.c.Pixels(x, y);
            if (c != clWhite && c != clBlack)
                ++partial;
        }
    EXPECT_GT(partial, 10);
}

TEST(TextDraw, SolidBrushFillsTheCellFirst)
{
    TextCanvas t(100, 40, -11);
    t.c.Brush()->Style = bsSolid;
    t.c.Brush()->Color = clYellow;
    t.c.TextOut(3, 4, "Hi");
    const int w = t.c.TextWidth("Hi");
    const int h = t.c.TextHeight("Hi");
    // The filled cell is half-open: it runs from (3, 4) to (3 + w - 1, 4 + h - 1), and the pixels
    // just right, below and left of it keep the white background. The two yellow corners must also
    // be free of glyph ink.
    EXPECT_EQ(t.c.Pixels(3, 4), clYellow);
    EXPECT_EQ(t.c.Pixels(3 + w - 1, 4 + h - 1), clYellow);
    EXPECT_EQ(t.c.Pixels(3 + w, 4), clWhite);
    EXPECT_EQ(t.c.Pixels(3, 4 + h), clWhite);
    EXPECT_EQ(t.c.Pixels(2, 4), clWhite);
}

TEST(TextDraw, ClippedAtEveryEdgeAndRepeatable)
{
    TextCanvas t(30, 12, -19);
    t.c.TextOut(-7, -9, "Working space");
    t.c.TextOut(25, 8, "Working space");
    t.c.TextOut(-1000000, 5, "x");
    // This x is 647 below the largest 32-bit int, so position arithmetic is exercised close to
    // overflow.
    t.c.TextOut(2147483000, 5, "xyz");
    const std::vector<std::uint32_t> first = t.bmp.Surface().pixels;
    TextCanvas u(30, 12, -19);
    u.c.TextOut(-7, -9, "Working space");
    u.c.TextOut(25, 8, "Working space");
    // The second canvas repeats only the first two calls, so equality shows both that drawing is
    // repeatable and that the two far-off texts left no mark.
    EXPECT_EQ(u.bmp.Surface().pixels, first);
    // Guards against two blank bitmaps comparing equal.
    EXPECT_GT(InkOf(u.bmp).pixels, 0);
}

TEST(TextDraw, UnderlineDrawsALineBelowTheBaseline)
{
    TextCanvas plain(100, 40, -19);
    // The letter "o" has no descender, so its ink ends near the baseline and an underline must
    // push the lowest inked row further down.
    plain.c.TextOut(0, 0, "ooo");
    TextCanvas under(100, 40, -19);
    under.c.Font()->Style = {fsUnderline};
    under.c.TextOut(0, 0, "ooo");
    const Ink a = InkOf(plain.bmp);
    const Ink b = InkOf(under.bmp);
    EXPECT_GT(b.pixels, a.pixels);
    EXPECT_GT(b.bottom, a.bottom);
    EXPECT_LT(b.bottom, under.c.TextHeight("ooo"));
}

TEST(TextDraw, EveryCodePageByteDrawsWithoutFailing)
{
    TextCanvas t(60, 30, -11);
    // Goes through every byte but zero, control characters included, drawing each as a
    // one-character string; the loop passes if no call fails.
    for (int i = 1; i < 256; ++i)
        t.c.TextOut(0, 0, AnsiString(1, static_cast<char>(i)));
    EXPECT_GT(t.c.TextWidth("\x80\xE0\xFF"), 0);
}
