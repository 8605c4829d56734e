// The main window without a display, driven through its controls' mouse
// events and its keys: obstacles dragged and added in the working space and
// the window's own verdict for the arm following them; the first moment of
// a play; M when the play it asks for is refused.
#include "Unit1.h"

#include "SceneFile.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The working-space view shows the arm's plane through a perspective of 45
// degrees vertically from a distance of 10: the panel's height spans
// 2 x 10 tan 22.5 degrees of the plane, and a pixel is as wide as it is high.
double PlanePerPixel() { return 2 * 10 * std::tan(22.5 * kPi / 180) / Form1->OpenGLPanel1->Height(); }

// The panel pixel whose centre is nearest the plane point (x, y); the view
// is centred on the shoulder.
int PanelX(double x) { return static_cast<int>(std::floor(Form1->OpenGLPanel1->Width() / 2.0 + x / PlanePerPixel())); }
int PanelY(double y) { return static_cast<int>(std::floor(Form1->OpenGLPanel1->Height() / 2.0 - y / PlanePerPixel())); }

class WindowEdits : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
        Settings = PavingSettings();
    }
    void Open(const char* sceneText)
    {
        Settings.scene = armscene::ParseScene(sceneText, "test scene");
        Settings.sceneGiven = true;
        Application->CreateForm(Form1);
    }
    // Presses a key; a play it asks for whose recording takes longer than
    // a frame (all of them under a sanitizer) is waited for.
    static void Press(std::uint16_t key, TShiftState shift = {})
    {
        Form1->OnKeyDown(Form1, key, shift);
        Form1->FinishRecording();
    }
    // The window's verdict for the arm at the configuration under image
    // pixel (x, y), as a move of the mouse there computes it.
    static tribool VerdictAt(int x, int y)
    {
        Form1->Image1->MouseMove({}, x, y);
        return Form1->feasible;
    }
};

// A rectangle dragged with the left button in many small steps, each taken
// from where the last left the pointer, ends moved by the pointer's whole
// travel in the plane: both corners, by the same amount.
TEST_F(WindowEdits, DraggedRectangleMovesByThePointersTravel)
{
    Open("[[obstacle]]\ntype = \"rectangle\"\nmin = [1.1, -0.2]\nmax = [1.5, 1.3]\n");
    const armscene::Obstacle before = Form1->scene.obstacles.at(0);
    TOpenGLPanel* panel = Form1->OpenGLPanel1;
    const int x0 = PanelX(1.3), y0 = PanelY(0.55);
    // Steps of a pixel or a few, in every direction, and one that goes
    // nowhere.
    const int steps[][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 2}, {3, -1}, {0, 0}, {-2, -2}, {1, 0}, {1, 0}, {0, 1}};
    int x = x0, y = y0;
    panel->MouseDown(mbLeft, {ssLeft}, x, y);
    for (int round = 0; round < 4; ++round) {
        for (const auto& s : steps) {
            x += s[0];
            y += s[1];
            panel->MouseMove({ssLeft}, x, y);
        }
    }
    panel->MouseUp(mbLeft, {}, x, y);
    // A move after the button is up moves nothing.
    panel->MouseMove({}, x + 20, y + 20);

    const double dx = (x - x0) * PlanePerPixel(), dy = -(y - y0) * PlanePerPixel();
    ASSERT_NE(x, x0);
    ASSERT_NE(y, y0);
    const armscene::Obstacle& after = Form1->scene.obstacles.at(0);
    // Sums of the steps' differences: exact but for the rounding of each.
    constexpr double kRounding = 1e-12;
    EXPECT_NEAR(after.min.x, before.min.x + dx, kRounding);
    EXPECT_NEAR(after.min.y, before.min.y + dy, kRounding);
    EXPECT_NEAR(after.max.x, before.max.x + dx, kRounding);
    EXPECT_NEAR(after.max.y, before.max.y + dy, kRounding);
    // The scene that Ctrl+S would write holds the moved corners.
    const armscene::ArmScene written = armscene::ParseScene(armscene::SceneText(Form1->scene), "written");
    ASSERT_EQ(written.obstacles.size(), 1u);
    EXPECT_EQ(written.obstacles[0].min, after.min);
    EXPECT_EQ(written.obstacles[0].max, after.max);
}

