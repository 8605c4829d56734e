// A program whose X connection is cut (the server goes away, or kills the
// client) must not be ended by the windowing library: every later call fails
// with a last-error code instead. The connection is cut here by a second
// client killing this one's resources.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>

#include "win/error.h"
#include "win/gdi.h"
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

}  // namespace
