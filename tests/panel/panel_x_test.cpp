// The panel on a real X server with Mesa's GLX: the order of events at window
// creation, the context current only inside events, every failure reported at
// creation and at destruction with its exact text (real failures where this
// machine can produce them, the window layer's fault switch otherwise), the
// palette for formats that need one, buffer swapping, re-creation, list
// sharing, the design-time background and the display queries. Run under
// with-xvfb; the tests fail without a display.
#include "panel_test_util.h"

#include "win/error.h"
#include "win/fault.h"
#include "win/gdi.h"
#include "win/window.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace paneltest;
using Texts = std::vector<std::string>;
using Names = std::vector<std::string>;

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
// Where the tests put their forms on the 1280 x 1024 screen: right of the
// main window's 800 pixels, which end-to-end tests on the same server drive;
// a test that reads the screen lower down, away from the others.
constexpr int kFormX = 850, kFormY = 40;
constexpr int kQuietCornerX = 850, kQuietCornerY = 600;

class PanelX : public PanelFormTest {
protected:
    PanelX() : PanelFormTest(kFormX, kFormY, 420, 320) {}

    TestPanel* AddPanel(int x = 10, int y = 10, int w = 160, int h = 120)
    {
        auto* p = new TestPanel(form.get());
        p->SetParent(form.get());
        p->SetBounds(x, y, w, h);
        return p;
    }
    template <class Panel>
    Panel* AddPanelOf()
    {
        auto* p = new Panel(form.get());
        p->SetParent(form.get());
        p->SetBounds(10, 10, 160, 120);
        return p;
    }

    // The panel's on-screen pixel, or nothing while it is not on screen.
    static std::optional<std::uint32_t> ScreenPixel(TestPanel* p, int x, int y)
    {
        std::uint32_t pixel = 0;
        if (!win::ReadWindowPixels(p->Hwnd(), x, y, 1, 1, &pixel, sizeof pixel))
            return std::nullopt;
        return pixel & 0xFFFFFF;
    }
    static bool ScreenShows(TestPanel* p, std::uint32_t colour)
    {
        return PumpUntil([&] { return ScreenPixel(p, 5, 5) == colour; }, std::chrono::seconds(3));
    }

    // A panel whose next pixel format is described as an 8-bit 3-3-2 one.
    TestPanel* ShowPalettizedPanel()
    {
        TestPanel* p = AddPanel();
        win::fault::DescribeNextFormatAsPalettized332();
        form->Show();
        return p;
    }

    static win::HPALETTE Stock() { return win::HPALETTE(win::GetStockObject(win::DEFAULT_PALETTE)); }

    // A palette of `count` colours (i, green, blue) that no other palette here has.
    static win::HPALETTE MakePalette(int count, win::BYTE green, win::BYTE blue)
    {
        std::vector<unsigned char> buffer(sizeof(win::LOGPALETTE) + sizeof(win::PALETTEENTRY) * count);
        auto* description = reinterpret_cast<win::LOGPALETTE*>(buffer.data());
        description->palVersion = win::PALETTE_VERSION;
        description->palNumEntries = static_cast<win::WORD>(count);
        for (int i = 0; i < count; ++i)
            description->palPalEntry[i] = win::PALETTEENTRY{static_cast<win::BYTE>(i), green, blue, 0};
        return win::CreatePalette(description);
    }

    // Whether the palette selected into `dc` (a context of a window on the
    // form) realises in the foreground. A foreground realisation first frees
    // every non-static entry of the system palette: so once a filler palette
    // has taken them all, a palette realised in the background afterwards
    // finds room only if `dc`'s realisation was a foreground one.
    bool RealisesInForeground(win::HDC dc)
    {
        const win::HWND formWindow(form->Handle());
        win::SetFocus(formWindow);  // the form is the active window
        const win::HPALETTE filler = MakePalette(win::SYSTEM_PALETTE_SIZE - win::STATIC_COLOR_COUNT, 11, 13);
        const win::HPALETTE later = MakePalette(8, 17, 19);
        const win::HDC formDC = win::GetDC(formWindow);
        const win::HPALETTE formPrevious = win::SelectPalette(formDC, filler, win::FALSE);
        win::RealizePalette(formDC);
        win::RealizePalette(dc);
        win::SelectPalette(formDC, later, win::TRUE);
        const win::UINT room = win::RealizePalette(formDC);
        win::SelectPalette(formDC, formPrevious, win::FALSE);
        win::DeleteObject(win::HGDIOBJ(filler));
        win::DeleteObject(win::HGDIOBJ(later));
        win::ReleaseDC(formWindow, formDC);
        return room > 0;
    }

