// The panel printed and saved, on a real X server with Mesa's GLX and, for
// printing, a private CUPS server started for each test. The panel paints a
// pattern whose every pixel is known; the saved BMP file and the printed
// page (rasterised with Ghostscript) are checked against that pattern: where
// the image landed for each scaling mode, its corners and the colours inside.
// Also the failures: "Print: Malloc Error" with no job, no printer, a file
// that cannot be written.
#include "Printers.h"
#include "panel_test_util.h"
#include "private_cups.h"
#include "../vcl/temp_dir.h"

#include "win/error.h"
#include "win/fault.h"
#include "win/gdi.h"
#include "win/window.h"

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

using namespace paneltest;
using namespace printtest;
namespace fs = std::filesystem;

namespace {

// The working space's panel size.
constexpr int kW = 369, kH = 337;
// On the 1280 x 1024 screen of with-xvfb, clear of the main window's place.
constexpr int kFormX = 850, kFormY = 40;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kCyan = 0x00FFFF,
                        kMagenta = 0xFF00FF, kPaper = 0xFFFFFF;

// The pattern the panel paints, by panel pixel (top-left origin): red, the
// right part blue, a green block, one yellow pixel at the top-left corner and
// one cyan pixel at the bottom-right one.
std::uint32_t Pattern(int x, int y)
{
    if (x == 0 && y == 0)
        return kYellow;
    if (x == kW - 1 && y == kH - 1)
        return kCyan;
    if (x >= 50 && x < 150 && y >= 40 && y < 100)
        return kGreen;
    if (x >= 200)
        return kBlue;
    return kRed;
}

void Fill(int height, int x, int y, int w, int h, std::uint32_t rgb)
{
    glScissor(x, height - y - h, w, h);
    glClearColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

class Painter : public TObject {
public:
    int paints = 0;
    std::uint32_t solid = 0;  // a one-colour picture instead of the pattern, when set
    void PaintPattern(TObject* sender)
    {
        ++paints;
        auto* panel = static_cast<TOpenGLPanel*>(sender);
        const int w = panel->Width(), h = panel->Height();
        glViewport(0, 0, w, h);
        glEnable(GL_SCISSOR_TEST);
        if (solid) {
            Fill(h, 0, 0, w, h, solid);
        } else {
            Fill(h, 0, 0, w, h, kRed);
            Fill(h, 200, 0, w - 200, h, kBlue);
            Fill(h, 50, 40, 100, 60, kGreen);
            Fill(h, 0, 0, 1, 1, kYellow);
            Fill(h, w - 1, h - 1, 1, 1, kCyan);
        }
        glDisable(GL_SCISSOR_TEST);
    }
};

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// A panel showing the pattern on screen.
class PanelOnScreen : public PanelFormTest {
protected:
    PanelOnScreen() : PanelFormTest(kFormX, kFormY, kW + 40, kH + 60) {}

    void SetUp() override
    {
        PanelFormTest::SetUp();
        if (HasFatalFailure())
            return;
        panel = new TestPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, kW, kH);
        panel->OnPaint = TNotifyEvent(&painter, &Painter::PaintPattern);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(100, 70) == kGreen && ScreenPixel(0, 0) == kYellow; }))
            << "the panel never showed its pattern";
    }

    std::optional<std::uint32_t> ScreenPixel(int x, int y)
    {
        std::uint32_t pixel = 0;
        if (!win::ReadWindowPixels(panel->Hwnd(), x, y, 1, 1, &pixel, sizeof pixel))
            return std::nullopt;
        return pixel & 0xFFFFFF;
    }

    MessageRecorder messages;
    Painter painter;
    TestPanel* panel = nullptr;
};

}  // namespace

// ---- Saving ------------------------------------------------------------------------------

