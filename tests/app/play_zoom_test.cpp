// Playing the paving, zooming and moving the view, and the box under the
// pointer, in the main window created from its stored definition without a
// display. Expected images come from the paver's own paints, painted here
// through the plot frame.
#include "Unit1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kSide = 360;

struct Paint {
    double lo1, hi1, lo2, hi2;
    SiviaRow row;
    bool operator<(const Paint& o) const { return std::tie(lo1, hi1, lo2, hi2) < std::tie(o.lo1, o.hi1, o.lo2, o.hi2); }
};

// The paints of a paving, as the paver paints them.
class Record : public SiviaObserver {
public:
    void Paint(const box& b, SiviaRow row) override { paints.push_back({b[1].lo, b[1].hi, b[2].lo, b[2].hi, row}); }
    std::vector<::Paint> paints;
};

std::vector<Paint> Recorded(int mode, double lo1, double hi1, double lo2, double hi2, double precision)
{
    box d(2, true);
    d[1] = interval(lo1, hi1);
    d[2] = interval(lo2, hi2);
    Record r;
    SiviaPave(d, mode, precision, nullptr, &r);
    return r.paints;
}

box BoxOf(const Paint& p)
{
    box b(2, true);
    b[1] = interval(p.lo1, p.hi1);
    b[2] = interval(p.lo2, p.hi2);
    return b;
}

// The first k paints on the whole plane, white at first, through the plot
// frame over [-pi, pi]^2.
std::vector<std::uint32_t> FirstPaints(const std::vector<Paint>& paints, std::size_t k)
{
    TImage image(nullptr);
    image.SetBounds(0, 0, kSide, kSide);
    repere frame(&image, -kPi, kPi, -kPi, kPi);
    box plane(2, true);
    plane[1] = interval(-kPi, kPi);
    plane[2] = interval(-kPi, kPi);
    frame.DrawBox(plane, clWhite, clWhite, bsSolid);
    for (std::size_t i = 0; i < k; ++i) {
        const SiviaColours c = SiviaRowColours(paints[i].row);
        frame.DrawBox(BoxOf(paints[i]), c.brush, c.pen, bsSolid);
    }
    return image.Picture()->Surface().pixels;
}

std::vector<std::uint32_t> Shown() { return Form1->Image1->Picture()->Surface().pixels; }

// The window's mouse events, each followed by what the window does on its
// own afterwards: a paving longer than a frame (all of them under a
// sanitizer) goes on on a thread, which this waits for.
void Wheel(int delta, int x, int y)
{
    Form1->Image1->MouseWheel({}, delta, x, y);
    Form1->FinishPaving();
}
void Move(int x, int y)
{
    Form1->Image1->MouseMove({}, x, y);
    Form1->FinishPaving();
}

