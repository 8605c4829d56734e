// The panel's fonts on a machine whose only font is a bitmap font: the 3D
// font cannot be built there, so the panel hands out none (null, and no
// display list kept), while the 2D font is built from the font's strike and
// draws its glyphs. The font and the fontconfig configuration that knows
// only it are written before anything looks a font up, so this runs in a
// process of its own. Run under with-xvfb.
#include "panel_test_util.h"

#include "../win/bitmap_font_machine.h"

#include "win/error.h"
#include "win/window.h"

#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace paneltest;

namespace {

constexpr int kWidth = 200, kHeight = 120;
// Names a fresh context's lists would take first: the font builds here ask
// for far fewer.
constexpr GLuint kNamesScanned = 2048;

const auto* const kMachine = ::testing::AddGlobalTestEnvironment(new bitmapfont::Machine);

class PanelBitmapFont : public PanelFormTest {
protected:
    PanelBitmapFont() : PanelFormTest(700, 400, 300, 200) {}

    // The list names in use in the current context, among the first ones.
    static std::vector<GLuint> Lists()
    {
        std::vector<GLuint> names;
        for (GLuint n = 1; n <= kNamesScanned; ++n)
            if (glIsList(n))
                names.push_back(n);
        return names;
    }
    static std::vector<GLuint> Range(GLuint base, int count)
    {
        std::vector<GLuint> names;
        for (int i = 0; i < count; ++i)
            names.push_back(base + static_cast<GLuint>(i));
        return names;
    }

    MessageRecorder messages;
};

TEST_F(PanelBitmapFont, No3DFontIsHandedOutAndNoListIsKeptWhileThe2DFontDraws)
{
    auto* p = new TestPanel(form.get());
    p->SetParent(form.get());
    p->SetBounds(10, 10, kWidth, kHeight);
    p->Font3D_Enabled = true;  // "Arial" by default: only the bitmap font stands for it here
    p->Font2D_Enabled = true;
    TFont plain;
    plain.Name = bitmapfont::kFamily;
    plain.Height = -16;
    p->SetFont(&plain);
    p->OnInit = TNotifyEvent(form.get(), &TestForm::PanelInit);
    form->Show();
    EXPECT_EQ(form->inits, 1);
    EXPECT_FALSE(p->PanelFont3D);
    ASSERT_TRUE(p->PanelFont2D);

    p->MakeOpenGLPanelCurrent();
    const std::vector<GLuint> font2D = Range(p->PanelFont2D->listBase, p->PanelFont2D->numGlyphs);
    // The names the refused 3D font took went with it: the 2D font's lists
    // are the only ones.
    EXPECT_EQ(Lists(), font2D);

    // Asked for explicitly, in either format, the same.
    for (int format : {1, 0}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(p->Create3DFont(p->Font3D_Type(), 32, 96, 0, 0.1f, format));
        EXPECT_EQ(Lists(), font2D);
    }
    p->Create3DFont();
    EXPECT_FALSE(p->PanelFont3D);
    EXPECT_EQ(Lists(), font2D);

    // Callers take the null font as nothing to draw or measure.
    double size[3] = {-1, -2, -3};
    p->Get3DTextSize("A", size);
    EXPECT_EQ(size[0], -1);
    EXPECT_EQ(size[2], -3);

    // The 2D font draws the strike's glyphs, pen moving on by each advance.
    glViewport(0, 0, kWidth, kHeight);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glRasterPos2i(20, 50);
    p->Draw3DText("A g");  // draws nothing
    p->Draw2DText("A g");
    std::set<std::pair<int, int>> want;
    int pen = 20;
    for (char c : {'A', ' ', 'g'}) {
        int advance = 0;
        const auto glyph = bitmapfont::ink(c, pen, 50, &advance);
        want.insert(glyph.begin(), glyph.end());
        pen += advance;
    }
    glFinish();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::set<std::pair<int, int>> got;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4] >= 128)
                got.insert({x, y});
    EXPECT_EQ(got, want);
    p->MakeOpenGLPanelNotCurrent();
    EXPECT_TRUE(messages.texts.empty());
}

}  // namespace
