// The main window's state and handlers, created from its stored definition
// without a display.
#include "Unit1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <vector>

namespace {

class MainWindow : public ::testing::Test {
protected:
    // A paving longer than a frame (all of them under a sanitizer) goes on
    // on a thread: the tests wait for it.
    void SetUp() override
    {
        Application->CreateForm(Form1);
        Form1->FinishPaving();
    }
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
    }
};

const AnsiString kDegree = "\xB0";

// Clicks a button and waits for the paving it starts.
void Click(TControl* button)
{
    button->Click();
    Form1->FinishPaving();
}

// [-pi, 3 pi] x [-pi, pi]: the plane and two half-turns of the first angle
// past it.
box MakeWideDomain()
{
    box d(2, true);
    d[1] = interval(-3.141592653589793, 3 * 3.141592653589793);
    d[2] = interval(-3.141592653589793, 3.141592653589793);
    return d;
}

TEST_F(MainWindow, ControlsFollowTheLayout)
{
    struct Row {
        TControl* control;
        const char* name;
        const char* cls;
        int left, top, width, height;
        bool visible;
    };
    const Row rows[] = {
        {Form1->Image1, "Image1", "TImage", 8, 72, 360, 360, true},
        {Form1->Label4, "Label4", "TLabel", 376, 24, 281, 24, true},
        {Form1->SpeedButton1, "SpeedButton1", "TSpeedButton", 760, 296, 25, 33, true},
        {Form1->SpeedButton2, "SpeedButton2", "TSpeedButton", 760, 224, 25, 33, true},
        {Form1->Label5, "Label5", "TLabel", 64, 464, 286, 37, true},
        {Form1->Label7, "Label7", "TLabel", 456, 464, 213, 37, true},
        {Form1->Button1, "Button1", "TButton", 584, 616, 155, 25, false},
        // The status line, below every other control, starts empty.
        {Form1->StatusLine, "StatusLine", "TLabel", 8, 545, 0, 13, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.control, nullptr);
        EXPECT_EQ(r.control->Name(), r.name);
        EXPECT_STREQ(r.control->ClassName(), r.cls);
        EXPECT_EQ(r.control->Parent(), Form1);
        EXPECT_EQ(r.control->Owner(), Form1);
        EXPECT_EQ(r.control->Left(), r.left);
        EXPECT_EQ(r.control->Top(), r.top);
        EXPECT_EQ(r.control->Width(), r.width);
        EXPECT_EQ(r.control->Height(), r.height);
        EXPECT_EQ(r.control->Visible(), r.visible);
    }
    EXPECT_EQ(Form1->Caption(), "Quellor");
    EXPECT_EQ(Form1->Left(), 1);
    EXPECT_EQ(Form1->Width(), 800);
    EXPECT_EQ(Form1->Height(), 588);
    EXPECT_EQ(Form1->StatusLine->Caption(), "");
    EXPECT_EQ(Form1->StatusLine->Font()->Height, -11);
    EXPECT_EQ(Form1->Color(), clBtnFace);
    EXPECT_EQ(Form1->Button1->Caption(), "Update - Mise \xE0 jour");
    EXPECT_EQ(Form1->Button1->TabOrder(), 1);
    // The button takes the window's font, the labels have their own.
    EXPECT_EQ(Form1->Button1->Font()->Height, -11);
    EXPECT_EQ(Form1->Button1->Font()->Name, "MS Sans Serif");
    EXPECT_EQ(Form1->Label2->Font()->Height, -19);
    EXPECT_EQ(Form1->Label5->Font()->Height, -32);
    EXPECT_FALSE(Form1->Label5->ParentFont());
    EXPECT_FALSE(Form1->SpeedButton1->Glyph()->Empty());
    EXPECT_EQ(Form1->SpeedButton1->Glyph()->Width(), 18);
    EXPECT_EQ(Form1->SpeedButton1->Glyph()->Height(), 21);
    EXPECT_EQ(Form1->Image1->OnMouseMove.MethodName(), "Image1MouseMove");
    EXPECT_EQ(Form1->SpeedButton1->OnClick.MethodName(), "SpeedButton1Click");
    EXPECT_EQ(Form1->SpeedButton2->OnClick.MethodName(), "SpeedButton2Click");
    EXPECT_EQ(Form1->Button1->OnClick.MethodName(), "Button1Click");
    EXPECT_EQ(Form1->OnCreate.MethodName(), "FormCreate");
}

