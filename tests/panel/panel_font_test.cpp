// The panel's display-list fonts on a real X server with Mesa's GLX: texts
// drawn in 2D and 3D where the glyphs are (and nothing for a text holding a
// character outside the font), the measures of texts against FreeType's own
// metrics, the caller's winding kept, the fonts built at window creation
// only when enabled and only with OnInit, and the old lists released when a
// font is rebuilt or the window goes. Run under with-xvfb.
#include "panel_test_util.h"

#include "../win/ft_reference.h"

#include "win/error.h"
#include "win/fault.h"
#include "win/font.h"
#include "win/gdi.h"
#include "win/window.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace paneltest;

namespace {

constexpr int kWidth = 300, kHeight = 200;
constexpr int kFormX = 850, kFormY = 380;

class PanelFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X server (run them under with-xvfb)";
        ASSERT_TRUE(win::OpenDisplay()) << "cannot open the display, error " << win::GetLastError();
        form = std::make_unique<TestForm>();
        form->SetBounds(kFormX, kFormY, 420, 320);
    }
    void TearDown() override
    {
        form.reset();
        win::wglMakeCurrent(nullptr, nullptr);
    }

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
    // How many pixels of the back buffer are lit.
    static int LitPixels()
    {
        glFinish();
        std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int n = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            n += rgba[i] > 100;
        return n;
    }

    static fontref::Face BoldArial()
    {
        win::FontFace file;
        EXPECT_TRUE(win::ResolveFontFace("Arial", true, false, file));
        return fontref::Face(file.path, file.index);
    }

    MessageRecorder messages;
    std::unique_ptr<TestForm> form;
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
    p->MakeOpenGLPanelCurrent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Begin(1, 10, 100);
        p->Draw2DText(c.text);
        const int lit2D = LitPixels();
        Begin(100, 10, 100);
        p->Draw3DText(c.text);
        const int lit3D = LitPixels();
        if (c.drawn) {
            EXPECT_GT(lit2D, 10);
            EXPECT_GT(lit3D, 1000);
        } else {
            EXPECT_EQ(lit2D, 0);
            EXPECT_EQ(lit3D, 0);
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
    EXPECT_EQ(LitPixels(), static_cast<int>(want.size()));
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
    int x = 0;
    std::vector<TestPanel*> panels;
    for (const Case& c : cases) {
        panels.push_back(AddPanel(c.enabled3D, c.enabled2D, c.withInit, x));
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
        if (p->PanelFont3D) {
            EXPECT_EQ(p->PanelFont3D->firstGlyph, 32);
            EXPECT_EQ(p->PanelFont3D->numGlyphs, 96);
            EXPECT_EQ(p->PanelFont3D->extrusion, 0.1f);
            EXPECT_GT(p->PanelFont3D->glyphMetrics['M' - 32].gmfCellIncX, 0.5f);
        }
    }
    EXPECT_EQ(form->inits, 4);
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
