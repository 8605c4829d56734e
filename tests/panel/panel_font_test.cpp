// The panel's display-list fonts on a real X server with Mesa's GLX: texts
// drawn in 2D and 3D where the glyphs are (and nothing for a text holding a
// character outside the font), the measures of texts against FreeType's own
// metrics, the caller's winding kept, the deviation and format properties
// shaping the outlines, the fonts built at window creation (before OnInit)
// only when enabled and only with OnInit, none built into another context
// when the panel's cannot be made current, and the old lists released when
// a font is rebuilt or the window goes. Run under with-xvfb.
#include "panel_test_util.h"

#include "../win/ft_reference.h"
#include "../win/gl_feedback.h"

#include "win/error.h"
#include "win/fault.h"
#include "win/font.h"
#include "win/gdi.h"
#include "win/window.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace paneltest;

namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr int kWidth = 300, kHeight = 200;
constexpr int kFormX = 850, kFormY = 380;

class PanelFonts : public PanelFormTest {
protected:
    PanelFonts() : PanelFormTest(kFormX, kFormY, 420, 320) {}

    TestPanel* AddPanel(bool fonts3D, bool fonts2D, bool withInit = true, int x = 10)
    {
        auto* p = new TestPanel(form.get());
        p->SetParent(form.get());
        p->SetBounds(x, 10, kWidth, kHeight);
        p->Font3D_Enabled = fonts3D;
        p->Font2D_Enabled = fonts2D;
        if (withInit)
            p->OnInit = TNotifyEvent(form.get(), &TestForm::PanelInit);
        return p;
    }

    // Clears the back buffer to black, sets a projection of `unit` pixels a
    // unit with the origin at pixel (x, y), and draws in white.
    static void Begin(double unit = 1, int x = 0, int y = 0)
    {
        glViewport(0, 0, kWidth, kHeight);
        glDrawBuffer(GL_BACK);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, 0, kHeight, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(x, y, 0);
        glScaled(unit, unit, unit);
        glColor3f(1, 1, 1);
        glRasterPos2i(0, 0);
    }
    // The lit pixels of the back buffer, rows upward.
    static Pixels Lit()
    {
        glFinish();
        std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Pixels out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4] > 100)
                    out.insert({x, y});
        return out;
    }
    static int LitPixels() { return static_cast<int>(Lit().size()); }

    static fontref::Face BoldArial()
    {
        win::FontFace file;
        EXPECT_TRUE(win::ResolveFontFace("Arial", true, false, file));
        return fontref::Face(file.path, file.index);
    }

    MessageRecorder messages;
};

// ---- Drawing -------------------------------------------------------------------------