// The window's own test of the arm under the mouse follows every change of
// the scene: a disc added onto the first link makes the arm's configuration
// infeasible; dragged off the arm, feasible; dragged back, infeasible;
// removed, feasible again.
TEST_F(WindowEdits, TheArmsVerdictFollowsEveryChangeOfTheObstacles)
{
    Open("name = \"empty\"\n");
    // Image pixel (180, 180): both angles 0, the arm along the positive x
    // axis from the shoulder to (3.5, 0), clear of everything.
    constexpr int kStraight = 180;
    ASSERT_EQ(VerdictAt(kStraight, kStraight), tribool(true));
    TOpenGLPanel* panel = Form1->OpenGLPanel1;
    const int onLinkX = PanelX(1.0), onLinkY = PanelY(0.0);
    const int offX = PanelX(1.0), offY = PanelY(1.5);

    panel->MouseDown(mbRight, {ssRight}, onLinkX, onLinkY);
    panel->MouseUp(mbRight, {}, onLinkX, onLinkY);
    ASSERT_EQ(Form1->scene.obstacles.size(), 1u);
    EXPECT_EQ(VerdictAt(kStraight, kStraight), tribool(false)) << "a disc on the first link";

    panel->MouseDown(mbLeft, {ssLeft}, onLinkX, onLinkY);
    for (int y = onLinkY; y >= offY; y -= 7)
        panel->MouseMove({ssLeft}, onLinkX, y);
    panel->MouseMove({ssLeft}, offX, offY);
    panel->MouseUp(mbLeft, {}, offX, offY);
    EXPECT_EQ(VerdictAt(kStraight, kStraight), tribool(true)) << "the disc dragged 1.5 above the link";

    panel->MouseDown(mbLeft, {ssLeft}, offX, offY);
    panel->MouseMove({ssLeft}, onLinkX, onLinkY);
    panel->MouseUp(mbLeft, {}, onLinkX, onLinkY);
    EXPECT_EQ(VerdictAt(kStraight, kStraight), tribool(false)) << "the disc dragged back onto the link";

    panel->MouseDown(mbRight, {ssRight}, onLinkX, onLinkY);
    panel->MouseUp(mbRight, {}, onLinkX, onLinkY);
    ASSERT_TRUE(Form1->scene.obstacles.empty());
    EXPECT_EQ(VerdictAt(kStraight, kStraight), tribool(true)) << "the disc removed";
}

// With a scene, the arm's verdict is never stale: it is the start
// configuration's at start, and follows each change of the ceiling and of
// the obstacles without a move of the mouse.
TEST_F(WindowEdits, WithASceneTheVerdictFollowsTheCeilingAndTheObstacles)
{
    Open("name = \"empty\"\n");
    // Both angles 0 at start: the arm along the x axis, under the ceiling.
    EXPECT_EQ(Form1->feasible, tribool(true));
    Form1->Image1->MouseMove({}, 180, 270);  // alpha 0, beta -90: the tip 1.5 below the shoulder
    ASSERT_EQ(Form1->feasible, tribool(true));
    // Down 12 times: a ceiling of -0.1, below the shoulder (and the elbow).
    for (int i = 0; i < 12; ++i)
        Press(win::VK_DOWN);
    EXPECT_LT(Form1->ceiling, 0.0);
    EXPECT_EQ(Form1->feasible, tribool(false)) << "the elbow above a ceiling of " << Form1->ceiling;
    for (int i = 0; i < 12; ++i)
        Press(win::VK_UP);
    EXPECT_EQ(Form1->feasible, tribool(true));
    // A disc added on the first link, then removed.
    TOpenGLPanel* panel = Form1->OpenGLPanel1;
    const int onLinkX = PanelX(1.0), onLinkY = PanelY(0.0);
    panel->MouseDown(mbRight, {ssRight}, onLinkX, onLinkY);
    panel->MouseUp(mbRight, {}, onLinkX, onLinkY);
    ASSERT_EQ(Form1->scene.obstacles.size(), 1u);
    EXPECT_EQ(Form1->feasible, tribool(false)) << "a disc on the first link";
    panel->MouseDown(mbRight, {ssRight}, onLinkX, onLinkY);
    panel->MouseUp(mbRight, {}, onLinkX, onLinkY);
    EXPECT_EQ(Form1->feasible, tribool(true)) << "the disc removed";
}

