// Ctrl+S in the main window shown on the X display: for a zoomed view the
// message gives the quellor-pave command that makes the view again; run
// here, that command writes the very image the window saved. The scene
// saved beside the pictures holds the ceiling the window shows.
#include "Unit1.h"

#include "SceneFile.h"
#include "win/window.h"

#include "../vcl/temp_dir.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The pixels of a PNG file as cairo decodes it, row by row; empty when it
// cannot be read.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
Decoded DecodePng(const std::string& path)
{
    Decoded d;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        d.width = cairo_image_surface_get_width(s);
        d.height = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                std::uint32_t v;
                std::memcpy(&v, data + y * stride + 4 * x, sizeof v);
                d.pixels.push_back(v);
            }
    }
    cairo_surface_destroy(s);
    return d;
}

// The one name in `dir` that ends with `suffix`; empty when none or several.
std::string OnlyNameEndingWith(const TempDir& dir, const std::string& suffix)
{
    std::string found;
    for (const std::string& n : dir.Entries()) {
        if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
            if (!found.empty())
                return "";
            found = n;
        }
    }
    return found;
}

class SaveView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display";
        ASSERT_FALSE(dir_.path.empty());
        ASSERT_NE(getcwd(previousDir_, sizeof previousDir_), nullptr);
        ASSERT_EQ(chdir(dir_.path.c_str()), 0);
        previousHook_ =
            SetMessageBoxHook([this](const AnsiString& text, const AnsiString&) { shown_.push_back(text); });
    }
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
        Settings = PavingSettings();
        SetMessageBoxHook(previousHook_);
        [[maybe_unused]] const int back = chdir(previousDir_);
    }
    void Open()
    {
        Application->CreateForm(Form1);
        Form1->Show();
        ASSERT_TRUE(Form1->OpenGLPanel1->HandleAllocated());
        Application->ProcessMessages();
    }
    static void Press(std::uint16_t key, TShiftState shift = {}) { Form1->OnKeyDown(Form1, key, shift); }

    TempDir dir_;
    char previousDir_[4096] = {};
    std::vector<AnsiString> shown_;
    MessageBoxHook previousHook_;
};

TEST_F(SaveView, TheCommandGivenForAZoomedViewMakesTheSavedImage)
{
    struct Case {
        const char* what;
        int mode;
        double precision;
        bool sceneGiven;  // a scene in play: the command names the saved scene
        bool rigorous;
        int ups;      // presses of Up before saving
        int notches;  // wheel notches away from the user at image pixel (x, y)
        int x, y;
    };
    const Case cases[] = {
        {"zoomed four times", kSiviaQueue, kPavingPrecision, false, false, 0, 4, 214, 163},
        {"zoomed once, depth first at precision 0.02, two Ups", kSiviaRecursive, 0.02, false, false, 2, 1, 214, 163},
        {"zoomed five times with a scene, two Ups", kSiviaQueue, kPavingPrecision, true, false, 2, 5, 214, 163},
        // The arm straight up just reaches a ceiling of 3.5. Outward rounding
        // is tight enough that this view is the same in both arithmetics: the
        // command must still name --rigorous, as the scene does.
        {"zoomed twice at the arm straight up, rigorous, six Ups", kSiviaQueue, kPavingPrecision, false, true, 6, 2,
         270, 180},
        {"the whole plane with a scene, two Ups", kSiviaQueue, kPavingPrecision, true, false, 2, 0, 0, 0},
    };
    const std::string pave = QUELLOR_PAVE_PATH;
    const std::string marker = "The view again without the window:\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -f '" + dir_.path + "'/*").c_str());
        shown_.clear();
        Settings = PavingSettings();
        Settings.mode = c.mode;
        Settings.precision = c.precision;
        Settings.sceneGiven = c.sceneGiven;
        Settings.scene.rigorous = c.rigorous;
        Open();
        for (int i = 0; i < c.ups; ++i)
            Press(win::VK_UP);
        for (int i = 0; i < c.notches; ++i)
            Form1->Image1->MouseWheel({}, 120, c.x, c.y);
        Form1->FinishPaving();
        Press('S', {ssCtrl});
        ASSERT_EQ(shown_.size(), 1u);
        const std::string text = shown_[0].c_str();
        ASSERT_EQ(text.rfind("Saved the configuration space as ", 0), 0u) << text;
        const std::string saved = OnlyNameEndingWith(dir_, ".png");
        ASSERT_FALSE(saved.empty()) << text;

        // The ceiling after the presses, each a step of 0.2 from 2.3.
        double ceiling = 2.3;
        for (int i = 0; i < c.ups; ++i)
            ceiling = ceiling + 0.2;
        if (c.sceneGiven) {
            const std::string sceneName = OnlyNameEndingWith(dir_, ".toml");
            ASSERT_FALSE(sceneName.empty()) << text;
            const armscene::ArmScene scene = armscene::ReadSceneFile(dir_ / sceneName);
            EXPECT_EQ(scene.ceilingHeight, ceiling) << "the saved scene's ceiling";
        }

        const std::size_t at = text.find(marker);
        if (c.notches == 0) {
            EXPECT_EQ(at, std::string::npos) << "a command for the whole plane: " << text;
            delete Form1;
            Form1 = nullptr;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << text;
        std::string command = text.substr(at + marker.size());
        for (char& ch : command)
            if (ch == '\n')
                ch = ' ';
        ASSERT_EQ(command.rfind("quellor-pave ", 0), 0u) << command;
        if (c.sceneGiven) {
            EXPECT_NE(command.find(" --scene "), std::string::npos) << command;
        }
        EXPECT_EQ(command.find(" --rigorous") != std::string::npos, c.rigorous) << command;
        // The shortest numbers that read back as the same doubles.
        if (c.ups == 0) {
            EXPECT_NE(command.find(" --ceiling 2.3 "), std::string::npos) << command;
        }
        if (c.precision == kPavingPrecision) {
            EXPECT_NE(command.find(" --precision 0.05 "), std::string::npos) << command;
        }
        const std::string run = "cd '" + dir_.path + "' && '" + pave + "'" +
                                command.substr(std::strlen("quellor-pave")) + " --out again.png";
        ASSERT_EQ(std::system(run.c_str()), 0) << run;
        const Decoded window = DecodePng(dir_ / saved);
        const Decoded again = DecodePng(dir_ / "again.png");
        ASSERT_EQ(window.width, 360);
        ASSERT_EQ(window.height, 360);
        ASSERT_EQ(again.width, window.width);
        ASSERT_EQ(again.height, window.height);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < window.pixels.size(); ++i)
            differing += window.pixels[i] != again.pixels[i];
        EXPECT_EQ(differing, 0u) << run;
        delete Form1;
        Form1 = nullptr;
    }
}

}  // namespace