TEST_F(PanelFonts, CapitalsAreDrawnAndATextWithACharacterOutsideTheFontDrawsNothing)
{
    TestPanel* p = AddPanel(true, true);
    form->Show();
    ASSERT_TRUE(p->PanelFont3D);
    ASSERT_TRUE(p->PanelFont2D);
    EXPECT_EQ(form->inits, 1);

    struct Case {
        const char* text;
        bool drawn;
    };
    const Case cases[] = {
        {"QUELLOR", true},    {"QUELL\x80R", false},  // one byte above 127
        {"\xC9T\xC9", false}, {"Q\x1F", false},       // one below 32
        {"", false},          {"A\0B", true},         // read up to its zero byte
    };
    // Where each glyph goes: in 2D, FreeType's rendering of the panel's font
    // (bold, 9 pixels an em) with the pen moving on by each advance; in 3D,
    // the text's own glyph lists called one by one.
    const fontref::Face ref = BoldArial();
    auto expected2D = [&](const std::string& text) {
        Pixels want;
        int pen = 10, advance = 0;
        for (unsigned char ch : text) {
            const Pixels glyph = ref.pixels(ch, 9, true, pen, 100, &advance);
            want.insert(glyph.begin(), glyph.end());
            pen += advance;
        }
        return want;
    };
    auto expected3D = [&](const std::string& text) {
        Begin(40, 10, 100);
        for (unsigned char ch : text)
            glCallList(p->PanelFont3D->listBase + ch - p->PanelFont3D->firstGlyph);
        return Lit();
    };
    p->MakeOpenGLPanelCurrent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Begin(1, 10, 100);
        p->Draw2DText(c.text);
        const Pixels lit2D = Lit();
        Begin(40, 10, 100);
        p->Draw3DText(c.text);
        const Pixels lit3D = Lit();
        if (c.drawn) {
            EXPECT_EQ(lit2D, expected2D(c.text));
            EXPECT_EQ(lit3D, expected3D(c.text));
            EXPECT_GT(lit2D.size(), 10u);
            EXPECT_GT(lit3D.size(), 300u);
        } else {
            EXPECT_TRUE(lit2D.empty());
            EXPECT_TRUE(lit3D.empty());
        }
    }
    // Null fonts draw nothing either.
    Begin(100, 10, 100);
    p->Draw3DText(nullptr, "QUELLOR");
    p->Draw2DText(nullptr, "QUELLOR");
    EXPECT_EQ(LitPixels(), 0);
    p->MakeOpenGLPanelNotCurrent();
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PanelFonts, TheCallersFrontFaceAndListBaseAreKept)
{
    TestPanel* p = AddPanel(true, true);
    form->Show();
    p->MakeOpenGLPanelCurrent();
    for (GLenum winding : {GL_CW, GL_CCW}) {
        glFrontFace(winding);
        glListBase(7);
        p->Draw3DText("AB");
        p->Draw2DText("AB");
        GLint front = 0, base = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        glGetIntegerv(GL_LIST_BASE, &base);
        EXPECT_EQ(front, static_cast<GLint>(winding));
        EXPECT_EQ(base, 7);
    }
    p->MakeOpenGLPanelNotCurrent();
}

// A 2D font drawn from a TFont of the caller: bold, 40 pixels high, glyph
// for glyph what FreeType draws of that face at that size.
TEST_F(PanelFonts, A2DFontOfTheCallersFontDrawsItsGlyphs)
{
    TestPanel* p = AddPanel(false, false);
    form->Show();
    TFont font;
    font.Name = "Arial";
    font.Height = -40;
    font.Style = {fsBold};
    p->MakeOpenGLPanelCurrent();
    std::unique_ptr<OpenGLFont2D> f(p->Create2DFont(&font, 65, 26));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->firstGlyph, 65);
    EXPECT_EQ(f->numGlyphs, 26);
    Begin(1, 20, 80);
    p->Draw2DText(f.get(), "HQ");
    int advance = 0;
    const fontref::Face ref = BoldArial();
    auto want = ref.pixels(U'H', 40, true, 20, 80, &advance);
    const auto q = ref.pixels(U'Q', 40, true, 20 + advance, 80);
    want.insert(q.begin(), q.end());
    EXPECT_EQ(Lit(), want);
    f.reset();
    p->MakeOpenGLPanelNotCurrent();
}

// ---- Measuring ---------------------------------------------------------------------