class PlayAndZoom : public ::testing::Test {
protected:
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

// The box being classified at the k-th paint (k >= 1): the box painted, or
// the box whose two halves are being painted.
Paint Classified(const std::vector<Paint>& paints, std::size_t k)
{
    std::size_t halvesBefore = 0;  // consecutive halves ending at paint k - 1
    for (std::size_t i = k; i > 0 && paints[i - 1].row == srHalf; --i)
        ++halvesBefore;
    const std::size_t last = k - 1;
    if (paints[last].row != srHalf)
        return paints[last];
    // Halves come in pairs: an odd run ends on a first half.
    const std::size_t first = halvesBefore % 2 == 1 ? last : last - 1;
    const Paint& a = paints[first];
    const Paint& b = paints[first + 1];
    return {std::min(a.lo1, b.lo1), std::max(a.hi1, b.hi1), std::min(a.lo2, b.lo2), std::max(a.hi2, b.hi2), srHalf};
}

// Paused after k paints, the image is that of the paver's first k paints,
// but for a frame in a colour of its own around the box being classified;
// the status line counts the paints and the boxes found so far, and gives
// the queue's length (the boxes painted white and not classified yet) or
// the depth of the box being classified (its cuts, from its size).
TEST_F(PlayAndZoom, PausedAfterKPaintsShowsTheFirstKPaints)
{
    for (int mode : {kSiviaQueue, kSiviaRecursive}) {
        if (Form1->Mode() != mode) {
            Form1->SwitchMode();
            Form1->FinishRecording();
        }
        const std::vector<Paint> paints = Recorded(mode, -kPi, kPi, -kPi, kPi, kPavingPrecision);
        Form1->StartPlay();
        Form1->FinishRecording();
        ASSERT_NE(Form1->Play(), nullptr);
        EXPECT_EQ(Form1->Play()->Total(), paints.size());
        Form1->PlayOrPause();
        ASSERT_TRUE(Form1->PlayPaused());
        std::size_t shown = Form1->Play()->Shown();
        for (std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{5},
                              std::size_t{58}, std::size_t{611}, std::size_t{1500}, paints.size() - 1}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", paint " << k);
            ASSERT_LE(shown, k);
            for (; shown < k; ++shown)
                Form1->StepPlay();
            ASSERT_EQ(Form1->Play()->Shown(), k);
            const std::vector<std::uint32_t> expected = FirstPaints(paints, k);
            const std::vector<std::uint32_t> image = Shown();
            // Every pixel is the expected one, but for a frame one pixel
            // outside the box being classified: the pixels from the
            // corners of its rectangle less one to the far corners.
            const Paint current = Classified(paints, k);
            repere frame(nullptr, -kPi, kPi, -kPi, kPi);
            const RepereCorners c = RepereMap(frame, BoxOf(current), kSide, kSide);
            // The box's own rectangle: columns l to r - 1, rows t to b - 1.
            const int l = std::min(c.X1, c.X2), r = std::max(c.X1, c.X2);
            const int t = std::min(c.Y1, c.Y2), b = std::max(c.Y1, c.Y2);
            int framePixels = 0;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * kSide + x);
                    const bool onFrame = ((x == l - 1 || x == r) && y >= t - 1 && y <= b) ||
                                         ((y == t - 1 || y == b) && x >= l - 1 && x <= r);
                    if (onFrame) {
                        ASSERT_EQ(image[i], static_cast<std::uint32_t>(kClassifiedOutline)) << x << "," << y;
                        ++framePixels;
                    } else {
                        ASSERT_EQ(image[i], expected[i]) << x << "," << y;
                    }
                }
            }
            if (k > 5) {
                EXPECT_GT(framePixels, 0);
            }

            long long found[3] = {0, 0, 0};
            std::set<Paint> waiting;
            for (std::size_t i = 0; i < k; ++i) {
                if (paints[i].row != srHalf)
                    ++found[paints[i].row];
            }
            // Breadth first: halves painted but neither painted in a final
            // row nor cut yet (the paved box waits before the first paint).
            waiting.insert(Paint{-kPi, kPi, -kPi, kPi, srHalf});
            for (std::size_t i = 0; i < k; ++i) {
                const Paint classified = Classified(paints, i + 1);
                waiting.erase(classified);
                if (paints[i].row == srHalf)
                    waiting.insert(paints[i]);
            }
            std::string tail;
            if (mode == kSiviaQueue) {
                tail = "queue " + std::to_string(waiting.size());
            } else {
                const int cuts = static_cast<int>(std::lround(std::log2(2 * kPi / (current.hi1 - current.lo1)) +
                                                              std::log2(2 * kPi / (current.hi2 - current.lo2))));
                tail = "depth " + std::to_string(cuts);
            }
            const std::string status = Form1->StatusLine->Caption().c_str();
            EXPECT_NE(status.find("Paused " + std::string(mode == kSiviaQueue ? "breadth" : "depth") + " first"),
                      std::string::npos)
                << status;
            EXPECT_NE(status.find("paint " + std::to_string(k) + " of " + std::to_string(paints.size())),
                      std::string::npos)
                << status;
            EXPECT_NE(status.find(std::to_string(found[srFeasible]) + " true, " + std::to_string(found[srInfeasible]) +
                                  " false, " + std::to_string(found[srUndecided]) + " undecided"),
                      std::string::npos)
                << status;
            EXPECT_NE(status.find(tail), std::string::npos) << status << " wants " << tail;
        }
        // The finished play leaves the instant paving's image.
        Form1->FinishPlay();
        EXPECT_EQ(Form1->Play(), nullptr);
        const std::vector<std::uint32_t> played = Shown();
        EXPECT_EQ(played, FirstPaints(paints, paints.size()));
        Form1->Button1Click(Form1);
        Form1->FinishPaving();
        EXPECT_EQ(Shown(), played);
    }
}