    MessageRecorder messages;  // outlives the form: teardown messages land here too
};

// ---- Creation ----------------------------------------------------------------------------

TEST_F(PanelX, CreationRaisesPreInitThenInitWithItsContextCurrentAndLeavesNoneCurrent)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    win::HDC dcInInit;
    std::string version;
    log.duringInit = [&] {
        dcInInit = win::wglGetCurrentDC();
        const auto* v = glGetString(GL_VERSION);
        version = v ? reinterpret_cast<const char*>(v) : "";
    };
    form->Show();

    // The new window's first size report follows its creation.
    ASSERT_EQ(log.Names(), (Names{"PreInit", "Init", "Resize"}));
    EXPECT_FALSE(log.raised[0].windowExists);
    EXPECT_FALSE(log.raised[0].current);
    EXPECT_TRUE(log.raised[1].windowExists);
    EXPECT_EQ(log.raised[2].current, p->RenderingContext);
    ASSERT_TRUE(p->RenderingContext);
    EXPECT_EQ(log.raised[1].current, p->RenderingContext);
    EXPECT_EQ(dcInInit, p->DeviceContext);
    EXPECT_FALSE(version.empty());  // a working context
    for (const Raised& r : log.raised)
        EXPECT_EQ(r.sender, p);
    EXPECT_FALSE(win::wglGetCurrentContext());
    EXPECT_TRUE(p->GLDoubleBuffer);
    EXPECT_FALSE(p->GLPalette);
    EXPECT_TRUE(messages.texts.empty());

    // The window clips its siblings and children and keeps one device context.
    const win::DWORD style = win::GetWindowStyle(p->Hwnd());
    EXPECT_EQ(style & (win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN), win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN);
    EXPECT_EQ(win::GetDC(p->Hwnd()), p->DeviceContext);
    EXPECT_GT(win::GetPixelFormat(p->DeviceContext), 0);
}

TEST_F(PanelX, WithoutInitOrPaintHandlersNothingIsMadeCurrent)
{
    TestPanel* p = AddPanel();
    // Any attempt to make a context current would now be reported.
    ASSERT_TRUE(win::fault::FailCall("wglMakeCurrent", win::ERROR_BUSY, win::fault::Times::EveryCall));
    form->Show();
    p->Repaint();
    win::fault::Clear();
    EXPECT_TRUE(p->RenderingContext);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

TEST_F(PanelX, PaintResizeAndTheExplicitPairAreTheOnlyTimesAContextIsCurrent)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    form->Show();
    log.raised.clear();

    p->Repaint();
    ASSERT_EQ(log.Names(), Names{"Paint"});
    EXPECT_EQ(log.raised[0].current, p->RenderingContext);
    EXPECT_FALSE(win::wglGetCurrentContext());

    p->SetBounds(10, 10, 200, 150);
    ASSERT_EQ(log.Names(), (Names{"Paint", "Resize"}));
    EXPECT_EQ(log.raised[1].current, p->RenderingContext);
    EXPECT_EQ(log.raised[1].sender, p);
    EXPECT_FALSE(win::wglGetCurrentContext());

    p->MakeOpenGLPanelCurrent();
    EXPECT_EQ(win::wglGetCurrentContext(), p->RenderingContext);
    p->MakeOpenGLPanelNotCurrent();
    EXPECT_FALSE(win::wglGetCurrentContext());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PanelX, AHandlerThatThrowsLeavesNoContextCurrent)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    form->Show();
    ASSERT_TRUE(p->RenderingContext);
    log.duringPaint = [] { throw Exception("the scene failed"); };
    p->Repaint();
    // The exception was shown, and the event still ended properly.
    EXPECT_EQ(messages.texts, Texts{"the scene failed"});
    EXPECT_FALSE(win::wglGetCurrentContext());
}

TEST_F(PanelX, ReCreatingTheWindowRaisesPreInitAndInitAgainWithANewContext)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    form->Show();
    const win::HGLRC first = p->RenderingContext;
    ASSERT_TRUE(first);
    ASSERT_TRUE(p->GLDoubleBuffer);

    // Pixel-format properties changed meanwhile take effect now.
    p->SetPFDFlags(TPFDFlagSet{f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_OPENGL, f_PFD_SUPPORT_GDI});
    p->RecreateWnd();

    EXPECT_EQ(log.Names(), (Names{"PreInit", "Init", "Resize", "PreInit", "Init", "Resize"}));
    ASSERT_TRUE(p->RenderingContext);
    EXPECT_NE(p->RenderingContext, first);
    EXPECT_EQ(log.raised[4].current, p->RenderingContext);
    EXPECT_FALSE(p->GLDoubleBuffer);
    EXPECT_FALSE(win::wglDeleteContext(first));  // released with the old window
    EXPECT_FALSE(win::wglGetCurrentContext());
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