TEST_F(PanelFonts, TextsMeasureAsAdvancesPlusTheLastBlackBoxInEmUnits)
{
    TestPanel* p = AddPanel(true, false);
    form->Show();
    const fontref::Face ref = BoldArial();  // the panel's initial font is bold Arial
    const double extrusion = 0.1f;
    const double unit = 1.0 / ref.em() + 1e-6;
    const auto A = ref.metrics(U'A'), W = ref.metrics(U'W'), g = ref.metrics(U'g');

    struct Case {
        const char* text;
        double width, height, depth;
    };
    const Case cases[] = {
        {"A", A.width, A.height, extrusion},
        {"AW", A.advance + W.width, W.height, extrusion},
        {"WAg", W.advance + A.advance + g.width, g.height, extrusion},
        {"A\x80", 0, 0, 0},  // outside the font: zeros
        {"\x80"
         "A",
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double size[3] = {-1, -1, -1};
        p->Get3DTextSize(c.text, size);
        EXPECT_NEAR(size[0], c.width, 3 * unit);
        EXPECT_NEAR(size[1], c.height, unit);
        EXPECT_NEAR(size[2], c.depth, 1e-12);
    }
    // An empty text, a null font or a null result change nothing.
    double size[3] = {-1, -2, -3};
    p->Get3DTextSize("", size);
    p->Get3DTextSize(nullptr, "A", size);
    p->Get3DTextSize("A", nullptr);
    EXPECT_EQ(size[0], -1);
    EXPECT_EQ(size[1], -2);
    EXPECT_EQ(size[2], -3);
}

// The depth is the extrusion the measured font was built with: a font of
// the caller's built deeper or flatter than the panel's property, and the
// panel's own font after the property changed without a rebuild.
TEST_F(PanelFonts, TheDepthIsTheExtrusionOfTheMeasuredFont)
{
    TestPanel* p = AddPanel(true, false);
    form->Show();
    ASSERT_TRUE(p->PanelFont3D);
    p->MakeOpenGLPanelCurrent();
    std::unique_ptr<OpenGLFont3D> deep(p->Create3DFont(p->Font3D_Type(), 32, 96, 0, 0.25f, 1));
    std::unique_ptr<OpenGLFont3D> flat(p->Create3DFont(p->Font3D_Type(), 32, 96, 0, 0.0f, 1));
    p->MakeOpenGLPanelNotCurrent();
    ASSERT_TRUE(deep && flat);
    p->Font3D_Extrustion = 0.4f;  // not rebuilt: the panel's font keeps 0.1

    struct Case {
        const char* what;
        OpenGLFont3D* font;
        double depth;
    };
    const Case cases[] = {
        {"0.25", deep.get(), 0.25},
        {"0", flat.get(), 0.0},
        {"the panel's", p->PanelFont3D, static_cast<double>(0.1f)},
    };
    const fontref::Face ref = BoldArial();
    const double width = ref.metrics(U'A').width;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double size[3] = {-1, -1, -1};
        p->Get3DTextSize(c.font, "A", size);
        EXPECT_NEAR(size[0], width, 2e-3);
        EXPECT_EQ(size[2], c.depth);
    }
    double size[3] = {-1, -1, -1};
    p->Get3DTextSize("A", size);
    EXPECT_EQ(size[2], static_cast<double>(0.1f));
    p->MakeOpenGLPanelCurrent();  // the caller's lists go from the context they were built in
    deep.reset();
    flat.reset();
    p->MakeOpenGLPanelNotCurrent();
}

// The outline properties reach the builder when the panel's 3D font is
// rebuilt: a coarse deviation fills a round glyph with fewer triangles;
// lines draw the outline only (far fewer pixels than the filled glyph), each
// contour as a loop at the front and, with an extrusion, another 0.1 em
// behind it, which a view of that depth alone shows as the front loops.
TEST_F(PanelFonts, TheDeviationAndFormatPropertiesShapeTheOutlines)
{
    TestPanel* p = AddPanel(true, false);
    form->Show();
    p->MakeOpenGLPanelCurrent();
    auto rebuild = [&](float deviation, TFont3DFormat format, float extrusion) {
        p->Font3D_MaxDeviation = deviation;
        p->SetFont3DFormat(format);
        p->Font3D_Extrustion = extrusion;
        p->Create3DFont();
        EXPECT_TRUE(p->PanelFont3D);
    };
    constexpr double kUnit = 100;  // pixels an em
    // Lit pixels of "OR", seen from the front; `depth` (em) keeps only what
    // lies that far behind the text's plane, give or take 0.05 em.
    auto drawn = [&](double depth = -1) {
        Begin(kUnit, 10, 50);
        if (depth >= 0) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, kWidth, 0, kHeight, (depth - 0.05) * kUnit, (depth + 0.05) * kUnit);
            glMatrixMode(GL_MODELVIEW);
        }
        p->Draw3DText("OR");
        return LitPixels();
    };
    auto triangles = [&] {
        Begin(kUnit, 10, 50);
        return glfeedback::Capture([&] { p->Draw3DText("O"); }).polygons.size();
    };

    // Flat polygons: each glyph's list is one primitive, which feedback sees whole.
    rebuild(0, f_WGL_FONT_POLYGONS, 0);
    const std::size_t fine = triangles();
    const int filled = drawn();
    rebuild(0.05f, f_WGL_FONT_POLYGONS, 0);
    const std::size_t coarse = triangles();
    EXPECT_LT(coarse * 2, fine) << coarse << " triangles against " << fine;

    rebuild(0, f_WGL_FONT_LINES, 0);
    const int outlined = drawn();
    EXPECT_GT(outlined, 200);
    EXPECT_LT(outlined * 3, filled) << outlined << " pixels against " << filled;
    EXPECT_EQ(drawn(0.1), 0);
    rebuild(0, f_WGL_FONT_LINES, 0.1f);
    const int behind = drawn(0.1);
    // The edges between the loops, seen end on, add a dot or so each.
    EXPECT_GE(behind, outlined);
    EXPECT_LT(behind, outlined * 5 / 4) << behind << " pixels behind, " << outlined << " in front";
    p->MakeOpenGLPanelNotCurrent();
}