TEST_F(MainWindow, StartsWithTheFirstPaving)
{
    EXPECT_EQ(Form1->alpha, 0.0);
    EXPECT_EQ(Form1->beta, 0.0);
    EXPECT_EQ(Form1->ceiling, 2.3);
    EXPECT_TRUE(Form1->feasible == tribool());
    EXPECT_EQ(Form1->Label1->Caption(), "2.3");
    EXPECT_EQ(Form1->Label2->Caption(), "Alpha = 0");
    EXPECT_EQ(Form1->Label3->Caption(), "Beta = 0");
    ASSERT_TRUE(Form1->Image1->HasPicture());
    TBitmap* picture = Form1->Image1->Picture();
    EXPECT_EQ(picture->Width(), 360);
    EXPECT_EQ(picture->Height(), 360);
    // The side quellor-pave writes its images at.
    EXPECT_EQ(picture->Width(), kImageSide);
    TCanvas* c = Form1->Image1->Canvas();
    // Near the origin, arm folded low: feasible (red); first angle below 0: blue.
    EXPECT_EQ(c->Pixels(200, 200), clRed);
    EXPECT_EQ(c->Pixels(90, 180), clBlue);
    // The update paves the whole plane of angles.
    EXPECT_EQ(inf(domain[1]), -kPi);
    EXPECT_EQ(sup(domain[1]), kPi);
    EXPECT_EQ(inf(domain[2]), -kPi);
    EXPECT_EQ(sup(domain[2]), kPi);
}