namespace {

// A saved panel image: its bits per pixel and its pixels, 0x00RRGGBB from
// the top-left corner; empty pixels when the file is not a panel-sized
// BMP file of 24 or 32 bits (the failure is reported).
struct SavedImage {
    int bits = 0;
    std::vector<std::uint32_t> pixels;
};

SavedImage ReadSaved(const std::string& file)
{
    SavedImage image;
    const std::vector<unsigned char> bmp = ReadAll(file);
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') {
        ADD_FAILURE() << file << " is not a BMP file";
        return image;
    }
    image.bits = bmp[28] | (bmp[29] << 8);
    const std::uint32_t offset = Le32(bmp, 10);
    const auto width = static_cast<std::int32_t>(Le32(bmp, 18));
    const auto height = static_cast<std::int32_t>(Le32(bmp, 22));
    const std::size_t stride = (static_cast<std::size_t>(kW) * image.bits / 8 + 3) / 4 * 4;
    if ((image.bits != 24 && image.bits != 32) || width != kW || std::abs(height) != kH ||
        bmp.size() < offset + stride * kH) {
        ADD_FAILURE() << file << ": " << width << " x " << height << " at " << image.bits << " bits, " << bmp.size()
                      << " bytes";
        return image;
    }
    for (int y = 0; y < kH; ++y) {
        const std::size_t row = offset + stride * static_cast<std::size_t>(height > 0 ? kH - 1 - y : y);
        for (int x = 0; x < kW; ++x) {
            const unsigned char* p = bmp.data() + row + static_cast<std::size_t>(x) * image.bits / 8;
            image.pixels.push_back((std::uint32_t{p[2]} << 16) | (p[1] << 8) | p[0]);
        }
    }
    return image;
}

}  // namespace

// The file holds a fresh frame, in the display's pixel format, equal pixel for
// pixel to the pattern and to the screen.
TEST_F(PanelOnScreen, SavedBmpEqualsThePanelOnScreen)
{
    TempDir dir;
    const std::string file = dir.path + "/panel.bmp";
    const int paintsBefore = painter.paints;
    panel->SaveOpenGLPanelToFile(file);
    EXPECT_EQ(painter.paints, paintsBefore + 1);

    const SavedImage saved = ReadSaved(file);
    ASSERT_FALSE(saved.pixels.empty());
    const win::HDC screen = win::GetDC(nullptr);
    const int displayBits = win::GetDeviceCaps(screen, win::BITSPIXEL);
    win::ReleaseDC(nullptr, screen);
    EXPECT_EQ(saved.bits, displayBits);

    std::vector<std::uint32_t> onScreen(static_cast<std::size_t>(kW) * kH);
    ASSERT_TRUE(win::ReadWindowPixels(panel->Hwnd(), 0, 0, kW, kH, onScreen.data(), kW * 4));
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t filePixel = saved.pixels[static_cast<std::size_t>(y) * kW + x];
            if ((filePixel != Pattern(x, y) || filePixel != (onScreen[y * kW + x] & 0xFFFFFF)) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": file " << std::hex << filePixel << ", pattern "
                              << Pattern(x, y) << ", screen " << onScreen[y * kW + x];
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"panel.bmp"});
}

namespace {

// A window of another X client (a connection of its own) over a rectangle
// of the screen: override-redirect, one colour, above everything when made.
class OtherClientsWindow {
public:
    OtherClientsWindow(int x, int y, int width, int height) : display_(XOpenDisplay(nullptr))
    {
        if (!display_)
            return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kMagenta;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display_, window_);
        XSync(display_, False);
    }
    ~OtherClientsWindow()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    OtherClientsWindow(const OtherClientsWindow&) = delete;
    OtherClientsWindow& operator=(const OtherClientsWindow&) = delete;
    bool Shown() const { return display_ && window_; }

private:
    Display* display_;
    Window window_ = 0;
};

// The panel's screen position (its window's top-left corner).
std::pair<int, int> ScreenOrigin(TestPanel& panel)
{
    win::POINT origin{0, 0};
    win::ClientToScreen(panel.Hwnd(), &origin);
    return {origin.x, origin.y};
}

// Ways the panel's window can lie where the screen does not show all of it.
enum class Placement { SiblingOver, OtherProgramOver, PartlyOffScreen, Hidden };

struct PlacementCase {
    const char* name;
    Placement placement;
};
const PlacementCase kPlacements[] = {
    {"a sibling control over it", Placement::SiblingOver},
    {"another program's window over it", Placement::OtherProgramOver},
    {"partly off the screen", Placement::PartlyOffScreen},
    {"its form hidden", Placement::Hidden},
};

