// Display-list fonts on a machine whose only font is a bitmap font: the
// glyph lists come from the font's one strike whatever height is asked, and
// outlines are refused, building nothing. The test writes the font (BDF) and
// a fontconfig configuration that knows no other font before anything looks
// a font up; the glyphs expected are the rows written here.
#include "font_fixture.h"  // first: gtest before the X headers and their macros

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../vcl/temp_dir.h"

namespace {

using namespace wintest;
using namespace win;

constexpr const char* kFamily = "Quellor Bitmap Test";

// One glyph of the font: its code, its box (width, height, offsets from the
// origin, BDF's BBX) and advance, and its rows from the top, '#' for ink.
struct Glyph {
    char code;
    int width, height, x_offset, y_offset, advance;
    std::vector<std::string> rows;
};

const std::vector<Glyph>& glyphs()
{
    // clang-format off
    static const std::vector<Glyph> all = {
        {' ', 0, 0, 0, 0, 5, {}},
        {'A', 7, 9, 0, 0, 8, {
            "..###..",
            ".#...#.",
            "#.....#",
            "#.....#",
            "#######",
            "#.....#",
            "#.....#",
            "#.....#",
            "#.....#"}},
        {'g', 6, 8, 1, -3, 8, {
            ".####.",
            "#....#",
            "#....#",
            ".#####",
            ".....#",
            ".....#",
            "#....#",
            ".####."}},
    };
    // clang-format on
    return all;
}

std::string hex_row(const std::string& row)
{
    std::string out;
    for (std::size_t at = 0; at < row.size(); at += 8) {
        unsigned byte = 0;
        for (std::size_t bit = 0; bit < 8; ++bit)
            byte = byte << 1 | (at + bit < row.size() && row[at + bit] == '#');
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        out += two;
    }
    return out;
}

void write_bdf(const std::string& path)
{
    std::ofstream out(path);
    out << "STARTFONT 2.1\n"
           "FONT -quellor-test-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
           "SIZE 16 75 75\n"
           "FONTBOUNDINGBOX 8 16 0 -4\n"
           "STARTPROPERTIES 9\n"
        << "FAMILY_NAME \"" << kFamily << "\"\n"
        << "WEIGHT_NAME \"Medium\"\n"
           "SLANT \"R\"\n"
           "PIXEL_SIZE 16\n"
           "POINT_SIZE 160\n"
           "FONT_ASCENT 12\n"
           "FONT_DESCENT 4\n"
           "CHARSET_REGISTRY \"ISO10646\"\n"
           "CHARSET_ENCODING \"1\"\n"
           "ENDPROPERTIES\n"
        << "CHARS " << glyphs().size() << "\n";
    for (const Glyph& g : glyphs()) {
        out << "STARTCHAR U+" << static_cast<int>(g.code) << "\nENCODING " << static_cast<int>(g.code) << "\nSWIDTH "
            << g.advance * 1000 / 16 << " 0\nDWIDTH " << g.advance << " 0\nBBX " << g.width << ' ' << g.height << ' '
            << g.x_offset << ' ' << g.y_offset << "\nBITMAP\n";
        for (const std::string& row : g.rows)
            out << hex_row(row) << "\n";
        out << "ENDCHAR\n";
    }
    out << "ENDFONT\n";
}

// The pixels of `g` drawn with its origin at (x, y), rows upward.
PixelSet ink(const Glyph& g, int x, int y)
{
    PixelSet out;
    for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.width; ++c)
            if (g.rows[r][c] == '#')
                out.insert({x + g.x_offset + c, y + g.y_offset + g.height - 1 - r});
    return out;
}

class BitmapFontTest : public FontTest {
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir();
        write_bdf(*dir / "quellor-test.bdf");
        const std::string conf = *dir / "fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << dir->path << "</dir>\n  <cachedir>"
                            << (*dir / "cache") << "</cachedir>\n</fontconfig>\n";
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static LOGFONT bitmap_font(LONG height)
    {
        LOGFONT lf{};
        lf.lfHeight = height;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kFamily);
        return lf;
    }

    static inline TempDir* dir = nullptr;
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
            for (const Glyph& g : glyphs()) {
                if (g.code == c) {
                    const PixelSet one = ink(g, pen, 100);
                    want.insert(one.begin(), one.end());
                    pen += g.advance;
                }
            }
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
