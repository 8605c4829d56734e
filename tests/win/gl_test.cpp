// Pixel formats, rendering contexts, palettes, device capabilities and the
// fault switch, on a real X server with Mesa's GLX.
#include "x_helpers.h"  // first: gtest before the X headers and their macros

#include <GL/gl.h>
#include <GL/glx.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "win/fault.h"

namespace {

using namespace wintest;
using namespace win;

// The descriptor an OpenGL panel asks for by default: RGBA, double
// buffering, 32-bit colour and depth.
PIXELFORMATDESCRIPTOR panel_request(DWORD flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

class GlTest : public XTest {
protected:
    // A shown own-DC window with the panel's pixel format and a context.
    struct GlWindow {
        HWND hwnd;
        HDC dc;
        int format = 0;
    };

    GlWindow gl_window(Recorder* r, int x, int y, int w, int h, HWND parent = nullptr)
    {
        GlWindow g;
        g.hwnd = window(r, x, y, w, h, parent ? (WS_CHILD | WS_VISIBLE) : WS_VISIBLE, parent, CS_OWNDC);
        g.dc = GetDC(g.hwnd);
        const PIXELFORMATDESCRIPTOR pfd = panel_request();
        g.format = ChoosePixelFormat(g.dc, &pfd);
        EXPECT_GT(g.format, 0);
        EXPECT_TRUE(SetPixelFormat(g.dc, g.format, &pfd));
        return g;
    }

    // Clears the window to a colour through OpenGL and shows it.
    static void clear_to(const GlWindow& g, HGLRC rc, float r, float gr, float b)
    {
        ASSERT_TRUE(wglMakeCurrent(g.dc, rc));
        glClearColor(r, gr, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(SwapBuffers(g.dc));
        glFinish();
    }

    static std::uint32_t pixel_at(HWND h, int x, int y)
    {
        std::uint32_t p = 0xFFFFFFFF;
        EXPECT_TRUE(ReadWindowPixels(h, x, y, 1, 1, &p, 4));
        return p;
    }
};

// ---- Pixel formats -------------------------------------------------------------

TEST_F(GlTest, ChoosesTheClosestDoubleBufferedFormatAndDescribesIt)
{
    const HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    const int count = DescribePixelFormat(screen, 1, 0, nullptr);
    ASSERT_GT(count, 0);

    const PIXELFORMATDESCRIPTOR want = panel_request();
    const int chosen = ChoosePixelFormat(screen, &want);
    ASSERT_GT(chosen, 0);
    ASSERT_LE(chosen, count);
    PIXELFORMATDESCRIPTOR got{};
    EXPECT_EQ(DescribePixelFormat(screen, chosen, sizeof got, &got), count);
    EXPECT_EQ(got.nSize, sizeof got);
    EXPECT_EQ(got.nVersion, 1);
    EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
    EXPECT_TRUE(got.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_TRUE(got.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_TRUE(got.dwFlags & PFD_DRAW_TO_WINDOW);
    EXPECT_FALSE(got.dwFlags & PFD_SUPPORT_GDI);
    EXPECT_FALSE(got.dwFlags & PFD_NEED_PALETTE);  // true-colour screen
    // An 8-8-8 layout with red on top, as the screen's visual has it.
    EXPECT_EQ(got.cRedBits, 8);
    EXPECT_EQ(got.cRedShift, 16);
    EXPECT_EQ(got.cGreenShift, 8);
    EXPECT_EQ(got.cBlueShift, 0);

    // No double-buffered RGBA format comes closer to 32/32.
    auto distance = [](int have, int want_bits) {
        return have < want_bits ? 2 * (want_bits - have) : have - want_bits;
    };
    for (int i = 1; i <= count; ++i) {
        PIXELFORMATDESCRIPTOR f{};
        ASSERT_EQ(DescribePixelFormat(screen, i, sizeof f, &f), count);
        if (!(f.dwFlags & PFD_DOUBLEBUFFER) || f.iPixelType != PFD_TYPE_RGBA || f.cDepthBits == 0)
            continue;
        EXPECT_GE(distance(f.cColorBits, 32) + distance(f.cDepthBits, 32),
                  distance(got.cColorBits, 32) + distance(got.cDepthBits, 32))
            << "format " << i;
    }

    // Single buffering for drawing with both GDI and OpenGL.
    const PIXELFORMATDESCRIPTOR gdi = panel_request(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI);
    const int single = ChoosePixelFormat(screen, &gdi);
    ASSERT_GT(single, 0);
    DescribePixelFormat(screen, single, sizeof got, &got);
    EXPECT_FALSE(got.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_TRUE(got.dwFlags & PFD_SUPPORT_GDI);

    // A short buffer gets only its share.
    PIXELFORMATDESCRIPTOR partial{};
    partial.cColorBits = 0xEE;
    EXPECT_EQ(DescribePixelFormat(screen, chosen, 8, &partial), count);
    EXPECT_EQ(partial.nSize, sizeof partial);
    EXPECT_EQ(partial.cColorBits, 0xEE);

    EXPECT_EQ(DescribePixelFormat(screen, 0, sizeof got, &got), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DescribePixelFormat(screen, count + 1, sizeof got, &got), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(GlTest, FormatsNoConfigurationMeetsAreRefused)
{
    const HDC screen = GetDC(nullptr);
    PIXELFORMATDESCRIPTOR index = panel_request();
    index.iPixelType = PFD_TYPE_COLORINDEX;  // a 24-bit screen has no colour-index formats
    EXPECT_EQ(ChoosePixelFormat(screen, &index), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    const PIXELFORMATDESCRIPTOR stereo = panel_request(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_STEREO);
    EXPECT_EQ(ChoosePixelFormat(screen, &stereo), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    ReleaseDC(nullptr, screen);
}

TEST_F(GlTest, SettingTheFormatOnceRecreatesTheWindowWithItsVisual)
{
    Recorder top_r, r, kid_r;
    const HWND top = window(&top_r, 0, 0, 200, 200);
    const HWND h = window(&r, 10, 10, 120, 100, WS_CHILD, top, CS_OWNDC);  // hidden, as at WM_CREATE
    const HWND kid = window(&kid_r, 5, 5, 10, 10, WS_CHILD | WS_VISIBLE, h);
    const HDC dc = GetDC(h);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDC(h), dc);  // own device context
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    EXPECT_TRUE(WindowFromDC(dc) == h);
    EXPECT_EQ(GetPixelFormat(dc), 0);

    const PIXELFORMATDESCRIPTOR pfd = panel_request();
    const int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_GT(format, 0);
    const ::Window before = x11::window_of(h);
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    EXPECT_EQ(GetPixelFormat(dc), format);

    Display* d = x11::display();
    XWindowAttributes attrs;
    ASSERT_TRUE(XGetWindowAttributes(d, x11::window_of(h), &attrs));
    EXPECT_EQ(XVisualIDFromVisual(attrs.visual), x11::visual_of_pixel_format(format));
    if (x11::window_of(h) != before) {
        // Same handle, new X window: the old one is gone, the child moved over.
        ::Window root, parent, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(d, x11::window_of(kid), &root, &parent, &kids, &n);
        if (kids)
            XFree(kids);
        EXPECT_EQ(parent, x11::window_of(h));
        x11::ErrorTrap trap;
        XGetWindowAttributes(d, before, &attrs);
        EXPECT_FALSE(trap.ok());
    }
    EXPECT_TRUE(IsWindow(h));

    // The re-created window is a working window: shown, it is painted.
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(wait_painted(r));

    // Only once, whatever the format.
    EXPECT_FALSE(SetPixelFormat(dc, format, &pfd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_FALSE(SetPixelFormat(dc, format == 1 ? 2 : 1, &pfd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);

    // Not for the screen, not out of range.
    const HDC screen = GetDC(nullptr);
    EXPECT_FALSE(SetPixelFormat(screen, format, &pfd));
    ReleaseDC(nullptr, screen);
    Recorder other_r;
    const HWND other = window(&other_r, 0, 0, 10, 10, 0);
    const HDC other_dc = GetDC(other);
    EXPECT_FALSE(SetPixelFormat(other_dc, 100000, &pfd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(ReleaseDC(other, other_dc), 1);
    EXPECT_EQ(ReleaseDC(other, other_dc), 0);  // a common context goes with its release
}

// ---- Contexts ------------------------------------------------------------------

TEST_F(GlTest, ContextDrawsMakesCurrentReleasesAndDeletes)
{
    Recorder r;
    const GlWindow g = gl_window(&r, 30, 30, 64, 64);
    ASSERT_TRUE(wait_painted(r));
    const HGLRC rc = wglCreateContext(g.dc);
    ASSERT_TRUE(rc);
    EXPECT_FALSE(wglGetCurrentContext());

    clear_to(g, rc, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), g.dc);
    EXPECT_NE(glXGetCurrentContext(), nullptr);
    EXPECT_EQ(pixel_at(g.hwnd, 10, 10), 0x0000FF00u);

    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(wglGetCurrentContext());
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));  // releasing nothing is fine

    clear_to(g, rc, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(pixel_at(g.hwnd, 10, 10), 0x000000FFu);
    EXPECT_TRUE(wglDeleteContext(rc));  // current: released first
    EXPECT_FALSE(wglGetCurrentContext());
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(rc));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(wglMakeCurrent(g.dc, rc));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(GlTest, ContextsRefuseWindowsWithoutOrWithAnotherFormat)
{
    Recorder r, plain_r, other_r;
    const GlWindow g = gl_window(&r, 0, 0, 32, 32);
    const HGLRC rc = wglCreateContext(g.dc);
    ASSERT_TRUE(rc);

    const HWND plain = window(&plain_r, 40, 0, 32, 32, WS_VISIBLE, nullptr, CS_OWNDC);
    const HDC plain_dc = GetDC(plain);
    EXPECT_FALSE(wglCreateContext(plain_dc));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);

    // A window of another (single-buffered) format.
    const HWND other = window(&other_r, 80, 0, 32, 32, WS_VISIBLE, nullptr, CS_OWNDC);
    const HDC other_dc = GetDC(other);
    const PIXELFORMATDESCRIPTOR single = panel_request(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI);
    const int single_format = ChoosePixelFormat(other_dc, &single);
    ASSERT_NE(single_format, g.format);
    ASSERT_TRUE(SetPixelFormat(other_dc, single_format, &single));

    ASSERT_TRUE(wglMakeCurrent(g.dc, rc));
    EXPECT_FALSE(wglMakeCurrent(other_dc, rc));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_FALSE(wglGetCurrentContext());  // a failure leaves nothing current
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_TRUE(SwapBuffers(other_dc));  // single-buffered: nothing to swap
    EXPECT_TRUE(wglDeleteContext(rc));
}

TEST_F(GlTest, AContextCurrentOnAnotherThreadIsBusy)
{
    Recorder r;
    const GlWindow g = gl_window(&r, 0, 0, 32, 32);
    const HGLRC rc = wglCreateContext(g.dc);
    ASSERT_TRUE(rc);

    std::mutex m;
    std::condition_variable cv;
    int stage = 0;  // 1: made current there; 2: may release
    bool made = false;
    std::thread other([&] {
        made = wglMakeCurrent(g.dc, rc);
        {
            std::lock_guard lock(m);
            stage = 1;
        }
        cv.notify_all();
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return stage == 2; });
        wglMakeCurrent(nullptr, nullptr);
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return stage == 1; });
    }
    ASSERT_TRUE(made);
    EXPECT_FALSE(wglMakeCurrent(g.dc, rc));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_FALSE(wglDeleteContext(rc));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    {
        std::lock_guard lock(m);
        stage = 2;
    }
    cv.notify_all();
    other.join();
    EXPECT_TRUE(wglMakeCurrent(g.dc, rc));
    EXPECT_TRUE(wglDeleteContext(rc));
}

TEST_F(GlTest, SharingListsWorksOnlyForAContextNeverMadeCurrent)
{
    Recorder r;
    const GlWindow g = gl_window(&r, 0, 0, 32, 32);
    const HGLRC first = wglCreateContext(g.dc);
    const HGLRC fresh = wglCreateContext(g.dc);
    const HGLRC used_empty = wglCreateContext(g.dc);
    const HGLRC used_full = wglCreateContext(g.dc);
    ASSERT_TRUE(first && fresh && used_empty && used_full);

    ASSERT_TRUE(wglMakeCurrent(g.dc, first));
    const GLuint list = glGenLists(1);
    ASSERT_NE(list, 0u);
    glNewList(list, GL_COMPILE);
    glEnd();
    glEndList();

    ASSERT_TRUE(wglMakeCurrent(g.dc, used_full));
    const GLuint own = glGenLists(1);
    glNewList(own, GL_COMPILE);
    glEndList();
    ASSERT_TRUE(wglMakeCurrent(g.dc, first));

    // Never current: shares; the first context stays current.
    EXPECT_TRUE(wglShareLists(first, fresh));
    EXPECT_EQ(wglGetCurrentContext(), first);
    ASSERT_TRUE(wglMakeCurrent(g.dc, fresh));
    EXPECT_TRUE(glIsList(list));

    // Made current once, with a setting and no list: refused, and left as it
    // was (the same GLX context, still current, its setting kept).
    ASSERT_TRUE(wglMakeCurrent(g.dc, used_empty));
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    const GLXContext glx_before = glXGetCurrentContext();
    SetLastError(0);
    EXPECT_FALSE(wglShareLists(first, used_empty));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_EQ(wglGetCurrentContext(), used_empty);
    EXPECT_EQ(glXGetCurrentContext(), glx_before);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[1], 0.5f);
    EXPECT_FALSE(glIsList(list));
    // Not current any more, still refused.
    ASSERT_TRUE(wglMakeCurrent(g.dc, first));
    EXPECT_FALSE(wglShareLists(first, used_empty));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);

    // Holding lists of its own: refused.
    EXPECT_FALSE(wglShareLists(first, used_full));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_EQ(wglGetCurrentContext(), first);  // what was current stays current

    EXPECT_FALSE(wglShareLists(first, HGLRC{std::uintptr_t{0x7FFFFFF}}));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    for (HGLRC c : {first, fresh, used_empty, used_full})
        EXPECT_TRUE(wglDeleteContext(c));
}

TEST_F(GlTest, DestroyingTheWindowReleasesItsCurrentContext)
{
    Recorder r;
    const GlWindow g = gl_window(&r, 0, 0, 32, 32);
    const HGLRC rc = wglCreateContext(g.dc);
    ASSERT_TRUE(wglMakeCurrent(g.dc, rc));
    ASSERT_TRUE(DestroyWindow(g.hwnd));
    EXPECT_FALSE(wglGetCurrentContext());
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_EQ(ReleaseDC(g.hwnd, g.dc), 0);
    EXPECT_TRUE(wglDeleteContext(rc));
}

// ---- Palettes ------------------------------------------------------------------

// The palette an OpenGL panel builds for an 8-bit 3-3-2 format.
std::vector<unsigned char> ramp_332_description()
{
    constexpr int n = 256;
    std::vector<unsigned char> buffer(8 + 4 * n);
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = n;
    PALETTEENTRY* e = lp->palPalEntry;
    for (int i = 0; i < n; ++i) {
        e[i].peRed = static_cast<BYTE>(((i >> 0) & 7) * 255 / 7);
        e[i].peGreen = static_cast<BYTE>(((i >> 3) & 7) * 255 / 7);
        e[i].peBlue = static_cast<BYTE>(((i >> 6) & 3) * 255 / 3);
        e[i].peFlags = 0;
    }
    return buffer;
}

TEST_F(GlTest, RealisingFillsTheSystemPaletteOnceAndTellsTopLevelWindows)
{
    Recorder a_r, b_r, child_r;
    const HWND a = window(&a_r, 0, 0, 50, 50);
    ASSERT_TRUE(window(&b_r, 60, 0, 50, 50));
    const HWND child = window(&child_r, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, a, CS_OWNDC);
    const HDC dc = GetDC(child);

    const auto description = ramp_332_description();
    const HPALETTE ramp = CreatePalette(reinterpret_cast<const LOGPALETTE*>(description.data()));
    ASSERT_TRUE(ramp);
    const HPALETTE stock(GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectPalette(dc, ramp, TRUE), stock);

    // The system palette is the process's: this expects none realised before
    // (ctest runs each test in a process of its own).
    // 8 of the ramp's colours are static colours; 236 free entries take as
    // many others; the remaining 12 share the nearest.
    EXPECT_EQ(RealizePalette(dc), 236u);
    EXPECT_EQ(RealizePalette(dc), 0u);
    std::vector<PALETTEENTRY> sys(SYSTEM_PALETTE_SIZE);
    ASSERT_EQ(GetSystemPaletteEntries(dc, 0, SYSTEM_PALETTE_SIZE, sys.data()), 256u);
    EXPECT_EQ(sys[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(sys[255], (PALETTEENTRY{255, 255, 255, 0}));
    EXPECT_EQ(sys[249], (PALETTEENTRY{255, 0, 0, 0}));
    EXPECT_EQ(sys[10], (PALETTEENTRY{36, 0, 0, 0}));  // the first colour not among the static ones

    // Every top-level window hears of the change once, naming the cause.
    pump_for(std::chrono::milliseconds(50));
    ASSERT_EQ(a_r.count(WM_PALETTECHANGED), 1u);
    ASSERT_EQ(b_r.count(WM_PALETTECHANGED), 1u);
    EXPECT_EQ(HWND(b_r.of(WM_PALETTECHANGED)[0].wParam), child);
    EXPECT_EQ(child_r.count(WM_PALETTECHANGED), 0u);

    // The stock palette only holds static colours.
    EXPECT_EQ(SelectPalette(dc, stock, FALSE), ramp);
    EXPECT_EQ(RealizePalette(dc), 0u);

    // Deleting a selected palette gives the context the default one back.
    SelectPalette(dc, ramp, FALSE);
    EXPECT_TRUE(DeleteObject(ramp));
    EXPECT_EQ(SelectPalette(dc, stock, FALSE), stock);
    EXPECT_FALSE(DeleteObject(ramp));
    EXPECT_EQ(RealizePalette(HDC{std::uintptr_t{0x7FFFFFF}}), GDI_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(GlTest, TheActiveWindowsPaletteTakesOverTheSystemPalette)
{
    Recorder a_r, b_r;
    const HWND a = window(&a_r, 0, 0, 50, 50, WS_VISIBLE, nullptr, CS_OWNDC);
    const HWND b = window(&b_r, 60, 0, 50, 50, WS_VISIBLE, nullptr, CS_OWNDC);
    ASSERT_TRUE(wait_painted(b_r));
    const HDC a_dc = GetDC(a);
    const HDC b_dc = GetDC(b);

    const auto description = ramp_332_description();
    const HPALETTE ramp = CreatePalette(reinterpret_cast<const LOGPALETTE*>(description.data()));
    // 200 greys that the ramp does not have.
    std::vector<unsigned char> grey_buffer(8 + 4 * 200);
    auto* greys = reinterpret_cast<LOGPALETTE*>(grey_buffer.data());
    greys->palVersion = 0x300;
    greys->palNumEntries = 200;
    for (int i = 0; i < 200; ++i) {
        const auto v = static_cast<BYTE>(20 + i);
        greys->palPalEntry[i] = PALETTEENTRY{v, v, static_cast<BYTE>(v + 1), 0};
    }
    const HPALETTE grey = CreatePalette(greys);
    ASSERT_TRUE(ramp && grey);

    SelectPalette(a_dc, ramp, FALSE);
    SelectPalette(b_dc, grey, FALSE);
    // Make sure the ramp is in the system palette; it may already be.
    RealizePalette(a_dc);

    // b becomes the active window: it is asked to realise its palette.
    b_r.log.clear();
    OtherClient wm;
    XSetInputFocus(wm.get(), x11::window_of(b), RevertToParent, CurrentTime);
    XSync(wm.get(), False);
    ASSERT_TRUE(pump_until([&] { return b_r.count(WM_QUERYNEWPALETTE) == 1; }));
    EXPECT_EQ(GetFocus(), b);

    // In the foreground its greys evict the ramp's colours ...
    EXPECT_EQ(RealizePalette(b_dc), 200u);
    // ... and in the background the ramp finds no free entry any more.
    SelectPalette(a_dc, ramp, TRUE);
    EXPECT_EQ(RealizePalette(a_dc), 0u);
    // Realised in the foreground again: nothing changes.
    EXPECT_EQ(RealizePalette(b_dc), 0u);
    DeleteObject(ramp);
    DeleteObject(grey);
}

// ---- Device capabilities and display modes -------------------------------------

TEST_F(GlTest, DeviceCapsDescribeTheScreen)
{
    Display* d = x11::display();
    int bpp = 0, n = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &n);
    for (int i = 0; i < n; ++i) {
        if (formats[i].depth == DefaultDepth(d, DefaultScreen(d)))
            bpp = formats[i].bits_per_pixel;
    }
    XFree(formats);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), bpp);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);  // the test server is 24 bits deep
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), DisplayWidth(d, DefaultScreen(d)));
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), DisplayHeight(d, DefaultScreen(d)));
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 0);  // released
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(GlTest, OnlyTheCurrentDisplayModeIsAccepted)
{
    const HDC screen = GetDC(nullptr);
    const auto bpp = static_cast<DWORD>(GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    struct Case {
        DWORD fields;
        DWORD bits;
        DWORD width;
        WORD size;
        DWORD flags;
        LONG expected;
    };
    const Case cases[] = {
        {DM_BITSPERPEL, bpp, 0, sizeof(DEVMODE), 0, DISP_CHANGE_SUCCESSFUL},
        {DM_BITSPERPEL, 16, 0, sizeof(DEVMODE), 0, DISP_CHANGE_BADMODE},
        {DM_BITSPERPEL, 8, 0, sizeof(DEVMODE), 0, DISP_CHANGE_BADMODE},
        {DM_BITSPERPEL, 24, 0, sizeof(DEVMODE), 0, DISP_CHANGE_BADMODE},
        {DM_BITSPERPEL, bpp, 0, sizeof(DEVMODE), CDS_TEST, DISP_CHANGE_SUCCESSFUL},
        {DM_BITSPERPEL | DM_PELSWIDTH, bpp, 1280, sizeof(DEVMODE), 0, DISP_CHANGE_SUCCESSFUL},
        {DM_BITSPERPEL | DM_PELSWIDTH, bpp, 640, sizeof(DEVMODE), 0, DISP_CHANGE_BADMODE},
        {0, 16, 0, sizeof(DEVMODE), 0, DISP_CHANGE_SUCCESSFUL},  // bits not named: not looked at
        {DM_BITSPERPEL, bpp, 0, sizeof(DEVMODE), 0x1000, DISP_CHANGE_BADFLAGS},
        {DM_BITSPERPEL, bpp, 0, 40, 0, DISP_CHANGE_BADPARAM},
    };
    for (const Case& c : cases) {
        DEVMODE mode{};
        mode.dmSize = c.size;
        mode.dmFields = c.fields;
        mode.dmBitsPerPel = c.bits;
        mode.dmPelsWidth = c.width;
        EXPECT_EQ(ChangeDisplaySettings(&mode, c.flags), c.expected)
            << "fields " << c.fields << " bits " << c.bits << " width " << c.width << " flags " << c.flags;
    }
    EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

// ---- Fault switch ----------------------------------------------------------------

TEST_F(GlTest, FaultSwitchFailsNamedCallsOnceOrAlways)
{
    fault::Scope faults;
    Recorder r;
    const GlWindow g = gl_window(&r, 0, 0, 32, 32);
    const HGLRC rc = wglCreateContext(g.dc);
    ASSERT_TRUE(rc);

    ASSERT_TRUE(fault::FailCall("wglDeleteContext", 6));
    EXPECT_FALSE(wglDeleteContext(rc));
    EXPECT_EQ(GetLastError(), 6u);
    EXPECT_TRUE(wglMakeCurrent(g.dc, rc));  // the context survived
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));

    ASSERT_TRUE(fault::FailCall("ReleaseDC", 1425));
    EXPECT_EQ(ReleaseDC(g.hwnd, g.dc), 0);
    EXPECT_EQ(ReleaseDC(g.hwnd, g.dc), 1);  // once only

    // A made-up failure leaves what a real one leaves: nothing current.
    ASSERT_TRUE(wglMakeCurrent(g.dc, rc));
    ASSERT_TRUE(fault::FailCall("wglMakeCurrent", 2000, fault::Times::EveryCall));
    EXPECT_FALSE(wglMakeCurrent(g.dc, rc));
    EXPECT_FALSE(wglGetCurrentContext());
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglMakeCurrent(g.dc, rc));
    EXPECT_EQ(GetLastError(), 2000u);
    fault::Clear();
    EXPECT_TRUE(wglMakeCurrent(g.dc, rc));
    EXPECT_TRUE(wglDeleteContext(rc));

    // A failing SetPixelFormat leaves the window without a format.
    Recorder r2;
    const HWND h = window(&r2, 40, 0, 32, 32, WS_VISIBLE, nullptr, CS_OWNDC);
    const HDC dc = GetDC(h);
    const PIXELFORMATDESCRIPTOR pfd = panel_request();
    const int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_TRUE(fault::FailCall("SetPixelFormat", 2000));
    EXPECT_FALSE(SetPixelFormat(dc, format, &pfd));
    EXPECT_EQ(GetPixelFormat(dc), 0);
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));

    ASSERT_TRUE(fault::FailCall("RealizePalette", 87));
    EXPECT_EQ(RealizePalette(dc), GDI_ERROR);
    EXPECT_EQ(GetLastError(), 87u);
    EXPECT_EQ(RealizePalette(dc), 0u);

    ASSERT_TRUE(fault::FailCall("wglCreateContext", 8));
    EXPECT_FALSE(wglCreateContext(dc));
    EXPECT_EQ(GetLastError(), 8u);

    EXPECT_FALSE(fault::FailCall("NoSuchCall", 1));
}