// Puts the panel's window where the screen shows not all of it, for as
// long as the object lives; the window is covered over the panel's pixels
// (40, 30) to (239, 179), where red, green and blue are.
class Misplaced {
public:
    Misplaced(Placement placement, TestForm& form, TestPanel& panel) : form_(form)
    {
        switch (placement) {
        case Placement::SiblingOver: {
            auto* cover = new TCustomPanel(&form);
            cover->SetColor(clWhite);
            cover->SetBounds(10 + 40, 10 + 30, 200, 150);
            cover->SetParent(&form);
            break;
        }
        case Placement::OtherProgramOver: {
            const auto [x, y] = ScreenOrigin(panel);
            other_ = std::make_unique<OtherClientsWindow>(x + 40, y + 30, 200, 150);
            EXPECT_TRUE(other_->Shown());
            break;
        }
        case Placement::PartlyOffScreen: {
            // Only the left 100 pixels of the panel on the screen.
            const win::HDC screen = win::GetDC(nullptr);
            const int screenWidth = win::GetDeviceCaps(screen, win::HORZRES);
            win::ReleaseDC(nullptr, screen);
            moved_ = true;
            form.SetBounds(screenWidth - 100 - 10, kFormY, form.Width(), form.Height());
            break;
        }
        case Placement::Hidden:
            form.SetVisible(false);
            hidden_ = true;
            break;
        }
        // Let the server act on it.
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    ~Misplaced()
    {
        if (moved_)
            form_.SetBounds(kFormX, kFormY, form_.Width(), form_.Height());
        if (hidden_)
            form_.SetVisible(true);
    }
    Misplaced(const Misplaced&) = delete;
    Misplaced& operator=(const Misplaced&) = delete;

private:
    TestForm& form_;
    std::unique_ptr<OtherClientsWindow> other_;
    bool moved_ = false;
    bool hidden_ = false;
};

// Panel pixels of an image (row by row from the top-left) that are not the
// pattern, with the first few reported.
int NotThePattern(const std::vector<std::uint32_t>& pixels)
{
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t got = pixels[static_cast<std::size_t>(y) * kW + x];
            if (got != Pattern(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << ", pattern " << Pattern(x, y);
        }
    return wrong;
}

}  // namespace

// Whatever covers the panel's window, and wherever it lies, the file holds
// the panel's own picture: the frame is rendered for the file, not read from
// the screen.
TEST_F(PanelOnScreen, SavedFileIsThePanelsPictureWhereverItsWindowLies)
{
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        Misplaced misplaced(c.placement, *form, *panel);
        if (c.placement == Placement::SiblingOver || c.placement == Placement::OtherProgramOver) {
            // The screen shows the cover there, not the panel.
            EXPECT_NE(ScreenPixel(100, 70), kGreen) << "the panel was never covered";
        }
        TempDir dir;
        const std::string file = dir.path + "/panel.bmp";
        panel->SaveOpenGLPanelToFile(file);
        const SavedImage saved = ReadSaved(file);
        ASSERT_FALSE(saved.pixels.empty());
        EXPECT_EQ(NotThePattern(saved.pixels), 0);
        EXPECT_TRUE(messages.texts.empty());
    }
}

TEST_F(PanelOnScreen, SaveThatCannotWriteRaisesAndLeavesWhatWasThere)
{
    TempDir dir;
    // A folder that does not exist: the error, and nothing made.
    EXPECT_THROW(panel->SaveOpenGLPanelToFile(dir.path + "/missing/panel.bmp"), EFCreateError);
    EXPECT_TRUE(dir.Entries().empty());

    // Over an existing file, a write that fails half-way (the file-size
    // limit stands in for a full disk): the old file stays whole, no
    // partial file is left.
    const std::string file = dir.path + "/panel.bmp";
    std::ofstream(file) << "old contents";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        panel->SaveOpenGLPanelToFile(file);
    } catch (const EFCreateError&) {
        raised = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    const std::vector<unsigned char> kept = ReadAll(file);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"panel.bmp"});
}

// ---- Printing ----------------------------------------------------------------------------

