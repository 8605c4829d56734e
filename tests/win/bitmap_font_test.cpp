// Display-list fonts on a machine whose only font is a bitmap font: the
// glyph lists come from the font's one strike whatever height is asked, and
// outlines are refused, building nothing. The test writes the font (BDF) and
// a fontconfig configuration that knows no other font before anything looks
// a font up (bitmap_font_machine.h); the glyphs expected are its rows.
#include "font_fixture.h"  // first: gtest before the X headers and their macros

#include <cstdio>
#include <string>

#include "bitmap_font_machine.h"

namespace {

using namespace wintest;
using namespace win;

using bitmapfont::kFamily;

const auto* const kMachine = ::testing::AddGlobalTestEnvironment(new bitmapfont::Machine);

class BitmapFontTest : public FontTest {
protected:
    static LOGFONT bitmap_font(LONG height)
    {
        LOGFONT lf{};
        lf.lfHeight = height;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kFamily);
        return lf;
    }
};

TEST_F(BitmapFontTest, TheFaceFoundIsTheBitmapFont)
{
    FontFace face;
    ASSERT_TRUE(ResolveFontFace(kFamily, false, false, face));
    EXPECT_EQ(face.family, kFamily);
}

TEST_F(BitmapFontTest, BitmapListsDrawTheStrikeWhateverHeightIsAsked)
{
    for (LONG height : {-16L, -40L, 9L}) {
        SCOPED_TRACE(height);
        select(bitmap_font(height));
        ASSERT_TRUE(wglUseFontBitmaps(dc, 32, 96, 2000));

        pixel_projection();
        glRasterPos2i(30, 100);
        glListBase(2000 - 32);
        glCallLists(3, GL_UNSIGNED_BYTE, "A g");
        glListBase(0);
        PixelSet want;
        int pen = 30;
        for (char c : {'A', ' ', 'g'}) {
            int advance = 0;
            const PixelSet one = bitmapfont::ink(c, pen, 100, &advance);
            want.insert(one.begin(), one.end());
            pen += advance;
        }
        EXPECT_EQ(lit(), want);
        GLint raster[4];
        glGetIntegerv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_EQ(raster[0], pen);
        glDeleteLists(2000, 96);
    }
}

TEST_F(BitmapFontTest, OutlinesAreRefusedAndNothingIsBuilt)
{
    constexpr DWORD kBase = 3000;
    select(bitmap_font(-16));
    GLYPHMETRICSFLOAT m[3];
    for (int format : {WGL_FONT_POLYGONS, WGL_FONT_LINES}) {
        SCOPED_TRACE(format);
        SetLastError(0);
        EXPECT_FALSE(wglUseFontOutlines(dc, 'A', 3, kBase, 0, 0.1f, format, m));
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
        for (DWORD i = 0; i < 3; ++i)
            EXPECT_FALSE(glIsList(kBase + i));
    }
}

}  // namespace