TEST_F(GlTest, FaultSwitchDescribesTheNextFormatAsAPalettized332One)
{
    fault::Scope faults;
    const HDC screen = GetDC(nullptr);
    const PIXELFORMATDESCRIPTOR want = panel_request();
    const int format = ChoosePixelFormat(screen, &want);
    PIXELFORMATDESCRIPTOR real{};
    DescribePixelFormat(screen, format, sizeof real, &real);

    fault::DescribeNextFormatAsPalettized332();
    EXPECT_GT(DescribePixelFormat(screen, format, 0, nullptr), 0);  // counting does not use it up
    PIXELFORMATDESCRIPTOR p{};
    DescribePixelFormat(screen, format, sizeof p, &p);
    EXPECT_EQ(p.iPixelType, PFD_TYPE_RGBA);
    EXPECT_TRUE(p.dwFlags & PFD_NEED_PALETTE);
    EXPECT_EQ(p.cColorBits, 8);
    EXPECT_EQ(p.cRedBits, 3);
    EXPECT_EQ(p.cRedShift, 0);
    EXPECT_EQ(p.cGreenBits, 3);
    EXPECT_EQ(p.cGreenShift, 3);
    EXPECT_EQ(p.cBlueBits, 2);
    EXPECT_EQ(p.cBlueShift, 6);
    EXPECT_EQ(p.cAlphaBits, 0);
    EXPECT_EQ(p.cDepthBits, real.cDepthBits);
    EXPECT_EQ(p.dwFlags & ~PFD_NEED_PALETTE, real.dwFlags);

    DescribePixelFormat(screen, format, sizeof p, &p);  // once only
    EXPECT_EQ(std::memcmp(&p, &real, sizeof p), 0);
    ReleaseDC(nullptr, screen);
}

}  // namespace