// ---- Building and releasing ----------------------------------------------------------

TEST_F(PanelFonts, BuildingWithoutAContextOrAFontGivesNull)
{
    TestPanel* p = AddPanel(false, false);
    form->Show();
    ASSERT_FALSE(win::wglGetCurrentContext());
    EXPECT_FALSE(p->Create3DFont(p->Font3D_Type(), 32, 96, 0, 0.1f, 1));
    EXPECT_FALSE(p->Create2DFont(p->Font2D_Type(), 32, 96));
    p->Create3DFont();
    p->Create2DFont();
    EXPECT_FALSE(p->PanelFont3D);
    EXPECT_FALSE(p->PanelFont2D);
    p->MakeOpenGLPanelCurrent();
    EXPECT_FALSE(p->Create3DFont(nullptr, 32, 96, 0, 0.1f, 1));
    EXPECT_FALSE(p->Create2DFont(nullptr, 32, 96));
    EXPECT_FALSE(glIsList(1));  // no list name was taken
    p->MakeOpenGLPanelNotCurrent();
}

TEST_F(PanelFonts, FontsAreBuiltAtCreationOnlyWhenEnabledAndOnlyWithOnInit)
{
    struct Case {
        bool enabled3D, enabled2D, withInit;
    };
    const Case cases[] = {
        {true, true, true}, {true, false, true}, {false, true, true}, {false, false, true}, {true, true, false},
    };
    // What each panel's OnInit finds: the fonts are built before it runs.
    struct FontsAtInit : TObject {
        std::map<TObject*, std::pair<bool, bool>> seen;
        void Init(TObject* sender)
        {
            auto* p = static_cast<TestPanel*>(sender);
            seen[sender] = {p->PanelFont3D != nullptr, p->PanelFont2D != nullptr};
        }
    } atInit;
    int x = 0;
    std::vector<TestPanel*> panels;
    for (const Case& c : cases) {
        panels.push_back(AddPanel(c.enabled3D, c.enabled2D, c.withInit, x));
        if (c.withInit)
            panels.back()->OnInit = TNotifyEvent(&atInit, &FontsAtInit::Init);
        x += 5;
    }
    form->Show();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        TestPanel* p = panels[i];
        ASSERT_TRUE(p->RenderingContext);
        EXPECT_EQ(p->PanelFont3D != nullptr, c.enabled3D && c.withInit);
        EXPECT_EQ(p->PanelFont2D != nullptr, c.enabled2D && c.withInit);
        if (c.withInit) {
            EXPECT_EQ(atInit.seen[p], std::make_pair(c.enabled3D, c.enabled2D));
        }
        if (p->PanelFont3D) {
            EXPECT_EQ(p->PanelFont3D->firstGlyph, 32);
            EXPECT_EQ(p->PanelFont3D->numGlyphs, 96);
            EXPECT_EQ(p->PanelFont3D->extrusion, 0.1f);
            EXPECT_GT(p->PanelFont3D->glyphMetrics['M' - 32].gmfCellIncX, 0.5f);
        }
    }
    EXPECT_EQ(atInit.seen.size(), 4u);
}