// M switches the mode and plays again; Space pauses and resumes; + and -
// double and halve the speed (Ctrl: ten times) within 1 to 100,000 paints
// a second; an arrow stops the play and paves the new ceiling.
TEST_F(PlayAndZoom, KeysDriveThePlay)
{
    const auto key = [](std::uint16_t k, TShiftState shift = {}) {
        Form1->FormKeyDown(Form1, k, shift);
        Form1->FinishPaving();
    };
    EXPECT_EQ(Form1->Mode(), kSiviaQueue);
    key(win::VK_SPACE);
    ASSERT_NE(Form1->Play(), nullptr);
    EXPECT_FALSE(Form1->PlayPaused());
    key(win::VK_SPACE);
    EXPECT_TRUE(Form1->PlayPaused());
    key(win::VK_RIGHT);
    key(win::VK_RIGHT);
    EXPECT_EQ(Form1->Play()->Shown(), 2u);
    key('M');
    EXPECT_EQ(Form1->Mode(), kSiviaRecursive);
    ASSERT_NE(Form1->Play(), nullptr);
    EXPECT_EQ(Form1->Play()->Mode(), kSiviaRecursive);
    EXPECT_EQ(Form1->Play()->Shown(), 0u);
    EXPECT_EQ(Form1->Play()->Total(), Recorded(kSiviaRecursive, -kPi, kPi, -kPi, kPi, kPavingPrecision).size());
    key(win::VK_SPACE);  // pauses the new play
    key(win::VK_RIGHT);
    EXPECT_EQ(Form1->Play()->Shown(), 1u);

    const long start = Form1->PlaySpeed();
    key(win::VK_OEM_PLUS);
    EXPECT_EQ(Form1->PlaySpeed(), start * 2);
    key(win::VK_SUBTRACT);
    key(win::VK_OEM_MINUS);
    EXPECT_EQ(Form1->PlaySpeed(), start / 2);
    for (int i = 0; i < 12; ++i)
        key(win::VK_ADD, {ssCtrl});
    EXPECT_EQ(Form1->PlaySpeed(), 100'000);
    for (int i = 0; i < 30; ++i)
        key(win::VK_OEM_MINUS);
    EXPECT_EQ(Form1->PlaySpeed(), 1);
    // The status line says the speed.
    EXPECT_NE(std::string(Form1->StatusLine->Caption().c_str()).find("at 1 paints/s"), std::string::npos);

    key(win::VK_UP);
    EXPECT_EQ(Form1->Play(), nullptr);
    EXPECT_DOUBLE_EQ(Form1->ceiling, 2.5);
    // The arrow's paving, in the mode M chose.
    const std::vector<std::uint32_t> afterArrow = Shown();
    TImage instant(nullptr);
    instant.SetBounds(0, 0, kSide, kSide);
    box d(2, true);
    PaveConfigurationSpace(&instant, d, kSiviaRecursive, kPavingPrecision, nullptr);
    EXPECT_EQ(afterArrow, instant.Picture()->Surface().pixels);

    // End finishes a play at once.
    key(win::VK_SPACE);
    key(win::VK_END);
    EXPECT_EQ(Form1->Play(), nullptr);
    EXPECT_EQ(Shown(), afterArrow);
}

struct Bounds {
    double lo1, hi1, lo2, hi2;
};
Bounds ViewBounds()
{
    const PlaneView& v = Form1->View();
    return {v.Lo1(), v.Hi1(), v.Lo2(), v.Hi2()};
}

std::vector<std::uint32_t> PavedDomain(const Bounds& v, int mode)
{
    TImage image(nullptr);
    image.SetBounds(0, 0, kSide, kSide);
    box d(2, true);
    d[1] = interval(v.lo1, v.hi1);
    d[2] = interval(v.lo2, v.hi2);
    PaveDomain(&image, d, mode, kPavingPrecision * ((v.hi1 - v.lo1) / (2 * kPi)), nullptr);
    return image.Picture()->Surface().pixels;
}

// The configuration at the top-left corner of pixel (x, y) of a view.
double CornerAlpha(const Bounds& v, int x) { return v.lo1 + (v.hi1 - v.lo1) * x / kSide; }
double CornerBeta(const Bounds& v, int y) { return v.hi2 - (v.hi2 - v.lo2) * y / kSide; }

// A wheel notch away from the user halves the view's width and keeps the
// configuration at the pointer's pixel corner under the pointer; the image
// is the paving of the new view at the precision scaled with it. Towards the
// user it doubles the width; Home gives back the first image.
TEST_F(PlayAndZoom, WheelZoomsAroundThePointerAndHomeReturns)
{
    const std::vector<std::uint32_t> home = Shown();
    const int notches[][2] = {{220, 250}, {220, 250}, {10, 340}, {359, 0}, {187, 93}};
    for (const auto& n : notches) {
        const Bounds before = ViewBounds();
        Wheel(120, n[0], n[1]);
        const Bounds after = ViewBounds();
        SCOPED_TRACE(testing::Message() << "at " << n[0] << "," << n[1]);
        const double pixel = (after.hi1 - after.lo1) / kSide;
        EXPECT_NEAR(after.hi1 - after.lo1, (before.hi1 - before.lo1) / 2, 1e-9 * pixel);
        EXPECT_NEAR(after.hi2 - after.lo2, (before.hi2 - before.lo2) / 2, 1e-9 * pixel);
        EXPECT_NEAR(CornerAlpha(after, n[0]), CornerAlpha(before, n[0]), 1e-6 * pixel);
        EXPECT_NEAR(CornerBeta(after, n[1]), CornerBeta(before, n[1]), 1e-6 * pixel);
        EXPECT_FALSE(Form1->View().IsHome());
        EXPECT_EQ(Shown(), PavedDomain(after, kSiviaQueue));
    }
    const Bounds before = ViewBounds();
    Wheel(-120, 100, 100);
    const Bounds after = ViewBounds();
    EXPECT_NEAR(after.hi1 - after.lo1, (before.hi1 - before.lo1) * 2, 1e-12);
    EXPECT_NEAR(CornerAlpha(after, 100), CornerAlpha(before, 100), 1e-12);
    std::uint16_t k = win::VK_HOME;
    Form1->FormKeyDown(Form1, k, {});
    Form1->FinishPaving();
    EXPECT_TRUE(Form1->View().IsHome());
    EXPECT_EQ(Shown(), home);
    // Zooming out of the home view changes nothing; out of a view near the
    // edge, the view stays inside the plane; out to the plane's width, it is
    // the home view again.
    Wheel(-120, 100, 100);
    EXPECT_TRUE(Form1->View().IsHome());
    Wheel(120, 0, 0);
    Wheel(120, 0, 0);
    Wheel(-120, 359, 359);
    EXPECT_EQ(Form1->View().Lo1(), -kPi);
    EXPECT_EQ(Form1->View().Hi2(), kPi);
    EXPECT_NEAR(Form1->View().Hi1(), 0.0, 1e-15);
    Wheel(-120, 123, 45);
    EXPECT_TRUE(Form1->View().IsHome());
    EXPECT_EQ(Shown(), home);
}

// A play plays the view shown: from a white image to that view's paving,
// and a wheel notch stops it for the new view.
TEST_F(PlayAndZoom, PlaysTheViewShown)
{
    for (int i = 0; i < 4; ++i)
        Wheel(120, 214, 163);
    const Bounds v = ViewBounds();
    const std::vector<std::uint32_t> view = Shown();
    ASSERT_EQ(view, PavedDomain(v, kSiviaQueue));
    Form1->StartPlay();
    Form1->FinishRecording();
    ASSERT_NE(Form1->Play(), nullptr);
    EXPECT_EQ(
        Form1->Play()->Total(),
        Recorded(kSiviaQueue, v.lo1, v.hi1, v.lo2, v.hi2, kPavingPrecision * ((v.hi1 - v.lo1) / (2 * kPi))).size());
    const std::vector<std::uint32_t> white = Shown();
    EXPECT_EQ(std::count(white.begin(), white.end(), 0xFFFFFFu), kSide * kSide);
    Form1->FinishPlay();
    EXPECT_EQ(Shown(), view);
    Form1->StartPlay();
    Form1->FinishRecording();
    Wheel(120, 100, 100);
    EXPECT_EQ(Form1->Play(), nullptr);
    EXPECT_EQ(Shown(), PavedDomain(ViewBounds(), kSiviaQueue));
}

// The labels are the view's without a move of the mouse: after a notch
// they name the configuration at the pointer with the zoomed view's
// decimals, during a drag what lies under the pointer in the moved view, and
// after Home the arm's configuration as the whole plane's labels write it.
TEST_F(PlayAndZoom, LabelsFollowTheViewWithoutAMove)
{
    Move(137, 201);
    const std::string homeAlpha = Form1->Label2->Caption().c_str();
    Wheel(120, 137, 201);  // no move after the notch
    std::string a = Form1->Label2->Caption().c_str();
    EXPECT_NE(a, homeAlpha);
    EXPECT_NE(a.find('.'), std::string::npos) << a << ": the zoomed view's decimals";
    const Bounds v = ViewBounds();
    const double cornerAlpha = (v.lo1 + (v.hi1 - v.lo1) * 137 / kSide) * 180 / kPi;
    EXPECT_NEAR(Form1->alpha, cornerAlpha, 1e-9);
    EXPECT_NEAR(std::strtod(a.c_str() + 8, nullptr), cornerAlpha, 0.01);

    // A drag of 40 pixels to the right: under the pointer lies what lay 40
    // pixels to its left before.
    Form1->Image1->MouseDown(mbMiddle, {}, 100, 100);
    Move(140, 100);
    const double pixel = (v.hi1 - v.lo1) / kSide * 180 / kPi;
    const double grabbed = (v.lo1 + (v.hi1 - v.lo1) * 100 / kSide) * 180 / kPi;
    EXPECT_NEAR(Form1->alpha, grabbed, pixel / 2);
    a = Form1->Label2->Caption().c_str();
    EXPECT_NEAR(std::strtod(a.c_str() + 8, nullptr), grabbed, pixel);
    Form1->Image1->MouseUp(mbMiddle, {}, 140, 100);

    const double alpha = Form1->alpha;
    std::uint16_t home = win::VK_HOME;
    Form1->FormKeyDown(Form1, home, {});
    Form1->FinishPaving();
    ASSERT_TRUE(Form1->View().IsHome());
    EXPECT_EQ(Form1->alpha, alpha) << "the arm stays where it was";
    // Three significant digits, as the whole plane's labels write numbers.
    EXPECT_EQ(std::string(Form1->Label2->Caption().c_str()),
              "alpha = " + std::string(FloatToStrF(alpha, ffGeneral, 3, 3).c_str()) + "\xB0");
}

// At a zoom of 1024 the labels name the configuration at the pointer's
// pixel, to a fraction of a pixel, with as many decimals as one pixel needs;
// the arm takes that configuration.
TEST_F(PlayAndZoom, LabelsNameThePixelWhenZoomed)
{
    for (int i = 0; i < 10; ++i)
        Wheel(120, 137, 201);
    const Bounds v = ViewBounds();
    const double pixelDegrees = (v.hi1 - v.lo1) / kSide * 180 / kPi;  // about 0.001
    ASSERT_NEAR(pixelDegrees, 1.0 / 1024, 1e-12);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{137, 201}, std::pair{138, 200}, std::pair{359, 359}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        Move(x, y);
        const std::string a = Form1->Label2->Caption().c_str();
        const std::string b = Form1->Label3->Caption().c_str();
        ASSERT_EQ(a.rfind("alpha = ", 0), 0u) << a;
        ASSERT_EQ(b.rfind("beta = ", 0), 0u) << b;
        // Four decimals: 0.0001 degree is below a pixel, 0.001 is not.
        EXPECT_EQ(a.size() - a.find('.') - 1, 4u + 1u) << a;  // digits and the degree sign
        const double alpha = std::strtod(a.c_str() + 8, nullptr);
        const double beta = std::strtod(b.c_str() + 7, nullptr);
        const double cornerAlpha = (v.lo1 + (v.hi1 - v.lo1) * x / kSide) * 180 / kPi;
        const double cornerBeta = (v.hi2 - (v.hi2 - v.lo2) * y / kSide) * 180 / kPi;
        EXPECT_LT(std::abs(alpha - cornerAlpha), pixelDegrees / 2);
        EXPECT_LT(std::abs(beta - cornerBeta), pixelDegrees / 2);
        EXPECT_NEAR(Form1->alpha, cornerAlpha, 1e-9);
        EXPECT_NEAR(Form1->beta, cornerBeta, 1e-9);
    }
}