// In C++ the panel must see its window go while it still is a panel.
TEST_F(PanelX, DeletingThePanelReleasesItsContextWithItsWindow)
{
    TestPanel* p = AddPanel();
    form->Show();
    const win::HGLRC context = p->RenderingContext;
    const win::HWND hwnd = p->Hwnd();
    ASSERT_TRUE(context);
    delete p;
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::wglDeleteContext(context));  // already deleted
    EXPECT_TRUE(messages.texts.empty());
}

// ---- Failures at creation ----------------------------------------------

TEST_F(PanelX, AFormatNobodyMeetsIsReportedAndThePanelKeepsWorking)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    p->SetPFDPixelType(f_PFD_TYPE_COLORINDEX);  // a 24-bit screen has no colour-index formats
    form->Show();
    EXPECT_EQ(messages.texts, (Texts{"ChoosePixelFormat:2000", "Open GL Context Create Failed"}));
    EXPECT_FALSE(p->RenderingContext);
    // Paint and Resize still raise their events, with nothing current.
    EXPECT_EQ(log.Names(), (Names{"PreInit", "Resize"}));
    p->Repaint();
    p->SetBounds(10, 10, 100, 100);
    EXPECT_EQ(log.Names(), (Names{"PreInit", "Resize", "Paint", "Resize"}));
    EXPECT_FALSE(log.raised[1].current);
    EXPECT_FALSE(log.raised[2].current);
    form.reset();
    EXPECT_EQ(messages.texts.size(), 2u);  // nothing more to release at destruction
}

// A panel whose window gets a pixel format before the panel sets its own.
class PresetFormatPanel : public TestPanel {
public:
    using TestPanel::TestPanel;
    void Dispatch(void* message) override
    {
        if (static_cast<TMessage*>(message)->Msg == win::WM_CREATE) {
            const win::HDC dc = win::GetDC(Hwnd());
            const win::PIXELFORMATDESCRIPTOR pfd = RequestedDescriptor();
            EXPECT_TRUE(win::SetPixelFormat(dc, win::ChoosePixelFormat(dc, &pfd), &pfd));
        }
        TestPanel::Dispatch(message);
    }
};

TEST_F(PanelX, ASecondSetPixelFormatIsReported)
{
    auto* p = AddPanelOf<PresetFormatPanel>();
    form->Show();
    EXPECT_EQ(messages.texts, (Texts{"SetPixelFormat:2000", "Open GL Context Create Failed"}));
    EXPECT_FALSE(p->RenderingContext);
}

TEST_F(PanelX, AFailingContextCreationIsReported)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    win::fault::FailCall("wglCreateContext", win::ERROR_GEN_FAILURE);
    form->Show();
    EXPECT_EQ(messages.texts, (Texts{"wglRenderingContext:31", "Open GL Context Create Failed"}));
    EXPECT_FALSE(p->RenderingContext);
    EXPECT_EQ(log.Names(), (Names{"PreInit", "Resize"}));
}

// A panel whose device context holds a marker palette before the panel
// creates its context.
class MarkedDCPanel : public TestPanel {
public:
    using TestPanel::TestPanel;
    win::HPALETTE marker;
    void Dispatch(void* message) override
    {
        if (static_cast<TMessage*>(message)->Msg == win::WM_CREATE)
            win::SelectPalette(win::GetDC(Hwnd()), marker, win::TRUE);
        TestPanel::Dispatch(message);
    }
};

TEST_F(PanelX, AFailingContextCreationPutsTheStockPaletteInAndDeletesItsOwn)
{
    auto* p = AddPanelOf<MarkedDCPanel>();
    p->marker = MakePalette(4, 23, 29);
    ASSERT_TRUE(p->marker);
    win::fault::DescribeNextFormatAsPalettized332();
    win::fault::FailCall("wglCreateContext", win::ERROR_GEN_FAILURE);
    // Deleting a palette takes it out of every context: a failed deletion
    // leaves what the panel selected in place for the checks below.
    win::fault::FailCall("DeleteObject", win::ERROR_INVALID_HANDLE);
    form->Show();
    EXPECT_EQ(messages.texts,
              (Texts{"wglRenderingContext:31", "DeleteObject: Failed", "Open GL Context Create Failed"}));
    EXPECT_FALSE(p->GLPalette);
    EXPECT_FALSE(p->DeviceContext);  // released, and forgotten
    const win::HDC dc = win::GetDC(p->Hwnd());
    EXPECT_TRUE(RealisesInForeground(dc));  // not selected as a background palette
    EXPECT_EQ(win::SelectPalette(dc, Stock(), win::FALSE), Stock());
    EXPECT_TRUE(win::DeleteObject(win::HGDIOBJ(p->marker)));
}