// The two fonts built at window creation each take their own first glyph
// and count: the 3D font '(' to 'Z', the 2D font 'A' to 'Z'. Each draws
// its first and last characters as FreeType has them and nothing for the
// codes just outside its range.
TEST_F(PanelFonts, TheFontsBuiltAtCreationTakeTheirOwnRanges)
{
    TestPanel* p = AddPanel(false, false);
    p->Font3D_Enabled = true;
    p->Font3D_FirstGylph = '(';
    p->Font3D_NumGylph = 'Z' - '(' + 1;
    p->Font2D_Enabled = true;
    p->Font2D_FirstGylph = 'A';
    p->Font2D_NumGylph = 26;
    form->Show();
    ASSERT_TRUE(p->PanelFont3D && p->PanelFont2D);
    EXPECT_EQ(p->PanelFont3D->firstGlyph, '(');
    EXPECT_EQ(p->PanelFont3D->numGlyphs, 51);
    EXPECT_EQ(p->PanelFont2D->firstGlyph, 'A');
    EXPECT_EQ(p->PanelFont2D->numGlyphs, 26);

    const fontref::Face ref = BoldArial();
    // The 3D glyphs' advances are FreeType's, character for character.
    for (char32_t ch : {U'(', U'1', U'M', U'Z'})
        EXPECT_NEAR(p->PanelFont3D->glyphMetrics[ch - '('].gmfCellIncX, ref.metrics(ch).advance, 1e-6)
            << static_cast<char>(ch);

    p->MakeOpenGLPanelCurrent();
    struct Case {
        const char* text;
        bool drawn2D, drawn3D;
    };
    const Case cases[] = {
        {"A", true, true},  {"Z", true, true},   {"@", false, true},
        {"(", false, true}, {"'", false, false}, {"[", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Begin(1, 10, 100);
        p->Draw2DText(c.text);
        if (c.drawn2D)
            EXPECT_EQ(Lit(), ref.pixels(static_cast<unsigned char>(c.text[0]), 9, true, 10, 100));
        else
            EXPECT_EQ(LitPixels(), 0);
        Begin(40, 10, 100);
        p->Draw3DText(c.text);
        EXPECT_EQ(LitPixels() > 50, c.drawn3D);
    }
    p->MakeOpenGLPanelNotCurrent();
    EXPECT_TRUE(messages.texts.empty());
}

// A panel whose window is created while another panel's context is current,
// and whose own context cannot be made current: its fonts are not built into
// the other context, which a failed make-current leaves no longer current.
TEST_F(PanelFonts, AMakeCurrentFailureAtCreationBuildsNoFontInTheContextCurrentBefore)
{
    TestPanel* other = AddPanel(false, false, true, 20);
    form->Show();
    auto* p = new TestPanel(form.get());
    p->SetBounds(10, 10, kWidth, kHeight);
    p->Font3D_Enabled = true;
    p->Font2D_Enabled = true;
    p->OnInit = TNotifyEvent(form.get(), &TestForm::PanelInit);
    other->MakeOpenGLPanelCurrent();
    ASSERT_FALSE(glIsList(1));
    win::fault::Scope faults;
    win::fault::FailCall("wglMakeCurrent", win::ERROR_BUSY);
    p->SetParent(form.get());  // on a form on screen: the window is made now
    ASSERT_TRUE(p->RenderingContext);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"wglMakeCurrent:170"});
    EXPECT_EQ(form->inits, 2);  // OnInit still runs
    EXPECT_FALSE(p->PanelFont3D);
    EXPECT_FALSE(p->PanelFont2D);
    other->MakeOpenGLPanelCurrent();
    std::vector<GLuint> lists;
    for (GLuint name = 1; name <= 1000; ++name)
        if (glIsList(name))
            lists.push_back(name);
    EXPECT_TRUE(lists.empty()) << lists.size() << " lists from " << lists.front();
    other->MakeOpenGLPanelNotCurrent();
}