// Zooming stops where a pixel would be narrower than 1e-9 radian, and says so.
TEST_F(PlayAndZoom, ZoomStopsAtABillionthOfARadianPerPixel)
{
    double width = 2 * kPi;
    for (int i = 0; i < 40; ++i)
        Wheel(120, 200, 200);
    width = Form1->View().Hi1() - Form1->View().Lo1();
    EXPECT_GE(width / kSide, 1e-9);
    EXPECT_LT(width / 2 / kSide, 1e-9);
    EXPECT_NE(std::string(Form1->StatusLine->Caption().c_str()).find("1e-9 radian"), std::string::npos);
    // The note stays while the pointer moves on, before it can be read.
    Move(150, 150);
    Move(151, 150);
    EXPECT_NE(std::string(Form1->StatusLine->Caption().c_str()).find("1e-9 radian"), std::string::npos);
    // The deepest view is painted whole.
    const std::vector<std::uint32_t> image = Shown();
    EXPECT_EQ(std::count(image.begin(), image.end(), static_cast<std::uint32_t>(clWhite)), 0);
}

// The middle or right button drags the view by whole pixels, and never
// outside the plane of angles; the whole plane does not move (a play goes
// on); a wheel notch or Home ends a drag.
TEST_F(PlayAndZoom, DragMovesTheView)
{
    const std::vector<std::uint32_t> home = Shown();
    Form1->StartPlay();
    Form1->FinishRecording();
    for (const auto& [x, y] : {std::pair{-279, -300}, std::pair{-354, 0}, std::pair{300, 300}}) {
        Form1->Image1->MouseDown(mbRight, {}, 180, 180);
        Move(180 + x, 180 + y);
        Form1->Image1->MouseUp(mbRight, {}, 180 + x, 180 + y);
        EXPECT_TRUE(Form1->View().IsHome());
        EXPECT_NE(Form1->Play(), nullptr);
    }
    Form1->FinishPlay();
    EXPECT_EQ(Shown(), home);

    for (int i = 0; i < 3; ++i)
        Wheel(120, 180, 180);
    const PlaneView start = Form1->View();
    const double pixel = (start.Hi1() - start.Lo1()) / kSide;
    for (TMouseButton button : {mbMiddle, mbRight}) {
        Form1->ShowView(start);
        Form1->Image1->MouseDown(button, {}, 100, 100);
        Move(110, 95);
        Move(130, 90);
        Form1->Image1->MouseUp(button, {}, 130, 90);
        EXPECT_DOUBLE_EQ(Form1->View().Lo1(), start.Lo1() - 30 * pixel);
        EXPECT_DOUBLE_EQ(Form1->View().Hi2(), start.Hi2() - 10 * pixel);  // moved up: what is below shows
        EXPECT_EQ(Shown(),
                  PavedDomain({Form1->View().Lo1(), Form1->View().Hi1(), Form1->View().Lo2(), Form1->View().Hi2()},
                              kSiviaQueue));
        // After the button, moves only move the arm.
        const PlaneView after = Form1->View();
        Move(10, 10);
        EXPECT_EQ(Form1->View().Lo1(), after.Lo1());
    }
    // A notch during a drag: the zoomed view stays when the pointer moves on.
    Form1->ShowView(start);
    Form1->Image1->MouseDown(mbMiddle, {}, 100, 100);
    Move(120, 100);
    Wheel(120, 120, 100);
    const PlaneView zoomed = Form1->View();
    Move(140, 100);
    Form1->Image1->MouseUp(mbMiddle, {}, 140, 100);
    EXPECT_EQ(Form1->View().Lo1(), zoomed.Lo1());
    EXPECT_NEAR(zoomed.Hi1() - zoomed.Lo1(), (start.Hi1() - start.Lo1()) / 2, 1e-12);

    // Far to the left: the view stops at the plane's edge.
    Form1->Image1->MouseDown(mbMiddle, {}, 0, 0);
    Move(5000, 0);
    Form1->Image1->MouseUp(mbMiddle, {}, 5000, 0);
    EXPECT_EQ(Form1->View().Lo1(), -kPi);
}