TEST_F(PanelX, AMakeCurrentFailureAtCreationIsReportedAndInitStillRuns)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    std::size_t shownBeforeInit = 0;
    log.duringInit = [&] { shownBeforeInit = messages.texts.size(); };
    win::fault::FailCall("wglMakeCurrent", win::ERROR_BUSY);
    form->Show();
    EXPECT_EQ(messages.texts, Texts{"wglMakeCurrent:170"});
    EXPECT_EQ(shownBeforeInit, 1u);
    EXPECT_EQ(log.Names(), (Names{"PreInit", "Init", "Resize"}));
    EXPECT_TRUE(p->RenderingContext);
    EXPECT_FALSE(win::wglGetCurrentContext());
}

TEST_F(PanelX, MakeCurrentFailuresInPaintResizeAndTheExplicitCallRaiseNoEvent)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    form->Show();
    log.raised.clear();

    win::fault::FailCall("wglMakeCurrent", win::ERROR_BUSY);
    p->Repaint();
    win::fault::FailCall("wglMakeCurrent", win::ERROR_INVALID_PIXEL_FORMAT);
    p->SetBounds(10, 10, 140, 100);
    win::fault::FailCall("wglMakeCurrent", win::ERROR_INVALID_HANDLE);
    p->MakeOpenGLPanelCurrent();
    // A code with the top bit set is written as the negative number it is.
    win::fault::FailCall("wglMakeCurrent", 0x80004005);
    p->MakeOpenGLPanelCurrent();

    EXPECT_EQ(messages.texts,
              (Texts{"wglMakeCurrent:170", "wglMakeCurrent:2000", "wglMakeCurrent:6", "wglMakeCurrent:-2147467259"}));
    EXPECT_TRUE(log.raised.empty());
    EXPECT_FALSE(win::wglGetCurrentContext());
}

// ---- Failures at destruction -------------------------------------------------------------

TEST_F(PanelX, AFailingContextDeletionIsReportedAndTheRestIsStillReleased)
{
    TestPanel* p = ShowPalettizedPanel();
    const win::HGLRC context = p->RenderingContext;
    const win::HPALETTE palette = p->GLPalette;
    ASSERT_TRUE(context);
    ASSERT_TRUE(palette);
    win::fault::FailCall("wglDeleteContext", win::ERROR_BUSY);
    p->DestroyHandle();
    EXPECT_EQ(messages.texts, Texts{"wglDeleteContext:170"});
    EXPECT_FALSE(p->RenderingContext);
    EXPECT_FALSE(p->GLPalette);
    EXPECT_EQ(win::GetObject(win::HGDIOBJ(palette), 0, nullptr), 0);  // deleted
    EXPECT_TRUE(win::wglDeleteContext(context));                      // left alive by the fault
}

TEST_F(PanelX, AFailingPaletteDeletionAtDestructionIsReported)
{
    TestPanel* p = ShowPalettizedPanel();
    const win::HPALETTE palette = p->GLPalette;
    ASSERT_TRUE(palette);
    win::fault::FailCall("DeleteObject", win::ERROR_INVALID_HANDLE);
    p->DestroyHandle();
    EXPECT_EQ(messages.texts, Texts{"DeleteObject: Failed"});
    EXPECT_FALSE(p->GLPalette);
    EXPECT_TRUE(win::DeleteObject(win::HGDIOBJ(palette)));  // left alive by the fault
}

TEST_F(PanelX, AFailingDeviceContextReleaseIsReported)
{
    TestPanel* p = AddPanel();
    form->Show();
    win::fault::FailCall("ReleaseDC", win::ERROR_DC_NOT_FOUND);
    p->DestroyHandle();
    EXPECT_EQ(messages.texts, Texts{"ReleaseDC: Failed"});
    EXPECT_FALSE(p->RenderingContext);
}

// ---- Palette ----------------------------------------------------------------------

