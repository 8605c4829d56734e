// The working-space scene on screen: the main window is shown on the X
// display, and the panel's pixels are read back after each repaint.
#include "Unit1.h"

#include "win/window.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kGrey = 0x666666;

class Scene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display";
        Application->CreateForm(Form1);
        Form1->Show();
        ASSERT_TRUE(Form1->OpenGLPanel1->HandleAllocated());
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
    }

    // Repaints the panel and reads back its pixels.
    void Capture()
    {
        Form1->OpenGLPanel1->Repaint();
        ReadBack();
    }

    // Reads back what the panel shows now, without asking for a paint.
    void ReadBack()
    {
        w = Form1->OpenGLPanel1->Width();
        h = Form1->OpenGLPanel1->Height();
        pixels.assign(static_cast<std::size_t>(w) * h, 0);
        ASSERT_TRUE(win::ReadWindowPixels(win::HWND(Form1->OpenGLPanel1->Handle()), 0, 0, w, h, pixels.data(),
                                          static_cast<std::size_t>(w) * 4));
    }

    // The pixel showing the scene point (x, y): the view shows 10 tan 22.5°
    // units above and below the centre.
    std::uint32_t At(double x, double y) const
    {
        const double perUnit = (h / 2.0) / (10.0 * std::tan(22.5 * kPi / 180.0));
        const int col = static_cast<int>(std::floor(w / 2.0 + x * perUnit));
        const int row = static_cast<int>(std::floor(h / 2.0 - y * perUnit));
        return pixels[static_cast<std::size_t>(row) * w + col] & 0xFFFFFF;
    }

    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
};

TEST_F(Scene, LinksFollowTheConfigurationAndTheVerdict)
{
    struct Case {
        const char* what;
        double alpha, beta, ceiling;
        tribool feasible;
        struct Probe {
            double x, y;
        } probes[4];
    };
    const Case cases[] = {
        {
            "start: along the x axis, blue while undecided",
            0,
            0,
            2.3,
            tribool(),
            {{1.0, 0}, {2.75, 0}, {0, 1.0}, {0, 2.45}},
        },
        {"upright under 2.3: the strip stays over the second link",
         90,
         0,
         2.3,
         tribool(false),
         {{0, 1.0}, {0, 2.45}, {0, 3.0}, {0.2, -0.1}}},
        {"elbow at (0, 2), second link level below the strip",
         90,
         -90,
         2.3,
         tribool(true),
         {{0, 1.0}, {0.75, 2.0}, {0, 2.45}, {1.0, 1.0}}},
        {"ceiling at -0.1: the strip covers the shoulder",
         0,
         0,
         -0.10000000000000009,
         tribool(false),
         {{0.3, 0}, {0.3, -0.07}, {3.4, 0}, {0.3, -0.15}}},
    };
    const std::uint32_t expected[][4] = {
        {kBlue, kBlue, kWhite, kGrey},
        {kBlue, kGrey, kBlue, kGrey},
        {kRed, kRed, kGrey, kWhite},
        {kGrey, kGrey, kBlue, kGrey},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.what);
        Form1->alpha = k.alpha;
        Form1->beta = k.beta;
        Form1->ceiling = k.ceiling;
        Form1->feasible = k.feasible;
        Capture();
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(At(k.probes[p].x, k.probes[p].y), expected[i][p])
                << "at (" << k.probes[p].x << ", " << k.probes[p].y << ")";
    }
}

TEST_F(Scene, MouseOverTheImageRedrawsTheArm)
{
    Form1->Image1->MouseMove({}, 270, 270);
    Capture();
    EXPECT_EQ(At(0, 1.0), kRed);
    Form1->Image1->MouseMove({}, 270, 180);
    Capture();
    EXPECT_EQ(At(0, 1.0), kBlue);
    // A ceiling change keeps the last verdict's colour and moves the strip.
    for (int i = 0; i < 6; ++i)
        Form1->SpeedButton2->Click();
    Capture();
    EXPECT_EQ(At(0, 1.0), kBlue);
    EXPECT_EQ(At(0, 3.6), kGrey);
}