TEST_F(PanelFonts, ARebuildAndAWindowRecreationReleaseTheOldLists)
{
    TestPanel* p = AddPanel(true, true);
    TestPanel* other = AddPanel(true, true, true, 20);
    form->Show();
    ASSERT_TRUE(p->PanelFont3D && p->PanelFont2D);

    // The window goes while the other panel's context is current: the fonts
    // go from the panel's own context (where they have the same names as
    // the other's), and the other's lists stay; new fonts are built.
    const OpenGLFont3D* before = p->PanelFont3D;
    const GLuint otherBase = other->PanelFont3D->listBase;
    other->MakeOpenGLPanelCurrent();
    p->RecreateWnd();
    ASSERT_TRUE(p->PanelFont3D && p->PanelFont2D);
    EXPECT_NE(p->PanelFont3D, before);
    other->MakeOpenGLPanelCurrent();
    for (int g = 0; g < 96; ++g)
        EXPECT_TRUE(glIsList(otherBase + g)) << g;
    other->MakeOpenGLPanelNotCurrent();

    // A rebuild with fewer glyphs: the names the old font had beyond the new
    // ones are no lists any more.
    p->MakeOpenGLPanelCurrent();
    std::vector<GLuint> oldNames;
    for (int g = 0; g < 96; ++g) {
        oldNames.push_back(p->PanelFont3D->listBase + g);
        oldNames.push_back(p->PanelFont2D->listBase + g);
    }
    p->Font3D_NumGylph = 10;
    p->Font2D_NumGylph = 10;
    p->Create3DFont();
    p->Create2DFont();
    ASSERT_TRUE(p->PanelFont3D && p->PanelFont2D);
    std::vector<GLuint> newNames;
    for (int g = 0; g < 10; ++g) {
        newNames.push_back(p->PanelFont3D->listBase + g);
        newNames.push_back(p->PanelFont2D->listBase + g);
    }
    for (GLuint name : oldNames) {
        const bool reused = std::find(newNames.begin(), newNames.end(), name) != newNames.end();
        EXPECT_EQ(glIsList(name) == GL_TRUE, reused) << name;
    }
    p->MakeOpenGLPanelNotCurrent();

    EXPECT_EQ(form->inits, 3);
    EXPECT_TRUE(messages.texts.empty());
}

// The font handle behind a TFont follows its attributes.
TEST_F(PanelFonts, AFontsHandleDescribesItsCurrentAttributes)
{
    TFont font;
    font.Name = "Arial";
    font.Height = -9;
    font.Style = {fsBold, fsItalic};
    font.Charset = ANSI_CHARSET;
    const win::HFONT first = font.Handle();
    ASSERT_TRUE(first);
    EXPECT_EQ(font.Handle(), first);  // unchanged: the same handle
    win::LOGFONT lf{};
    ASSERT_EQ(win::GetObject(first, sizeof lf, &lf), 60);
    EXPECT_EQ(lf.lfHeight, -9);
    EXPECT_EQ(lf.lfWeight, win::FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfCharSet, 0);
    EXPECT_STREQ(lf.lfFaceName, "Arial");

    font.Height = 20;
    font.Style = {};
    font.Name = "Courier New";
    const win::HFONT second = font.Handle();
    ASSERT_EQ(win::GetObject(second, sizeof lf, &lf), 60);
    EXPECT_EQ(lf.lfHeight, 20);
    EXPECT_EQ(lf.lfWeight, win::FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(win::GetObject(first, sizeof lf, &lf), 0);  // the old one is gone
}

}  // namespace