TEST_F(PanelX, A332FormatGetsAnEvenRampPaletteSelectedAroundEachPaint)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    win::fault::DescribeNextFormatAsPalettized332();
    form->Show();
    ASSERT_TRUE(p->GLPalette);
    ASSERT_TRUE(p->RenderingContext);
    EXPECT_TRUE(messages.texts.empty());

    std::vector<win::PALETTEENTRY> e(256);
    ASSERT_EQ(win::GetPaletteEntries(p->GLPalette, 0, 0, nullptr), 256u);
    ASSERT_EQ(win::GetPaletteEntries(p->GLPalette, 0, 256, e.data()), 256u);
    auto rgb = [](const win::PALETTEENTRY& x) { return std::vector<int>{x.peRed, x.peGreen, x.peBlue, x.peFlags}; };
    EXPECT_EQ(rgb(e[0]), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(rgb(e[255]), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_EQ(rgb(e[7]), (std::vector<int>{255, 0, 0, 0}));
    EXPECT_EQ(rgb(e[56]), (std::vector<int>{0, 255, 0, 0}));
    EXPECT_EQ(rgb(e[192]), (std::vector<int>{0, 0, 255, 0}));
    const int redLevels[] = {0, 36, 72, 109, 145, 182, 218, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(e[static_cast<std::size_t>(i)].peRed, redLevels[i]) << i;
    const int blueLevels[] = {0, 85, 170, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e[static_cast<std::size_t>(i << 6)].peBlue, blueLevels[i]) << i;

    // A paint realises the palette and selects the previous one back.
    log.raised.clear();
    p->Repaint();
    EXPECT_EQ(log.Names(), Names{"Paint"});
    const auto stock = win::HPALETTE(win::GetStockObject(win::DEFAULT_PALETTE));
    EXPECT_EQ(win::SelectPalette(p->DeviceContext, stock, win::TRUE), stock);
}

TEST_F(PanelX, PaintSelectsThePanelsPaletteForOnPaintAndThePreviousOneBackInTheBackground)
{
    TestPanel* p = ShowPalettizedPanel();
    EventLog log(*p);
    ASSERT_TRUE(p->GLPalette);
    win::HPALETTE duringPaint;
    log.duringPaint = [&] {
        // Which palette is selected: swap the stock one in and straight back.
        duringPaint = win::SelectPalette(p->DeviceContext, Stock(), win::FALSE);
        win::SelectPalette(p->DeviceContext, duringPaint, win::FALSE);
    };
    p->Repaint();
    ASSERT_EQ(log.Names(), Names{"Paint"});
    EXPECT_EQ(duringPaint, p->GLPalette);
    EXPECT_FALSE(RealisesInForeground(p->DeviceContext));
    EXPECT_EQ(win::SelectPalette(p->DeviceContext, Stock(), win::TRUE), Stock());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PanelX, QueryNewPaletteAnswersOnlyWhatItRealisedAndPutsThePreviousPaletteBack)
{
    TestPanel* p = ShowPalettizedPanel();
    ASSERT_TRUE(p->GLPalette);
    constexpr std::intptr_t kUntouched = 12345;

    // Realising fails: reported, no answer written.
    win::fault::FailCall("RealizePalette", win::ERROR_GEN_FAILURE);
    TMessage m{win::WM_QUERYNEWPALETTE, 0, 0, kUntouched};
    p->Dispatch(&m);
    EXPECT_EQ(m.Result, kUntouched);
    EXPECT_EQ(messages.texts, Texts{"RealizePalette:31"});

    // The context cannot be made current: answered 0, silently.
    messages.texts.clear();
    win::SelectPalette(p->DeviceContext, Stock(), win::TRUE);
    win::fault::FailCall("wglMakeCurrent", win::ERROR_BUSY);
    m.Result = kUntouched;
    p->Dispatch(&m);
    EXPECT_EQ(m.Result, 0);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();

    // Realised: the palette selected before goes back as a background one.
    win::SelectPalette(p->DeviceContext, Stock(), win::TRUE);
    m.Result = kUntouched;
    p->Dispatch(&m);
    EXPECT_GE(m.Result, 0);
    EXPECT_NE(m.Result, kUntouched);
    EXPECT_FALSE(RealisesInForeground(p->DeviceContext));
    EXPECT_EQ(win::SelectPalette(p->DeviceContext, Stock(), win::TRUE), Stock());
    EXPECT_FALSE(win::wglGetCurrentContext());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PanelX, APaletteThatCannotBeBuiltFailsTheCreation)
{
    TestPanel* p = AddPanel();
    win::fault::DescribeNextFormatAsPalettized332();
    win::fault::FailCall("CreatePalette", win::ERROR_NOT_ENOUGH_MEMORY);
    form->Show();
    EXPECT_EQ(messages.texts, (Texts{"CreatePalette:8", "Open GL Context Create Failed"}));
    EXPECT_FALSE(p->GLPalette);
    EXPECT_FALSE(p->RenderingContext);
}

TEST_F(PanelX, APaletteThatCannotBeRealisedStopsThePaint)
{
    TestPanel* p = ShowPalettizedPanel();
    EventLog log(*p);
    win::fault::FailCall("RealizePalette", win::ERROR_GEN_FAILURE);
    p->Repaint();
    EXPECT_EQ(messages.texts, Texts{"RealizePalette:31"});
    EXPECT_EQ(log.Count("Paint"), 0);
    EXPECT_FALSE(win::wglGetCurrentContext());
}

TEST_F(PanelX, PaletteChangesFromItsOwnWindowAreIgnoredOthersRealiseAgain)
{
    TestPanel* p = ShowPalettizedPanel();
    ASSERT_TRUE(p->GLPalette);
    win::fault::FailCall("RealizePalette", win::ERROR_GEN_FAILURE);
    win::SendMessage(p->Hwnd(), win::WM_PALETTECHANGED, p->Hwnd().value(), 0);
    EXPECT_TRUE(messages.texts.empty());  // no realisation was attempted
    win::SendMessage(p->Hwnd(), win::WM_PALETTECHANGED, win::HWND(form->Handle()).value(), 0);
    EXPECT_EQ(messages.texts, Texts{"RealizePalette:31"});
}

// Another palette realised in the foreground takes the system palette; the
// panel answers by realising its own again and repainting.
TEST_F(PanelX, RealisingAgainRepaintsWhenEntriesMoved)
{
    TestPanel* p = ShowPalettizedPanel();
    EventLog log(*p);
    ASSERT_TRUE(p->GLPalette);
    const win::HWND formWindow(form->Handle());

    // 236 colours the 3-3-2 ramp does not have (its greens are multiples of 36 or 255).
    constexpr int kOther = 236;
    std::vector<unsigned char> buffer(sizeof(win::LOGPALETTE) + sizeof(win::PALETTEENTRY) * kOther);
    auto* description = reinterpret_cast<win::LOGPALETTE*>(buffer.data());
    description->palVersion = win::PALETTE_VERSION;
    description->palNumEntries = kOther;
    for (int i = 0; i < kOther; ++i)
        description->palPalEntry[i] = win::PALETTEENTRY{static_cast<win::BYTE>(i), 7, 3, 0};
    const win::HPALETTE other = win::CreatePalette(description);
    ASSERT_TRUE(other);
    const win::HDC formDC = win::GetDC(formWindow);
    const win::HPALETTE formPrevious = win::SelectPalette(formDC, other, win::FALSE);

    auto systemHasRampRed = [&] {
        std::vector<win::PALETTEENTRY> sys(256);
        win::GetSystemPaletteEntries(p->DeviceContext, 0, 256, sys.data());
        for (const auto& s : sys)
            if (s.peRed == 36 && s.peGreen == 0 && s.peBlue == 0)
                return true;
        return false;
    };

    // Paint whatever is pending first.
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    win::UpdateWindow(p->Hwnd());
    // The form's palettes now realise in the foreground (no X event is
    // handled from here on that could move the focus).
    win::SetFocus(formWindow);
    ASSERT_GT(win::RealizePalette(formDC), 0u);
    ASSERT_FALSE(systemHasRampRed());
    log.raised.clear();
    const win::LRESULT moved = win::SendMessage(p->Hwnd(), win::WM_QUERYNEWPALETTE, 0, 0);
    EXPECT_GT(moved, 0);
    EXPECT_TRUE(systemHasRampRed());
    win::UpdateWindow(p->Hwnd());
    EXPECT_EQ(log.Names(), Names{"Paint"});                                    // invalidated by the realisation
    EXPECT_EQ(win::SendMessage(p->Hwnd(), win::WM_QUERYNEWPALETTE, 0, 0), 0);  // nothing moves now
    win::UpdateWindow(p->Hwnd());
    EXPECT_EQ(log.Names(), Names{"Paint"});

    // The same through WM_PALETTECHANGED: ignored when the panel caused it.
    ASSERT_GT(win::RealizePalette(formDC), 0u);
    win::SendMessage(p->Hwnd(), win::WM_PALETTECHANGED, p->Hwnd().value(), 0);
    EXPECT_FALSE(systemHasRampRed());
    win::SendMessage(p->Hwnd(), win::WM_PALETTECHANGED, formWindow.value(), 0);
    EXPECT_TRUE(systemHasRampRed());
    win::UpdateWindow(p->Hwnd());
    EXPECT_EQ(log.Names(), (Names{"Paint", "Paint"}));
    EXPECT_TRUE(messages.texts.empty());

    win::SelectPalette(formDC, formPrevious, win::FALSE);
    EXPECT_TRUE(win::DeleteObject(win::HGDIOBJ(other)));
    win::ReleaseDC(formWindow, formDC);
}

// ---- Buffers, sharing, background -------------------------------------------------------------

TEST_F(PanelX, AutoSwapsAfterPaintManualLeavesItToTheApplication)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    std::uint32_t clearTo = kRed;
    bool swapInside = false;
    log.duringPaint = [&] {
        glClearColor((clearTo >> 16) / 255.0f, ((clearTo >> 8) & 0xFF) / 255.0f, (clearTo & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        if (swapInside)
            p->SwapBuffers();
    };
    // Out of the way of the other tests' windows on a shared server.
    form->SetBounds(kQuietCornerX, kQuietCornerY, 420, 320);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(p, 5, 5).has_value(); })) << "the panel never got on screen";

    p->Repaint();
    EXPECT_TRUE(ScreenShows(p, kRed));

    p->GLSwapBuffers = Manual;
    clearTo = kGreen;
    p->Repaint();
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    // Drawn, never shown. (The old frame stays unless an exposure wiped it.)
    EXPECT_NE(ScreenPixel(p, 5, 5), kGreen);

    swapInside = true;
    clearTo = kBlue;
    p->Repaint();
    EXPECT_TRUE(ScreenShows(p, kBlue));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PanelX, SharedListsAreSeenByTheOtherPanelsContext)
{
    TestPanel* first = AddPanel(10, 10, 100, 100);
    TestPanel* second = AddPanel(120, 10, 100, 100);
    TestPanel* third = AddPanel(230, 10, 100, 100);
    form->Show();

    first->MakeOpenGLPanelCurrent();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    first->MakeOpenGLPanelNotCurrent();
    third->MakeOpenGLPanelCurrent();
    const GLuint own = glGenLists(1);
    glNewList(own, GL_COMPILE);
    glEndList();
    third->MakeOpenGLPanelNotCurrent();

    EXPECT_TRUE(first->PanelShareLists(second));
    second->MakeOpenGLPanelCurrent();
    EXPECT_TRUE(glIsList(list));
    second->MakeOpenGLPanelNotCurrent();
    EXPECT_FALSE(first->PanelShareLists(third));  // it has been current, with lists of its own
    EXPECT_FALSE(first->PanelShareLists(nullptr));
    EXPECT_TRUE(messages.texts.empty());
}

