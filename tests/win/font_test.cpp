// Fonts as GDI objects and the display-list fonts built from them, on a real
// X server with Mesa's GLX: the description round trip, selection, the
// bitmap glyphs pixel for pixel against FreeType's own rendering at each kind
// of height, the outline metrics against FreeType's, the code page's upper
// half, the tessellated area of glyphs with holes, the flattening deviation,
// and the faces, walls, normals and winding of extruded glyphs.
#include "font_fixture.h"  // first: gtest before the X headers and their macros

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ft_reference.h"
#include "gl_feedback.h"

namespace {

using namespace wintest;
using namespace win;

// FreeType's own view of the face that "Arial" resolves to.
fontref::Face reference(bool bold)
{
    FontFace file;
    EXPECT_TRUE(ResolveFontFace("Arial", bold, false, file));
    return fontref::Face(file.path, file.index);
}

// ---- Font objects -----------------------------------------------------------------

TEST_F(FontTest, DescriptionsRoundTripAndSelectionFollowsTheFonts)
{
    LOGFONT lf = arial(-17, FW_BOLD);
    lf.lfItalic = 1;
    lf.lfCharSet = SYMBOL_CHARSET;
    std::memset(lf.lfFaceName, 'x', LF_FACESIZE);  // no terminator in the field
    const HFONT a = CreateFontIndirect(&lf);
    ASSERT_TRUE(a);
    fonts.push_back(a);

    EXPECT_EQ(GetObject(a, 0, nullptr), 60);
    LOGFONT back;
    std::memset(static_cast<void*>(&back), 0x55, sizeof back);
    ASSERT_EQ(GetObject(a, sizeof back, &back), 60);
    EXPECT_EQ(back.lfHeight, -17);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.lfCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(std::string(back.lfFaceName), std::string(LF_FACESIZE - 1, 'x'));
    // A short buffer gets its share only.
    unsigned char part[12];
    std::memset(part, 0xEE, sizeof part);
    EXPECT_EQ(GetObject(a, 8, part), 8);
    EXPECT_EQ(std::memcmp(part, &back, 8), 0);
    EXPECT_EQ(part[8], 0xEE);

    const LOGFONT plain = arial(-9);
    const HFONT b = CreateFontIndirect(&plain);
    fonts.push_back(b);
    EXPECT_FALSE(GetCurrentObject(dc, OBJ_FONT));
    EXPECT_FALSE(SelectObject(dc, a));  // nothing selected before
    EXPECT_EQ(SelectObject(dc, b), HGDIOBJ(a));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), HGDIOBJ(b));
    // Deleting a selected font leaves the context without one.
    EXPECT_TRUE(DeleteObject(b));
    fonts.pop_back();
    EXPECT_FALSE(GetCurrentObject(dc, OBJ_FONT));
    EXPECT_EQ(GetObject(b, sizeof back, &back), 0);

    // Refusals.
    EXPECT_FALSE(CreateFontIndirect(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SelectObject(dc, GetStockObject(DEFAULT_PALETTE)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SelectObject(HDC{0x7FFFFFF}, a));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // "Arial" is found as the metric-compatible family installed here.
    FontFace face;
    ASSERT_TRUE(ResolveFontFace("Arial", false, false, face));
    EXPECT_EQ(face.family, "Liberation Sans");
    EXPECT_FALSE(face.embolden);
}

TEST_F(FontTest, NothingIsBuiltWithoutAContextOrAFont)
{
    constexpr DWORD kBase = 500;  // names no list has
    GLYPHMETRICSFLOAT m[3];
    struct Case {
        const char* what;
        bool current;
        bool font;
        DWORD error;
    };
    for (const Case& c : {Case{"no context", false, true, ERROR_INVALID_OPERATION},
                          Case{"no font", true, false, ERROR_INVALID_HANDLE}}) {
        SCOPED_TRACE(c.what);
        for (HFONT& f : fonts) {
            DeleteObject(f);  // which deselects it
            f = nullptr;
        }
        if (c.font)
            select(arial(-20));
        ASSERT_TRUE(wglMakeCurrent(c.current ? dc : HDC{}, c.current ? rc : HGLRC{}));
        EXPECT_FALSE(wglUseFontBitmaps(dc, 'A', 3, kBase));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_FALSE(wglUseFontOutlines(dc, 'A', 3, kBase, 0, 0.1f, WGL_FONT_POLYGONS, m));
        EXPECT_EQ(GetLastError(), c.error);
        ASSERT_TRUE(wglMakeCurrent(dc, rc));
        for (DWORD i = 0; i < 3; ++i)
            EXPECT_FALSE(glIsList(kBase + i));
    }
}

// ---- Bitmaps --------------------------------------------------------------------------

// Characters are Windows-1252 bytes: those above 0x7F that differ from
// Latin-1 are looked up by the code point the code page gives them.
struct Char {
    unsigned char byte;
    char32_t code;
};
constexpr Char kEuro{0x80, U'\u20AC'};
constexpr Char kLeftQuote{0x93, U'\u201C'};
constexpr DWORD kFirst = 32, kCount = 224;  // every character from the space on

TEST_F(FontTest, BitmapGlyphsAreFreeTypesGlyphsAtTheRasterPosition)
{
    const fontref::Face ref = reference(true);
    // A negative height asks for the em square, a positive one for the cell
    // (ascent plus descent), 0 for the default em of 12 pixels.
    struct Case {
        LONG height;
        fontref::Face::Size size;
    };
    const Case cases[] = {{-40, 40}, {40, fontref::Face::Size::Cell(40)}, {0, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        select(arial(c.height, FW_BOLD));
        ASSERT_TRUE(wglUseFontBitmaps(dc, kFirst, kCount, 1000));

        // One glyph at a time, each with parts above and below the baseline or
        // left of the origin, and two from the code page's upper half.
        for (const Char ch : {Char{'A', U'A'}, Char{'g', U'g'}, Char{'j', U'j'}, Char{'Q', U'Q'}, kEuro, kLeftQuote}) {
            SCOPED_TRACE(static_cast<int>(ch.byte));
            pixel_projection();
            glRasterPos2i(50, 100);
            glCallList(1000 + ch.byte - kFirst);
            const PixelSet want = ref.pixels(ch.code, c.size, true, 50, 100);
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(lit(), want);
        }

        // A text with a space, which draws nothing but advances.
        pixel_projection();
        glRasterPos2i(20, 100);
        glListBase(1000 - kFirst);
        glCallLists(6, GL_UNSIGNED_BYTE, "A gH\x80\x93");
        glListBase(0);
        int pen = 20, advance = 0;
        PixelSet want;
        for (char32_t code : {U'A', U' ', U'g', U'H', kEuro.code, kLeftQuote.code}) {
            const PixelSet glyph = ref.pixels(code, c.size, true, pen, 100, &advance);
            want.insert(glyph.begin(), glyph.end());
            pen += advance;
        }
        EXPECT_EQ(lit(), want);
        GLint raster[4];
        glGetIntegerv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_EQ(raster[0], pen);
        glDeleteLists(1000, kCount);
    }
}

// ---- Outlines -------------------------------------------------------------------------

TEST_F(FontTest, OutlineMetricsAreFreeTypesInEmUnitsWhateverThePixelHeight)
{
    const fontref::Face ref = reference(false);
    for (LONG height : {-9, -100}) {
        SCOPED_TRACE(height);
        select(arial(height));
        GLYPHMETRICSFLOAT m[kCount];
        ASSERT_TRUE(wglUseFontOutlines(dc, kFirst, kCount, 2000, 0, 0.1f, WGL_FONT_POLYGONS, m));
        for (const Char c :
             {Char{'A', U'A'}, Char{'g', U'g'}, Char{'W', U'W'}, Char{'8', U'8'}, Char{' ', U' '}, kEuro, kLeftQuote}) {
            SCOPED_TRACE(static_cast<int>(c.byte));
            const fontref::Face::Metrics want = ref.metrics(c.code);
            const GLYPHMETRICSFLOAT& got = m[c.byte - kFirst];
            const double unit = 1.0 / ref.em() + 1e-6;
            EXPECT_NEAR(got.gmfCellIncX, want.advance, 1e-6);
            EXPECT_EQ(got.gmfCellIncY, 0.0f);
            EXPECT_NEAR(got.gmfBlackBoxX, want.width, unit);
            EXPECT_NEAR(got.gmfBlackBoxY, want.height, unit);
            EXPECT_NEAR(got.gmfptGlyphOrigin.x, want.left, unit);
            EXPECT_NEAR(got.gmfptGlyphOrigin.y, want.top, unit);
        }
        // Each list moves the origin on by its glyph's advance.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glListBase(2000 - kFirst);
        glCallLists(3, GL_UNSIGNED_BYTE, "AW8");
        glListBase(0);
        GLdouble mv[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        EXPECT_NEAR(mv[12], ref.metrics(U'A').advance + ref.metrics(U'W').advance + ref.metrics(U'8').advance, 1e-5);
        EXPECT_EQ(mv[13], 0.0);
    }
}

// The black box is the exact box of the outline, not the box of its control
// points. On a font of cubic curves some glyphs have a curve whose extreme
// carries no point of its own (C059's "Q" and "e"): there the control points
// reach a design unit or more beyond the outline.
TEST_F(FontTest, BlackBoxesOfACubicFontAreTheOutlinesExactBoxes)
{
    FontFace file;
    ASSERT_TRUE(ResolveFontFace("C059", false, false, file));
    ASSERT_EQ(file.family, "C059");
    const fontref::Face ref(file.path, file.index);
    LOGFONT lf = arial(-12);
    std::strcpy(lf.lfFaceName, "C059");
    select(lf);
    GLYPHMETRICSFLOAT m[kCount];
    ASSERT_TRUE(wglUseFontOutlines(dc, kFirst, kCount, 2000, 0, 0, WGL_FONT_POLYGONS, m));

    // The two boxes differ on these, so the comparison below tells them apart.
    const double unit = 1.0 / ref.em();
    for (char32_t c : {U'Q', U'e'}) {
        const fontref::Face::Box exact = ref.exactBox(c), control = ref.controlBox(c);
        ASSERT_GE(control.xMax - exact.xMax, unit) << static_cast<char>(c);
    }
    // Glyphs whose two boxes differ and glyphs whose boxes agree.
    for (char32_t c : {U'Q', U'e', U'A', U'g', U'o', U'&', U'S'}) {
        SCOPED_TRACE(static_cast<char>(c));
        const fontref::Face::Box want = ref.exactBox(c);
        const GLYPHMETRICSFLOAT& got = m[c - kFirst];
        EXPECT_NEAR(got.gmfBlackBoxX, want.xMax - want.xMin, 1e-6);
        EXPECT_NEAR(got.gmfBlackBoxY, want.yMax - want.yMin, 1e-6);
        EXPECT_NEAR(got.gmfptGlyphOrigin.x, want.xMin, 1e-6);
        EXPECT_NEAR(got.gmfptGlyphOrigin.y, want.yMax, 1e-6);
    }
    glDeleteLists(2000, kCount);
}

// The tessellator, fed glyphs with holes, fills what FreeType fills.
TEST_F(FontTest, PolygonsCoverWhatFreeTypeCoversHolesIncluded)
{
    constexpr int kEm = 256;  // pixels per em
    select(arial(-12));
    ASSERT_TRUE(wglUseFontOutlines(dc, 32, 96, 3000, 0, 0, WGL_FONT_POLYGONS, nullptr));
    const fontref::Face ref = reference(false);
    for (char32_t c : {U'B', U'8', U'O', U'e', U'A'}) {
        SCOPED_TRACE(static_cast<char>(c));
        pixel_projection();
        glTranslated(40, 60, 0);
        glScaled(kEm, kEm, kEm);
        glCallList(3000 + c - 32);
        const PixelSet want = ref.pixels(c, kEm, false, 40, 60);
        const PixelSet got = lit();
        ASSERT_GT(want.size(), 3000u);
        // Only pixels on the outline may differ: a filled hole would differ by
        // thousands.
        EXPECT_LT(mismatches(got, want), want.size() / 50) << got.size() << " drawn, " << want.size() << " expected";
    }
}

// The deviation is in em units. A coarser one cuts the curves of a round
// glyph (an "O", and the bullet, a plain disc) into fewer chords, so fewer
// triangles fill it, and loses area by it; but no more than it allows: a
// quadratic arc and its chord enclose two thirds of the chord's length times
// the arc's height above it, and that height is at most the deviation, so
// the area changes by at most two thirds of the outline's length times the
// deviation. The same bound, with one design unit, holds for the default 0.
TEST_F(FontTest, TheDeviationBoundsTheFlatteningInEmUnits)
{
    constexpr double kEm = 200;  // window units per em
    select(arial(-12));
    const fontref::Face ref = reference(false);

    struct Built {
        std::size_t triangles;
        double area;  // em units
    };
    auto build = [&](unsigned char byte, float deviation) {
        EXPECT_TRUE(wglUseFontOutlines(dc, byte, 1, 5000, deviation, 0, WGL_FONT_POLYGONS, nullptr));
        pixel_projection();  // the glyph well inside the window, unclipped
        glTranslated(kEm / 4, kEm / 4, 0);
        glScaled(kEm, kEm, kEm);
        const glfeedback::Primitives filled = glfeedback::Capture([] { glCallList(5000); });
        return Built{filled.polygons.size(), filled.polygon_area() / (kEm * kEm)};
    };

    struct Case {
        Char c;
        float deviation;
    };
    const Char bullet{0x95, U'\u2022'};
    const Case cases[] = {{{'O', U'O'}, 0.05f}, {{'O', U'O'}, 0.001f}, {bullet, 0.05f}, {bullet, 0.001f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << static_cast<int>(c.c.byte) << " deviation " << c.deviation);
        const double exact = ref.area(c.c.code);
        const double length = ref.perimeter(c.c.code);
        const Built fine = build(c.c.byte, 0);
        EXPECT_LE(std::abs(fine.area - exact), 2.0 / 3.0 * length / ref.em()) << fine.area << " against " << exact;
        const Built coarse = build(c.c.byte, c.deviation);
        EXPECT_LT(coarse.triangles, fine.triangles);
        EXPECT_LT(coarse.area, fine.area);
        EXPECT_LE(std::abs(coarse.area - exact), 2.0 / 3.0 * length * c.deviation)
            << coarse.area << " against " << exact;
    }
}

// Seen with back faces culled and lit from the viewer, an extruded glyph
// shows a lit face from the front, from behind and from either side; a flat
// one only from the front.
TEST_F(FontTest, ExtrudedGlyphsHaveBackFacesAndWallsFacingOutward)
{
    select(arial(-12));
    constexpr float kDepth = 0.5f;
    ASSERT_TRUE(wglUseFontOutlines(dc, 'I', 1, 4000, 0, kDepth, WGL_FONT_POLYGONS, nullptr));
    ASSERT_TRUE(wglUseFontOutlines(dc, 'I', 1, 4001, 0, 0, WGL_FONT_POLYGONS, nullptr));
    GLYPHMETRICSFLOAT m;
    ASSERT_TRUE(wglUseFontOutlines(dc, 'I', 1, 4002, 0, kDepth, WGL_FONT_LINES, &m));

    // The lists set their own front-face winding: a caller's clockwise one
    // changes nothing of what shows.
    struct Case {
        GLuint list;
        double yaw;
        bool shows;
        GLenum callersFrontFace = GL_CCW;
    };
    const Case cases[] = {
        {4000, 0, true}, {4000, 180, true},  {4000, 90, true},       {4000, -90, true},
        {4001, 0, true}, {4001, 180, false}, {4001, 0, true, GL_CW}, {4001, 180, false, GL_CW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " yaw " << c.yaw << " front face "
                                        << c.callersFrontFace);
        glFrontFace(c.callersFrontFace);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat towardViewer[] = {0, 0, 1, 0};
        const GLfloat white[] = {1, 1, 1, 1};
        const GLfloat none[] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, towardViewer);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_CULL_FACE);
        glEnable(GL_NORMALIZE);
        glRotated(c.yaw, 0, 1, 0);
        glTranslated(-m.gmfptGlyphOrigin.x - m.gmfBlackBoxX / 2, -0.35, kDepth / 2);
        glCallList(c.list);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        const std::size_t bright = lit(200).size();
        if (c.shows)
            EXPECT_GT(bright, 300u);
        else
            EXPECT_EQ(bright, 0u);
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, GL_CCW);
    }

    // Lines: the outline of the stem, not its inside.
    pixel_projection();
    glTranslated(40, 40, 0);
    glScaled(200, 200, 200);
    glCallList(4002);
    const PixelSet drawn = lit();
    const int left = 40 + static_cast<int>(std::lround(m.gmfptGlyphOrigin.x * 200));
    const int right = 40 + static_cast<int>(std::lround((m.gmfptGlyphOrigin.x + m.gmfBlackBoxX) * 200));
    const int middle = 40 + static_cast<int>(m.gmfptGlyphOrigin.y * 100);
    auto any_near = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            if (drawn.count({x + dx, y}))
                return true;
        return false;
    };
    EXPECT_TRUE(any_near(left, middle));
    EXPECT_TRUE(any_near(right, middle));
    EXPECT_FALSE(drawn.count({(left + right) / 2, middle}));
}

}  // namespace