namespace {

class PanelPrint : public PanelOnScreen {
protected:
    void SetUp() override
    {
        if (!PrivateCups::CanRun())
            GTEST_SKIP() << "a private CUPS server needs root here (its filters run as the lp user)";
        cups = std::make_unique<PrivateCups>();
        ASSERT_TRUE(cups->started) << "the private CUPS server did not start in " << cups->dir;
        Printer()->Abort();
        PanelOnScreen::SetUp();
    }
    void TearDown() override
    {
        PanelOnScreen::TearDown();
        Printer()->Abort();
        cups.reset();
    }

    // Checks the printed page at `dpi`: paper around the rectangle, the
    // pattern's corner pixels at its corners, and the pattern's colour at
    // the printed place of a few panel pixels.
    void ExpectPatternAt(const std::string& pdf, int dpiX, int dpiY, int left, int top, int width, int height)
    {
        const auto page = Rasterise(pdf, dpiX, dpiY);
        ASSERT_TRUE(page);
        const int right = left + width - 1, bottom = top + height - 1;
        EXPECT_EQ(page->At(left - 1, top), kPaper) << "left of the image";
        EXPECT_EQ(page->At(left, top - 1), kPaper) << "above the image";
        EXPECT_EQ(page->At(left, top), kYellow) << "top-left corner";
        EXPECT_EQ(page->At(right, bottom), kCyan) << "bottom-right corner";
        EXPECT_EQ(page->At(right + 1, bottom), kPaper) << "right of the image";
        EXPECT_EQ(page->At(right, bottom + 1), kPaper) << "below the image";
        for (auto [px, py] : {std::pair{100, 70}, std::pair{300, 200}, std::pair{20, 200}, std::pair{199, 336}}) {
            const int x = left + static_cast<int>((px + 0.5) * width / kW);
            const int y = top + static_cast<int>((py + 0.5) * height / kH);
            EXPECT_EQ(page->At(x, y), Pattern(px, py)) << "panel pixel " << px << "," << py;
        }
    }

    std::unique_ptr<PrivateCups> cups;
};

}  // namespace

// Each scaling mode places the panel inside the queue's printable area: the
// margins and the fitting start from its corner, not from the sheet's. Letter
// is printable from (0.25, 0.5) inch on, 8 x 10 inches large; the wide sheet
// (11 x 7 inches) from (0.25, 0.25) inch on, 10.5 x 6.5 inches large. The
// 600 x 300 dpi queue takes each size and margin from its own resolution.
TEST_F(PanelPrint, EachScalingModePutsThePanelAtItsPlace)
{
    ASSERT_TRUE(cups->AddQueue("letter600", "600dpi", "Letter"));
    ASSERT_TRUE(cups->AddQueue("wide600", "600dpi", "Wide"));
    ASSERT_TRUE(cups->AddQueue("letter600x300", "600x300dpi", "Letter"));
    struct Case {
        const char* name;
        TOpenGLPrintScale scale;
        int pixelsPerInch;
        const char* queue;
        int dpiX, dpiY;
        int left, top, width, height;  // on the sheet
    };
    const std::vector<Case> cases = {
        // The printable corner (150, 300) plus the margin 107; 369 / 96 * 600
        // = 2306.25 and 337 / 96 * 600 = 2106.25, truncated.
        {"proportional", pglProportional, 96, "letter600", 600, 600, 257, 407, 2306, 2106},
        {"proportional at 0 pixels per inch", pglProportional, 0, "letter600", 600, 600, 257, 407, 2306, 2106},
        {"none", pglNone, 96, "letter600", 600, 600, 257, 407, kW, kH},
        // The printable height 3900 - 214 = 3686 is the smaller side, so the
        // height is filled and the width is 3686 / 337 = 10 panels wide.
        {"fit on a wide page", pglPrintToFit, 96, "wide600", 600, 600, 257, 257, 10 * kW, 3686},
        // Letter: the width 4800 - 214 = 4586 is filled, 4586 / 369 = 12 panels high.
        {"fit on a tall page", pglPrintToFit, 96, "letter600", 600, 600, 257, 407, 4586, 12 * kH},
        // At 600 x 300 dpi: the corner (150, 150), margins 107 across and 53
        // down; 337 / 96 * 300 = 1053.125.
        {"proportional at 600 x 300 dpi", pglProportional, 96, "letter600x300", 600, 300, 257, 203, 2306, 1053},
        {"none at 600 x 300 dpi", pglNone, 96, "letter600x300", 600, 300, 257, 203, kW, kH},
        // The printable height 3000 - 106 = 2894 is less than the width
        // 4800 - 214 = 4586: height filled, 2894 / 337 = 8 panels wide.
        {"fit at 600 x 300 dpi", pglPrintToFit, 96, "letter600x300", 600, 300, 257, 203, 8 * kW, 2894},
    };
    std::size_t jobsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cups->SetDefault(c.queue));
        panel->SetOpenGLPrintScale(c.scale);
        panel->SetOpenGLPixelsPerInch(c.pixelsPerInch);
        panel->PrintOpenGLPanel();
        EXPECT_TRUE(messages.texts.empty());
        if (c.scale == pglProportional) {
            EXPECT_EQ(panel->PixelsPerInch(), 96);
        }
        const std::vector<Job> jobs = PrivateCups::Jobs();
        ASSERT_EQ(jobs.size(), jobsBefore + 1) << "one job per print";
        jobsBefore = jobs.size();
        ASSERT_EQ(PrivateCups::WaitForJob(Printer()->LastJobId()), IPP_JSTATE_COMPLETED);
        ExpectPatternAt(cups->Output(c.queue), c.dpiX, c.dpiY, c.left, c.top, c.width, c.height);
    }
}