// A panel that sets itself up in OnInit, as an application's scene does: a
// clear colour, depth testing, a projection and a texture.
class SetUpInInit : public TObject {
public:
    explicit SetUpInInit(TestPanel& panel) { panel.OnInit = TNotifyEvent(this, &SetUpInInit::Init); }
    static constexpr GLubyte kTexels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 99, 199, 255};
    GLuint texture = 0;

private:
    void Init(TObject*)
    {
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2.0, 2.0, -1.0, 1.0, -5.0, 5.0);
        glMatrixMode(GL_MODELVIEW);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
    }
};

TEST_F(PanelX, SharingWithAPanelSetUpInItsInitIsRefusedAndItKeepsItsState)
{
    TestPanel* first = AddPanel(10, 10, 100, 100);
    TestPanel* second = AddPanel(120, 10, 100, 100);
    SetUpInInit setUp(*second);
    form->Show();
    ASSERT_TRUE(second->RenderingContext);
    ASSERT_NE(setUp.texture, 0u);

    first->MakeOpenGLPanelCurrent();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    first->MakeOpenGLPanelNotCurrent();

    const win::HGLRC context = second->RenderingContext;
    win::SetLastError(0);
    EXPECT_FALSE(first->PanelShareLists(second));
    EXPECT_EQ(win::GetLastError(), win::ERROR_BUSY);
    EXPECT_EQ(second->RenderingContext, context);

    second->MakeOpenGLPanelCurrent();
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 0.5f);    // 2 / (right - left)
    EXPECT_FLOAT_EQ(projection[5], 1.0f);    // 2 / (top - bottom)
    EXPECT_FLOAT_EQ(projection[10], -0.2f);  // -2 / (far - near)
    EXPECT_TRUE(glIsTexture(setUp.texture));
    GLubyte texels[sizeof SetUpInInit::kTexels] = {};
    glBindTexture(GL_TEXTURE_2D, setUp.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    EXPECT_EQ(std::vector<GLubyte>(texels, texels + sizeof texels),
              std::vector<GLubyte>(std::begin(SetUpInInit::kTexels), std::end(SetUpInInit::kTexels)));
    EXPECT_FALSE(glIsList(list));  // nothing was shared
    second->MakeOpenGLPanelNotCurrent();
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PanelX, AtDesignTimeTheBackgroundIsButtonFaceAtRunTimeNothingIsErased)
{
    TestPanel* design = AddPanel(10, 10, 100, 80);
    TestPanel* running = AddPanel(120, 10, 100, 80);
    design->SetDesigning(true);
    form->Show();
    const TColor face = ColorToRGB(clBtnFace);

    for (TestPanel* p : {design, running}) {
        TCanvas* canvas = p->Canvas();
        canvas->Brush()->Color = clRed;
        EXPECT_EQ(win::SendMessage(p->Hwnd(), win::WM_ERASEBKGND, p->DeviceContext.value(), 0), 1);
        EXPECT_EQ(canvas->Brush()->Color, clRed);  // restored
    }
    EXPECT_EQ(design->Canvas()->Pixels(0, 0), face);
    EXPECT_EQ(design->Canvas()->Pixels(99, 79), face);
    EXPECT_NE(running->Canvas()->Pixels(0, 0), face);
    // What the design-time erase drew reaches the screen.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(design, 5, 5) == ColorToPixel(face); }, std::chrono::seconds(3)));
}