// The status line names the final box under the pointer: its verdict is the
// colour the paving painted there, its bounds hold the pointer's
// configuration, and its cuts halve the plane down to its size.
TEST_F(PlayAndZoom, StatusLineShowsTheBoxUnderThePointer)
{
    TCanvas* canvas = Form1->Image1->Canvas();
    std::set<std::string> verdicts;
    // A grid, and the first pixel of each colour found row by row (the
    // undecided boxes are small).
    std::vector<std::pair<int, int>> points;
    for (int y = 3; y < kSide; y += 29)
        for (int x = 5; x < kSide; x += 31)
            points.emplace_back(x, y);
    for (TColor wanted : {clRed, clBlue, clYellow}) {
        bool found = false;
        for (int y = 0; y < kSide && !found; ++y) {
            for (int x = 0; x < kSide && !found; ++x) {
                if (canvas->Pixels(x, y) == wanted) {
                    points.emplace_back(x, y);
                    found = true;
                }
            }
        }
    }
    {
        for (const auto& [x, y] : points) {
            const TColor colour = canvas->Pixels(x, y);
            Move(x, y);
            const std::string status = Form1->StatusLine->Caption().c_str();
            SCOPED_TRACE(testing::Message() << x << "," << y << ": " << status);
            ASSERT_EQ(status.rfind("Box under the pointer: alpha ", 0), 0u);
            const char* verdict = colour == clRed      ? "feasible (true)"
                                  : colour == clBlue   ? "infeasible (false)"
                                  : colour == clYellow ? "undecided"
                                                       : nullptr;
            if (!verdict)
                continue;  // an outline
            // A box not proved feasible says why.
            EXPECT_NE(status.find(std::string(": ") + verdict + (colour == clRed ? ", " : " because ")),
                      std::string::npos)
                << "wants " << verdict;
            verdicts.insert(verdict);
            // "alpha A to B, beta C to D: ..., N cuts"
            double a, b, c, d;
            int cuts = -1;
            ASSERT_EQ(std::sscanf(status.c_str(),
                                  "Box under the pointer: alpha %lf\xB0 to %lf\xB0, beta %lf\xB0 to %lf\xB0", &a, &b,
                                  &c, &d),
                      4);
            const std::size_t at = status.rfind(", ");
            ASSERT_EQ(std::sscanf(status.c_str() + at, ", %d cut", &cuts), 1);
            EXPECT_LE(a, x - 180.0 + 1e-9);
            EXPECT_GE(b, x - 180.0 - 1e-9);
            EXPECT_LE(c, 180.0 - y + 1e-9);
            EXPECT_GE(d, 180.0 - y - 1e-9);
            EXPECT_EQ(cuts, std::lround(std::log2(360 / (b - a)) + std::log2(360 / (d - c))));
        }
    }
    EXPECT_EQ(verdicts.size(), 3u);
}