// Ctrl+Z undoes the edits of the obstacles one by one (a whole drag is one),
// the configuration space following; Ctrl+Shift+Z redoes them; a new edit
// forgets what could be redone; with nothing to undo the keys change nothing.
TEST_F(WindowEdits, EditsAreUndoneAndRedone)
{
    Open("[[obstacle]]\ntype = \"rectangle\"\nmin = [1.1, -0.2]\nmax = [1.5, 1.3]\n");
    const auto shown = [] {
        Form1->FinishPaving();
        return Form1->Image1->Picture()->Surface().pixels;
    };
    const auto undo = [] { Press('Z', {ssCtrl}); };
    const auto redo = [] { Press('Z', {ssCtrl, ssShift}); };
    const std::vector<armscene::Obstacle> start = Form1->scene.obstacles;
    const std::vector<std::uint32_t> startImage = shown();
    undo();
    EXPECT_EQ(Form1->scene.obstacles, start) << "nothing to undo";

    TOpenGLPanel* panel = Form1->OpenGLPanel1;
    const int x0 = PanelX(1.3), y0 = PanelY(0.55);
    panel->MouseDown(mbLeft, {ssLeft}, x0, y0);
    for (int i = 1; i <= 10; ++i)
        panel->MouseMove({ssLeft}, x0 - 3 * i, y0);
    panel->MouseUp(mbLeft, {}, x0 - 30, y0);
    const std::vector<armscene::Obstacle> dragged = Form1->scene.obstacles;
    const std::vector<std::uint32_t> draggedImage = shown();
    ASSERT_NE(dragged, start);
    const int ex = PanelX(-2.0), ey = PanelY(-1.0);
    panel->MouseDown(mbRight, {ssRight}, ex, ey);
    panel->MouseUp(mbRight, {}, ex, ey);
    ASSERT_EQ(Form1->scene.obstacles.size(), 2u);
    const std::vector<armscene::Obstacle> added = Form1->scene.obstacles;

    undo();
    EXPECT_EQ(Form1->scene.obstacles, dragged) << "the disc added is gone";
    EXPECT_EQ(shown(), draggedImage);
    undo();
    EXPECT_EQ(Form1->scene.obstacles, start) << "the whole drag is undone at once";
    EXPECT_EQ(shown(), startImage);
    undo();
    EXPECT_EQ(Form1->scene.obstacles, start);
    redo();
    EXPECT_EQ(Form1->scene.obstacles, dragged);
    EXPECT_EQ(shown(), draggedImage);
    redo();
    EXPECT_EQ(Form1->scene.obstacles, added);
    redo();
    EXPECT_EQ(Form1->scene.obstacles, added) << "nothing more to redo";

    // A new edit after an undo: the undone one cannot come back.
    undo();
    panel->MouseDown(mbRight, {ssRight}, ex, ey);  // empty ground again: a disc there
    panel->MouseUp(mbRight, {}, ex, ey);
    const std::vector<armscene::Obstacle> edited = Form1->scene.obstacles;
    redo();
    EXPECT_EQ(Form1->scene.obstacles, edited);
    // Z alone, and Shift+Z, are not these keys.
    Press('Z');
    Press('Z', {ssShift});
    EXPECT_EQ(Form1->scene.obstacles, edited);
}