// ---- Display queries -------------------------------------------------------------

TEST_F(PanelX, ExtensionsAreFoundAsWholeTokensOnlyWithAContextCurrent)
{
    TestPanel* p = AddPanel();
    EventLog log(*p);
    std::string list, token;
    bool full = false, prefix = true, longer = true, empty = true, zeroCut = false, last = false;
    log.duringInit = [&] {
        const auto* l = glGetString(GL_EXTENSIONS);
        ASSERT_NE(l, nullptr);
        list = reinterpret_cast<const char*>(l);
        std::string lastToken;
        for (std::size_t pos = 0; pos < list.size();) {
            std::size_t end = list.find(' ', pos);
            if (end == std::string::npos)
                end = list.size();
            if (end > pos)
                lastToken = list.substr(pos, end - pos);
            pos = end + 1;
        }
        token = list.substr(0, list.find(' '));
        ASSERT_GT(token.size(), 1u);
        full = p->QueryOpenGLExtention(token);
        prefix = p->QueryOpenGLExtention(token.substr(0, token.size() - 1));
        longer = p->QueryOpenGLExtention(token + "X");
        empty = p->QueryOpenGLExtention("");
        zeroCut = p->QueryOpenGLExtention(token + std::string(1, '\0') + "junk");
        last = p->QueryOpenGLExtention(lastToken);
    };
    form->Show();
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(full);
    EXPECT_FALSE(prefix);
    EXPECT_FALSE(longer);
    EXPECT_TRUE(zeroCut);  // the name ends at its first zero byte
    EXPECT_TRUE(last);
    const bool listHasEmptyToken = list.front() == ' ' || list.find("  ") != std::string::npos;
    EXPECT_EQ(empty, listHasEmptyToken);
    // No context current: nothing is found.
    EXPECT_FALSE(p->QueryOpenGLExtention(token));
}

TEST_F(PanelX, DisplayDepthIsThePixmapFormatsAndOnlyItCanBeSet)
{
    TestPanel* p = AddPanel();
    // The screen's device context is released: the release told to fail is used up.
    win::fault::FailCall("ReleaseDC", win::ERROR_DC_NOT_FOUND);
    EXPECT_EQ(p->GetDisplayBPP(), 32);  // a 24-bit screen stores 32 bits per pixel
    const win::HDC screen = win::GetDC(nullptr);
    EXPECT_EQ(win::ReleaseDC(nullptr, screen), 1);
    EXPECT_TRUE(p->SetDisplayBPP(32));
    // Changed for the session only, nothing tested or stored.
    EXPECT_EQ(win::fault::LastChangeDisplaySettingsFlags(), std::optional<win::DWORD>(0));
    EXPECT_FALSE(p->SetDisplayBPP(16));
    EXPECT_FALSE(p->SetDisplayBPP(24));
    EXPECT_EQ(p->GetDisplayBPP(), 32);
}

}  // namespace