TEST_F(MainWindow, MouseMovesSetAnglesLabelsAndVerdict)
{
    struct Case {
        int x, y;
        double alpha, beta;
        const char* label2;
        const char* label3;
        bool feasible;
    };
    const Case cases[] = {
        {0, 0, -180, 180, "alpha = -180", "beta = 180", false},
        {180, 180, 0, 0, "alpha = 0", "beta = 0", true},
        {270, 180, 90, 0, "alpha = 90", "beta = 0", false},
        {270, 270, 90, -90, "alpha = 90", "beta = -90", true},
        {360, 180, 180, 0, "alpha = 180", "beta = 0", true},
        // Beyond the image while a button is held: the same test applies.
        {361, 180, 181, 0, "alpha = 181", "beta = 0", false},
        {-5, 600, -185, -420, "alpha = -185", "beta = -420", false},
        {1400, 180, 1220, 0, "alpha = 1.22E+003", "beta = 0", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        Form1->Image1->MouseMove({}, k.x, k.y);
        EXPECT_EQ(Form1->alpha, k.alpha);
        EXPECT_EQ(Form1->beta, k.beta);
        EXPECT_EQ(Form1->Label2->Caption(), k.label2 + kDegree);
        EXPECT_EQ(Form1->Label3->Caption(), k.label3 + kDegree);
        EXPECT_TRUE(Form1->feasible == tribool(k.feasible));
    }
}

TEST_F(MainWindow, CeilingButtonsStepAndRepave)
{
    Form1->Image1->MouseMove({}, 270, 270);
    ASSERT_TRUE(Form1->feasible == tribool(true));
    for (int i = 0; i < 6; ++i)
        Click(Form1->SpeedButton2);
    EXPECT_EQ(Form1->ceiling, 3.500000000000001);
    EXPECT_EQ(Form1->Label1->Caption(), "3.5");
    // Every first angle from 0 to pi is feasible now: one red box.
    EXPECT_EQ(Form1->Image1->Canvas()->Pixels(300, 20), clRed);
    // The verdict of the last mouse move stands until the pointer moves.
    EXPECT_TRUE(Form1->feasible == tribool(true));

    for (int i = 0; i < 6; ++i)
        Click(Form1->SpeedButton1);
    for (int i = 0; i < 11; ++i)
        Click(Form1->SpeedButton1);
    EXPECT_EQ(Form1->ceiling, 0.09999999999999992);
    EXPECT_EQ(Form1->Label1->Caption(), "0.1");
    Click(Form1->SpeedButton1);
    EXPECT_EQ(Form1->ceiling, -0.10000000000000009);
    EXPECT_EQ(Form1->Label1->Caption(), "-0.1");
    for (int x = 0; x < 360; x += 7)
        for (int y = 0; y < 360; y += 7) {
            Form1->Image1->MouseMove({}, x, y);
            ASSERT_TRUE(Form1->feasible == tribool(false)) << x << "," << y;
        }
}

// Any finite ceiling is shown whole beside the view and paved soundly: a
// value too wide for the room is written compactly, in a smaller font if it
// must, and a ceiling far above the arm leaves every first angle from 0 to pi
// feasible (heights are compared with the ceiling, however high).
TEST_F(MainWindow, AnyCeilingIsShownWholeAndPavedSoundly)
{
    const int fontHeight = Form1->Label1->Font()->Height;
    const int viewRight = Form1->OpenGLPanel1->Left() + Form1->OpenGLPanel1->Width();
    const struct {
        double ceiling;
        const char* caption;
        bool smaller;  // in a smaller font than the layout's
    } cases[] = {
        {1e6, "1E6", false}, {12345.0, "1.23E4", true}, {-1e300, "-1E300", true},         {1e-7, "1E-7", false},
        {2.3, "2.3", false}, {999.0, "999", false},     {-1.25e-300, "-1.25E-300", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ceiling);
        Form1->ceiling = c.ceiling;
        Click(Form1->Button1);
        EXPECT_EQ(Form1->Label1->Caption(), c.caption);
        EXPECT_GE(Form1->Label1->Left(), viewRight);
        EXPECT_LE(Form1->Label1->Left() + Form1->Label1->Width(), Form1->ClientWidth());
        EXPECT_EQ(Form1->Label1->Font()->Height != fontHeight, c.smaller);
        if (c.ceiling > 3.5) {
            EXPECT_EQ(Form1->Image1->Canvas()->Pixels(300, 20), clRed);
            EXPECT_EQ(Form1->Image1->Canvas()->Pixels(270, 300), clRed);
        }
    }
}

// The window's test under the pointer and the paver's decide the first
// angle by one rule, the scene's limit, also past the image's right edge
// (pi), where a drag or a zoomed view takes it: built in, 0 to 180 degrees.
TEST_F(MainWindow, ThePointerAndThePaverShareTheFirstAngleLimit)
{
    const auto paved = [](double alphaDegrees) {
        const double a = alphaDegrees * 3.141592653589793 / 180.0;
        const Paving paving =
            PaveToPaving(MakeWideDomain(), SourcesTest(), PavingOrder::BreadthFirst, 0.05, PavingControl{});
        const PaintedBox* found = paving.Locate(a, 0.0);
        EXPECT_NE(found, nullptr);
        return found ? found->row : srHalf;
    };
    const struct {
        double hi;  // the first limit's upper end, degrees
        int x;      // the pointer's column: alpha = x - 180
        bool feasible;
    } cases[] = {
        {180.0, 200, true}, {180.0, 361, false}, {180.0, 370, false},
        {270.0, 380, true}, {270.0, 460, false}, {armscene::kInfinity, 500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.hi << ", alpha " << c.x - 180);
        Form1->scene.first = {0.0, c.hi};
        Form1->Image1->MouseMove({}, c.x, 180);
        EXPECT_TRUE(Form1->feasible == tribool(c.feasible));
        // One degree from the limit lies in the paving's undecided strip.
        if (std::fabs(c.x - 180 - c.hi) > 3.0) {
            EXPECT_EQ(paved(c.x - 180), c.feasible ? srFeasible : srInfeasible);
        }
    }
}

// The update's image, computed here independently of the window's update and
// of the paver's own queue: a plain breadth-first paving from a std::list of
// boxes, classified by RobotTest and painted through a frame of its own in
// the colours of the paving (literal values), after clearing to white.
std::vector<TColor> ReferenceUpdateImage()
{
    constexpr int kSide = 360;
    constexpr double kPiHere = 3.141592653589793;
    TImage image(nullptr);
    image.SetBounds(0, 0, kSide, kSide);
    box whole(2, true);
    whole[1] = interval(-kPiHere, kPiHere);
    whole[2] = interval(-kPiHere, kPiHere);
    repere frame(&image, -kPiHere, kPiHere, -kPiHere, kPiHere);
    frame.DrawBox(whole, 0xFFFFFF, 0xFFFFFF, bsSolid);
    std::list<box> queue{whole};
    while (!queue.empty()) {
        box b = queue.front();
        queue.pop_front();
        const tribool verdict = RobotTest(b);
        if (verdict == tribool(true)) {
            frame.DrawBox(b, 0x0000FF, 0x800080, bsSolid);
        } else if (verdict == tribool(false)) {
            frame.DrawBox(b, 0xFF0000, 0x008080, bsSolid);
        } else if (max_width(b) < 0.05) {
            frame.DrawBox(b, 0x00FFFF, 0x800080, bsSolid);
        } else {
            box first(2, true), second(2, true);
            bisect(b, first, second);
            queue.push_back(first);
            frame.DrawBox(first, 0xFFFFFF, 0x008080, bsSolid);
            queue.push_back(second);
            frame.DrawBox(second, 0xFFFFFF, 0x008080, bsSolid);
        }
    }
    std::vector<TColor> pixels;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels.push_back(image.Canvas()->Pixels(x, y));
    return pixels;
}

std::vector<TColor> ImagePixels(TImage* image)
{
    std::vector<TColor> pixels;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x)
            pixels.push_back(image->Canvas()->Pixels(x, y));
    return pixels;
}