// F5 reads the scene file again: its obstacles and name (the ceiling stays
// where the keys put it), paved at once; a file that has become wrong is
// shown in a message box and the scene stays as it was; without a scene
// file, a note says there is none.
TEST_F(WindowEdits, F5ReadsTheSceneFileAgain)
{
    char folder[] = "/tmp/quellor-reload-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/scene.toml";
    const auto write = [&file](const std::string& text) {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    write("name = \"first\"\n");
    Settings.scene = armscene::ReadSceneFile(file);
    Settings.sceneGiven = true;
    Settings.sceneChoice.file = file;
    Application->CreateForm(Form1);
    std::vector<std::string> shown;
    const MessageBoxHook before =
        SetMessageBoxHook([&shown](const AnsiString& text, const AnsiString&) { shown.push_back(text.c_str()); });
    Press(win::VK_UP);
    const double ceiling = Form1->ceiling;
    Form1->FinishPaving();
    const std::vector<std::uint32_t> empty = Form1->Image1->Picture()->Surface().pixels;
    EXPECT_EQ(std::string(Form1->Caption().c_str()), "Quellor - first");

    write("name = \"second\"\n[[obstacle]]\ntype = \"disc\"\ncentre = [1.0, 1.0]\nradius = 0.4\n");
    Press(win::VK_F5);
    Form1->FinishPaving();
    EXPECT_EQ(Form1->scene.obstacles.size(), 1u);
    EXPECT_EQ(Form1->ceiling, ceiling);
    EXPECT_EQ(std::string(Form1->Caption().c_str()), "Quellor - second");
    EXPECT_NE(Form1->Image1->Picture()->Surface().pixels, empty) << "the disc's image is paved";
    EXPECT_TRUE(shown.empty());

    write("[[obstacle]]\ntype = \"star\"\n");
    Press(win::VK_F5);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Reading the scene again failed: " + file + ":2:8:", 0), 0u) << shown[0];
    EXPECT_EQ(Form1->scene.obstacles.size(), 1u) << "the scene stays";
    SetMessageBoxHook(before);
    std::remove(file.c_str());
    rmdir(folder);

    delete Form1;
    Form1 = nullptr;
    Settings = PavingSettings();
    Application->CreateForm(Form1);
    Press(win::VK_F5);
    EXPECT_EQ(std::string(Form1->StatusLine->Caption().c_str()).rfind("No scene file to read again", 0), 0u);
}

// Each edit of the obstacles through the working space's mouse events paves
// the configuration space again for the scene as edited: a disc added, then
// dragged, then a second one added, then the first removed; the image after
// each is the paving of that scene made apart from the window, and the last
// edit's scene is the one Ctrl+S would write.
TEST_F(WindowEdits, TheConfigurationSpaceFollowsEachEditOfTheObstacles)
{
    Open("name = \"edits\"\n");
    const auto paved = [](const armscene::ArmScene& scene) {
        const armscene::ArmScene* before = SceneSource();
        SetSceneSource(&scene);
        TImage image(nullptr);
        image.SetBounds(0, 0, Form1->Image1->ClientWidth(), Form1->Image1->ClientHeight());
        box whole(2, true);
        PaveConfigurationSpace(&image, whole, kSiviaQueue, kPavingPrecision, nullptr);
        SetSceneSource(before);
        return image.Picture()->Surface().pixels;
    };
    const auto shown = [] {
        Form1->FinishPaving();
        return Form1->Image1->Picture()->Surface().pixels;
    };
    const auto disc = [](double x, double y) {
        armscene::Obstacle o;
        o.kind = armscene::Obstacle::Kind::Disc;
        o.centre = {x, y};
        o.radius = kAddedDiscRadius;
        return o;
    };
    // Pixel centres as the plane points the editor takes.
    const auto at = [](int px, int py) { return Form1->ScenePointAt(px, py); };
    TOpenGLPanel* panel = Form1->OpenGLPanel1;
    armscene::ArmScene expected = Form1->scene;
    const std::vector<std::uint32_t> empty = shown();
    EXPECT_EQ(empty, paved(expected));

    const int ax = PanelX(1.0), ay = PanelY(1.0);
    panel->MouseDown(mbRight, {ssRight}, ax, ay);
    panel->MouseUp(mbRight, {}, ax, ay);
    expected.obstacles.push_back(disc(at(ax, ay).x, at(ax, ay).y));
    ASSERT_EQ(Form1->scene, expected);
    const std::vector<std::uint32_t> added = shown();
    EXPECT_EQ(added, paved(expected));
    EXPECT_NE(added, empty);

    const int bx = PanelX(-1.5), by = PanelY(0.5);
    panel->MouseDown(mbLeft, {ssLeft}, ax, ay);
    panel->MouseMove({ssLeft}, bx, by);
    panel->MouseUp(mbLeft, {}, bx, by);
    ASSERT_EQ(Form1->scene.obstacles.size(), 1u);
    expected = Form1->scene;  // moved by the pointer's travel (its rounding is another test's)
    EXPECT_EQ(shown(), paved(expected));
    EXPECT_NE(shown(), added);

    const int cx = PanelX(2.5), cy = PanelY(-1.0);
    panel->MouseDown(mbRight, {ssRight}, cx, cy);
    panel->MouseUp(mbRight, {}, cx, cy);
    expected.obstacles.push_back(disc(at(cx, cy).x, at(cx, cy).y));
    ASSERT_EQ(Form1->scene, expected);
    EXPECT_EQ(shown(), paved(expected));

    panel->MouseDown(mbRight, {ssRight}, bx, by);
    panel->MouseUp(mbRight, {}, bx, by);
    expected.obstacles.erase(expected.obstacles.begin());
    ASSERT_EQ(Form1->scene, expected);
    EXPECT_EQ(shown(), paved(expected));
    EXPECT_EQ(armscene::ParseScene(armscene::SceneText(Form1->scene), "written"), expected);
}

// Before its first paint a play shows the white image alone, with no frame
// around a box being classified, and its status line counts nothing yet:
// breadth first, the whole view waits in the queue; depth first, the box
// to classify has no cut.
TEST_F(WindowEdits, APlayStartsWhiteWithTheWholeViewWaiting)
{
    for (const int mode : {kSiviaQueue, kSiviaRecursive}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        Settings.mode = mode;
        Application->CreateForm(Form1);
        box whole(2, true);
        whole[1] = interval(-kPi, kPi);
        whole[2] = interval(-kPi, kPi);
        PaintRecorder recorder;
        SiviaPave(whole, mode, kPavingPrecision, nullptr, &recorder);
        const std::string total = std::to_string(recorder.paints.size());
        const std::string mode_name = mode == kSiviaQueue ? "breadth first" : "depth first";
        const std::string tail = mode == kSiviaQueue ? "queue 1" : "depth 0";

        Form1->StartPlay();
        Form1->FinishRecording();
        ASSERT_NE(Form1->Play(), nullptr);
        EXPECT_EQ(Form1->Play()->Shown(), 0u);
        const std::vector<std::uint32_t> image = Form1->Image1->Picture()->Surface().pixels;
        EXPECT_EQ(std::count(image.begin(), image.end(), static_cast<std::uint32_t>(clWhite)),
                  static_cast<std::ptrdiff_t>(image.size()))
            << std::count(image.begin(), image.end(), static_cast<std::uint32_t>(kClassifiedOutline))
            << " pixels of the frame's colour";
        double lo1, hi1, lo2, hi2;
        EXPECT_FALSE(Form1->Play()->Current(lo1, hi1, lo2, hi2));
        EXPECT_EQ(std::string(Form1->StatusLine->Caption().c_str()), "Playing " + mode_name +
                                                                         " at 300 paints/s: paint 0 of " + total +
                                                                         "; 0 true, 0 false, 0 undecided; " + tail);
        Press(win::VK_SPACE);
        EXPECT_EQ(std::string(Form1->StatusLine->Caption().c_str()), "Paused " + mode_name +
                                                                         " at 300 paints/s: paint 0 of " + total +
                                                                         "; 0 true, 0 false, 0 undecided; " + tail);
        delete Form1;
        Form1 = nullptr;
    }
}

// M asks for a play in the other mode; when that play is refused (too long
// to record), the window keeps the mode of the image it shows, in either
// mode, after a paving stopped at its budget or with one running on its own
// thread.
TEST_F(WindowEdits, MKeepsTheModeWhenItsPlayIsRefused)
{
    struct Case {
        const char* what;
        int mode;
        double precision;
        long long maxBoxes;
    };
    const Case cases[] = {
        {"breadth first, stopped at a budget of 1000 boxes", kSiviaQueue, 1e-9, 1000},
        {"depth first, stopped at a budget of 1000 boxes", kSiviaRecursive, 1e-9, 1000},
        {"breadth first, a long paving on its own thread", kSiviaQueue, 1e-5, kDefaultMaxBoxes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings.mode = c.mode;
        Settings.precision = c.precision;
        Settings.maxBoxes = c.maxBoxes;
        Application->CreateForm(Form1);
        ASSERT_EQ(Form1->Mode(), c.mode);
        Press('M');
        EXPECT_EQ(Form1->Play(), nullptr);
        EXPECT_EQ(std::string(Form1->StatusLine->Caption().c_str()).rfind("Too long to play", 0), 0u)
            << Form1->StatusLine->Caption().c_str();
        EXPECT_EQ(Form1->Mode(), c.mode);
        // And again: M refused twice is still the same mode.
        Press('M');
        EXPECT_EQ(Form1->Mode(), c.mode);
        delete Form1;
        Form1 = nullptr;
    }
}

}  // namespace