// The handlers repaint the panel themselves: what it shows right after each
// one, with nothing else asking for a paint, is already the new scene.
TEST_F(Scene, HandlersRepaintThePanelAtOnce)
{
    ReadBack();
    ASSERT_EQ(At(0, 2.45), kGrey);  // the strip under the first ceiling, 2.3
    ASSERT_EQ(At(0, 1.0), kWhite);

    Form1->Image1->MouseMove({}, 270, 270);  // alpha 90, beta -90: feasible
    ReadBack();
    EXPECT_EQ(At(0, 1.0), kRed) << "the mouse move did not repaint";

    Form1->SpeedButton2->Click();  // the update runs at ceiling 2.5
    ReadBack();
    EXPECT_EQ(At(-3.0, 2.4), kWhite) << "the raising button's update did not repaint";
    EXPECT_EQ(At(-3.0, 2.65), kGrey);

    Form1->SpeedButton1->Click();  // back to 2.3
    ReadBack();
    EXPECT_EQ(At(-3.0, 2.4), kGrey) << "the lowering button's update did not repaint";

    Form1->ceiling = 1.9;
    Form1->Button1Click(Form1->Button1);  // the update alone
    ReadBack();
    EXPECT_EQ(At(-3.0, 2.0), kGrey) << "the update did not repaint";
    EXPECT_EQ(At(-3.0, 2.3), kWhite);
}

// A panel of height 0 at initialisation: the projection's aspect ratio is
// the panel's width (not a division by zero).
TEST_F(Scene, HeightZeroGivesTheWidthAsAspectRatio)
{
    TOpenGLPanel* panel = Form1->OpenGLPanel1;
    const int width = panel->Width();
    panel->SetBounds(panel->Left(), panel->Top(), width, 0);
    ASSERT_EQ(panel->Height(), 0);
    panel->MakeOpenGLPanelCurrent();
    Form1->OpenGLPanel1Init(panel);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    panel->MakeOpenGLPanelNotCurrent();
    // A perspective matrix holds f / aspect and f, f = cot(fovy / 2).
    const double f = 1.0 / std::tan(22.5 * kPi / 180.0);
    EXPECT_NEAR(m[5], f, 1e-6);
    ASSERT_GT(m[0], 0.0);
    EXPECT_NEAR(m[5] / m[0], static_cast<double>(width), 1e-3 * width);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], 0);
}

// A 2 x 2 BMP of one colour, 24 bits per pixel.
void WriteBmp(const std::filesystem::path& path, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> f = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                   2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col)
            f.insert(f.end(), {b, g, r});
        f.insert(f.end(), {0, 0});
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

TEST(SceneTexture, RedBmpTintsEveryShape)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const auto dir = std::filesystem::temp_directory_path() / ("quellor-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    WriteBmp(dir / "red.bmp", 0, 255, 0);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    Application->CreateForm(Form1);
    Form1->Show();
    Application->ProcessMessages();
    Form1->OpenGLPanel1->Repaint();
    const int w = Form1->OpenGLPanel1->Width(), h = Form1->OpenGLPanel1->Height();
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    ASSERT_TRUE(win::ReadWindowPixels(win::HWND(Form1->OpenGLPanel1->Handle()), 0, 0, w, h, px.data(),
                                      static_cast<std::size_t>(w) * 4));
    delete Form1;
    Form1 = nullptr;
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);

    // Every fragment samples texture coordinate (0, 0): with GL_CLAMP and
    // linear filtering that is a quarter of the corner texel (green, alpha
    // 128) and three quarters of the transparent black border, so the decal
    // mixes a = 0.25 * 128 / 255 of green (at a quarter strength) into the
    // shape's own colour.
    auto near = [](std::uint32_t p, int r, int g, int b) {
        const int pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
        return std::abs(pr - r) <= 2 && std::abs(pg - g) <= 2 && std::abs(pb - b) <= 2;
    };
    const std::uint32_t background = px[5 * static_cast<std::size_t>(w) + 5];
    const std::uint32_t link = px[static_cast<std::size_t>(h / 2) * w + w / 2 + 40];
    EXPECT_TRUE(near(background, 255, 255, 255)) << std::hex << background;  // the clear colour is not textured
    const double a = 0.25 * 128.0 / 255.0;
    const int green = static_cast<int>(std::lround(255 * 0.25 * a));
    const int blue = static_cast<int>(std::lround(255 * (1 - a)));
    EXPECT_TRUE(near(link, 0, green, blue)) << std::hex << link;  // the blue link, tinted
}

}  // namespace