// At every pixel, of the whole plane and of a zoomed view, the box named is
// one whose rectangle covers the pixel, and where the pixel shows a box's
// colour (not an outline) it is that box's verdict.
TEST_F(PlayAndZoom, TheBoxNamedIsTheBoxPaintedAtEveryPixel)
{
    for (int zoom = 0; zoom < 2; ++zoom) {
        if (zoom == 1) {
            for (int i = 0; i < 5; ++i)
                Wheel(120, 214, 163);
        }
        TCanvas* canvas = Form1->Image1->Canvas();
        int mismatches = 0, coloured = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                LocatedBox found{};
                ASSERT_TRUE(Form1->BoxAt(x, y, found)) << x << "," << y;
                const RepereCorners c = Form1->View().Corners(found.lo1, found.hi1, found.lo2, found.hi2, kSide, kSide);
                const bool covers = x >= std::min(c.X1, c.X2) && x < std::max(c.X1, c.X2) &&
                                    y >= std::min(c.Y1, c.Y2) && y < std::max(c.Y1, c.Y2);
                const TColor colour = canvas->Pixels(x, y);
                const bool fill = colour == clRed || colour == clBlue || colour == clYellow;
                coloured += fill;
                if (!covers || (fill && colour != SiviaRowColours(found.row).brush)) {
                    if (++mismatches <= 5)
                        ADD_FAILURE() << "zoom " << zoom << ", pixel " << x << "," << y << ": box " << found.lo1 << ".."
                                      << found.hi1 << " x " << found.lo2 << ".." << found.hi2;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(coloured, kSide * kSide / 2);
    }
}

}  // namespace