// The update paves breadth first: its image is the plain breadth-first
// paving's, pixel for pixel (a depth-first paving gives other pixels on the
// lines that neighbouring boxes share).
TEST_F(MainWindow, UpdatePaintsTheBreadthFirstPaving)
{
    struct Step {
        const char* what;
        void (*act)();
    };
    const Step steps[] = {
        {"at creation", [] {}},
        {"after lowering", [] { Click(Form1->SpeedButton1); }},
        {"after raising twice",
         [] {
             Click(Form1->SpeedButton2);
             Click(Form1->SpeedButton2);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const std::vector<TColor> got = ImagePixels(Form1->Image1);
        const std::vector<TColor> expected = ReferenceUpdateImage();
        ASSERT_EQ(got.size(), expected.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            differing += got[i] != expected[i];
        EXPECT_EQ(differing, 0u) << "at ceiling " << Form1->ceiling;
    }
}

TEST(MainWindowCreation, FormIsReachableWhileItIsCreated)
{
    // The first paving reads the window's ceiling, which the window hands
    // down to the robot test while it is created.
    TForm1* seen = nullptr;
    Application->CreateForm(Form1);
    seen = Form1;
    EXPECT_EQ(Form1->ceiling, 2.3);
    EXPECT_EQ(CeilingSource(), &Form1->ceiling);
    EXPECT_EQ(Application->MainForm(), Form1);
    const double* handed = &Form1->ceiling;
    delete seen;
    Form1 = nullptr;
    // Destroyed, the window takes its ceiling back: nothing reads freed memory.
    EXPECT_NE(CeilingSource(), handed);
}

}  // namespace