// A panel under another program's window, or partly off the screen, prints
// as its own picture: every panel pixel at its place on the page (pglNone
// puts one printer pixel per panel pixel).
TEST_F(PanelPrint, PrintedPageIsThePanelsPictureWhereverItsWindowLies)
{
    ASSERT_TRUE(cups->AddQueue("letter600", "600dpi", "Letter"));
    ASSERT_TRUE(cups->SetDefault("letter600"));
    panel->SetOpenGLPrintScale(pglNone);
    for (const PlacementCase& c : kPlacements) {
        if (c.placement != Placement::OtherProgramOver && c.placement != Placement::PartlyOffScreen)
            continue;
        SCOPED_TRACE(c.name);
        Misplaced misplaced(c.placement, *form, *panel);
        panel->PrintOpenGLPanel();
        EXPECT_TRUE(messages.texts.empty());
        ASSERT_EQ(PrivateCups::WaitForJob(Printer()->LastJobId()), IPP_JSTATE_COMPLETED);
        const auto page = Rasterise(cups->Output("letter600"), 600);
        ASSERT_TRUE(page);
        // The printable corner (150, 300) plus the margin 107.
        constexpr int kLeft = 257, kTop = 407;
        std::vector<std::uint32_t> printed;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                printed.push_back(page->At(kLeft + x, kTop + y));
        EXPECT_EQ(NotThePattern(printed), 0);
    }
}

// The print buffers cannot be had: the message, no job, nothing left open.
TEST_F(PanelPrint, BuffersThatCannotBeHadShowPrintMallocErrorAndStartNoJob)
{
    ASSERT_TRUE(cups->AddQueue("letter600", "600dpi", "Letter"));
    ASSERT_TRUE(cups->SetDefault("letter600"));
    for (win::fault::Times times : {win::fault::Times::Once, win::fault::Times::EveryCall}) {
        messages.texts.clear();
        ASSERT_TRUE(win::fault::FailCall("LocalAlloc", win::ERROR_NOT_ENOUGH_MEMORY, times));
        panel->PrintOpenGLPanel();
        win::fault::Clear();
        EXPECT_EQ(messages.texts, std::vector<std::string>{"Print: Malloc Error"});
        EXPECT_FALSE(Printer()->Printing());
        EXPECT_TRUE(PrivateCups::Jobs().empty());
    }
    // And the next print goes through.
    messages.texts.clear();
    panel->PrintOpenGLPanel();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(PrivateCups::Jobs().size(), 1u);
}

TEST_F(PanelPrint, NoPrinterRaisesTheClearErrorAndStartsNoJob)
{
    try {
        panel->PrintOpenGLPanel();
        FAIL() << "no error";
    } catch (const EPrinter& e) {
        EXPECT_NE(e.Message().find("no default printer"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_TRUE(PrivateCups::Jobs().empty());
    EXPECT_TRUE(messages.texts.empty());
}
