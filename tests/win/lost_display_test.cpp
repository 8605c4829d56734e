// A program whose X connection is cut (the server goes away, or kills the
// client) must not be ended by the windowing library: every later call fails
// with a last-error code instead. Only where nothing can return, inside the
// GL driver, does the library take the way out the program installed. The
// connection is cut here by a second client killing this one's resources.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "win/display_lost.h"
#include "win/error.h"
#include "win/gdi.h"
#include "win/wgl.h"
#include "win/window.h"
#include "win/x11.h"

namespace {

using namespace win;

TEST(LostDisplay, CallsFailInsteadOfEndingTheProgram)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X server (run it under with-xvfb)";
    ASSERT_TRUE(OpenDisplay());
    WindowSpec spec;
    spec.style = WS_VISIBLE;
    spec.width = spec.height = 20;
    const HWND h = CreateWindow(spec);
    ASSERT_TRUE(h);
    XSync(x11::display(), False);
    EXPECT_FALSE(DisplayLost());

    Display* killer = XOpenDisplay(nullptr);
    ASSERT_NE(killer, nullptr);
    XKillClient(killer, x11::window_of(h));
    XSync(killer, False);
    XCloseDisplay(killer);

    // The first round trip finds the connection gone.
    std::uint32_t pixel = 0;
    EXPECT_FALSE(ReadWindowPixels(h, 0, 0, 1, 1, &pixel, 4));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_AVAILABLE);

    EXPECT_FALSE(OpenDisplay());
    EXPECT_FALSE(CreateWindow(spec));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_AVAILABLE);
    EXPECT_FALSE(GetDC(nullptr));
    EXPECT_TRUE(DisplayLost());
    // A message still queued is not handed out: handling it could only lead
    // to more calls that fail.
    EXPECT_TRUE(PostMessage(h, WM_USER, 0, 0));
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), -1);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(DestroyWindow(h));
    CloseDisplay();
}

// The way out a program would install; its status tells it apart from any
// other end.
constexpr int kWayOutStatus = 42;
void TakeWayOut() noexcept
{
    constexpr char kLine[] = "way out taken\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(kWayOutStatus);
}

// Has the server close this client's connection, as when it goes away.
void CutConnection(HWND h)
{
    Display* killer = XOpenDisplay(nullptr);
    ASSERT_NE(killer, nullptr);
    XKillClient(killer, x11::window_of(h));
    XSync(killer, False);
    XCloseDisplay(killer);
}

// A shown window with an OpenGL pixel format and a context current on it.
struct GlWindow {
    HWND hwnd;
    HDC dc;
    HGLRC rc;
};

GlWindow MakeCurrentGlWindow()
{
    GlWindow g{};
    WindowSpec spec;
    spec.style = WS_VISIBLE;
    spec.class_style = CS_OWNDC;
    spec.width = spec.height = 20;
    g.hwnd = CreateWindow(spec);
    g.dc = GetDC(g.hwnd);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 24;
    const int format = ChoosePixelFormat(g.dc, &pfd);
    if (format == 0 || !SetPixelFormat(g.dc, format, &pfd))
        std::_Exit(3);
    g.rc = wglCreateContext(g.dc);
    if (!g.rc || !wglMakeCurrent(g.dc, g.rc))
        std::_Exit(4);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    return g;
}

class DisplayLostExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X server (run it under with-xvfb)";
        // Each case runs in a fresh process of its own, with a connection
        // and a driver of its own.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// A connection found cut before a GLX call is a failure the caller returns
// from: the way out is not taken.
TEST_F(DisplayLostExitTest, CutBeforeAGlxCallFailsTheCall)
{
    EXPECT_EXIT(
        {
            SetDisplayLostExit(TakeWayOut);
            WindowSpec spec;
            spec.style = WS_VISIBLE;
            spec.class_style = CS_OWNDC;
            spec.width = spec.height = 20;
            const HWND h = CreateWindow(spec);
            const HDC dc = GetDC(h);
            XSync(x11::display(), False);
            CutConnection(h);
            PIXELFORMATDESCRIPTOR pfd{};
            pfd.nSize = sizeof pfd;
            pfd.nVersion = 1;
            pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
            pfd.iPixelType = PFD_TYPE_RGBA;
            // The driver's first call, which would set it up over the
            // dead connection.
            const bool failed = ChoosePixelFormat(dc, &pfd) == 0 && GetLastError() == ERROR_DEVICE_NOT_AVAILABLE;
            std::_Exit(failed && DisplayLost() ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// Xlib finding the connection cut while a context is current (where the
// driver may be talking to the server) ends the program through its way out.
TEST_F(DisplayLostExitTest, CutNoticedInsideTheDriverTakesTheWayOut)
{
    EXPECT_EXIT(
        {
            SetDisplayLostExit(TakeWayOut);
            const GlWindow g = MakeCurrentGlWindow();
            CutConnection(g.hwnd);
            XSync(x11::display(), False);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(kWayOutStatus), "^way out taken\n$");
}

// A fatal signal ends the program through the way out only when it comes
// inside the driver after the server has hung up; any other is left to the
// handling that was there before (the default, or a sanitizer's report).
TEST_F(DisplayLostExitTest, FatalSignalsTakeTheWayOutOnlyForALostDisplayInsideTheDriver)
{
    struct Case {
        const char* name;
        int signal;
        bool cut;
        bool context_current;
        bool way_out;
    };
    const Case cases[] = {
        {"segfault in the driver, server gone", SIGSEGV, true, true, true},
        {"abort in the driver, server gone", SIGABRT, true, true, true},
        {"segfault in the driver, server there", SIGSEGV, false, true, false},
        {"abort in the driver, server there", SIGABRT, false, true, false},
        {"segfault outside the driver, server gone", SIGSEGV, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&c] {
            SetDisplayLostExit(TakeWayOut);
            const GlWindow g = MakeCurrentGlWindow();
            if (!c.context_current)
                wglMakeCurrent(nullptr, nullptr);
            if (c.cut)
                CutConnection(g.hwnd);
            raise(c.signal);
            std::_Exit(0);
        };
        if (c.way_out) {
            EXPECT_EXIT(run(), ::testing::ExitedWithCode(kWayOutStatus), "^way out taken\n$");
        } else {
            // Ended, but neither by the way out nor normally.
            EXPECT_EXIT(
                run(),
                [](int status) {
                    return !(WIFEXITED(status) && (WEXITSTATUS(status) == kWayOutStatus || WEXITSTATUS(status) == 0));
                },
                "");
        }
    }
}

}  // namespace
