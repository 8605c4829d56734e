// Software-drawn windows on screens other than 24-bit true colour: an
// indexed-colour (8-bit PseudoColor) screen and 15/16-bit true-colour ones;
// and a 24-bit server without shared memory, where windows are read back
// through the connection.
// Each case starts an X server of its own at that depth, presents a few
// colours, and reads the window back both through the layer and, as the
// independent check, straight from X (XGetImage, with the colormap's own
// colours for an indexed screen).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "x_helpers.h"

namespace {

using namespace win;
using namespace wintest;

// An Xvfb of its own with one screen of the given depth, as DISPLAY while it
// lives; the previous DISPLAY comes back afterwards.
class PrivateServer {
public:
    explicit PrivateServer(int depth, bool sharedMemory = true)
    {
        if (const char* old = std::getenv("DISPLAY"))
            old_display_ = old;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string screen = "640x480x" + std::to_string(depth);
            if (sharedMemory) {
                execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                       "-noreset", static_cast<char*>(nullptr));
            } else {
                execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                       "-noreset", "-extension", "MIT-SHM", static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) {
            setenv("DISPLAY", (":" + number).c_str(), 1);
            started_ = true;
        }
    }
    ~PrivateServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (old_display_.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", old_display_.c_str(), 1);
        }
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    bool started() const { return started_; }

private:
    pid_t pid_ = -1;
    bool started_ = false;
    std::string old_display_;
};

// What a window shows, read with a connection of its own: each pixel turned
// into 0x00RRGGBB through the colormap (every visual class stores the colour
// of a pixel value there).
std::vector<std::uint32_t> read_from_x(::Window xid, int width, int height)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, xid, &attributes);
    XImage* image =
        XGetImage(d, xid, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> out;
    if (image) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                XColor colour{};
                colour.pixel = XGetPixel(image, x, y);
                XQueryColor(d, attributes.colormap, &colour);
                out.push_back(static_cast<std::uint32_t>(colour.red >> 8) << 16 |
                              static_cast<std::uint32_t>(colour.green >> 8) << 8 | (colour.blue >> 8));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return out;
}

// Largest difference of one channel between two colours.
int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift : {16, 8, 0}) {
        const int delta = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, delta);
    }
    return worst;
}

struct DepthCase {
    int depth;
    int tolerance;  // per channel: what the screen's channel widths lose
    bool sharedMemory = true;
};

class ScreenDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ScreenDepth, PresentedColoursShowAndReadBack)
{
    const DepthCase& c = GetParam();
    PrivateServer server(c.depth, c.sharedMemory);
    ASSERT_TRUE(server.started()) << "Xvfb did not start at depth " << c.depth;
    ASSERT_TRUE(OpenDisplay());
    struct Closer {
        ~Closer() { CloseDisplay(); }
    } closer;

    // The paving's colours, the window face, black, white and text greys.
    const std::array<std::uint32_t, 8> colours = {0xFF0000, 0x0000FF, 0xFFFF00, 0xFFFFFF,
                                                  0x000000, 0xC0C0C0, 0x808080, 0x404040};
    constexpr int kBand = 8;
    constexpr int kWidth = kBand * 8;
    constexpr int kHeight = 6;
    std::vector<std::uint32_t> buffer;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            buffer.push_back(colours[static_cast<std::size_t>(x / kBand)]);
    }

    Recorder recorder;
    const HWND h = make_window(&recorder, 10, 10, kWidth, kHeight);
    ASSERT_TRUE(h);
    ASSERT_TRUE(pump_until([&] { return recorder.count(WM_PAINT) > 0; }));
    ASSERT_TRUE(PresentPixels(h, 0, 0, kWidth, kHeight, buffer.data(), kWidth * 4));
    XSync(x11::display(), False);

    const std::vector<std::uint32_t> shown = read_from_x(x11::window_of(h), kWidth, kHeight);
    std::vector<std::uint32_t> back(buffer.size());
    ASSERT_TRUE(ReadWindowPixels(h, 0, 0, kWidth, kHeight, back.data(), kWidth * 4));
    ASSERT_EQ(shown.size(), buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        ASSERT_LE(channel_distance(shown[i], buffer[i]), c.tolerance)
            << "pixel " << i << " shows " << std::hex << shown[i] << " for " << buffer[i];
        // Widening a 5- or 6-bit channel may round the last bit either way.
        ASSERT_LE(channel_distance(back[i], shown[i]), 1) << "pixel " << i;
    }
    SetWindowUserData(h, nullptr);
    DestroyWindow(h);
}

// Once the 256 cells of an indexed screen are taken, a new colour shows as
// the nearest colour the colormap has.
TEST(IndexedScreen, FullColormapGivesTheNearestColour)
{
    PrivateServer server(8);
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(OpenDisplay());
    struct Closer {
        ~Closer() { CloseDisplay(); }
    } closer;

    // Every grey, then colours the greys cannot give.
    constexpr int kWidth = 256;
    std::vector<std::uint32_t> ramp;
    for (int row = 0; row < 2; ++row) {
        for (std::uint32_t v = 0; v < kWidth; ++v)
            ramp.push_back(row == 0 ? v * 0x010101u : (v << 16) | 0x0000FF);
    }
    Recorder recorder;
    const HWND h = make_window(&recorder, 0, 0, kWidth, 2);
    ASSERT_TRUE(h);
    ASSERT_TRUE(pump_until([&] { return recorder.count(WM_PAINT) > 0; }));
    ASSERT_TRUE(PresentPixels(h, 0, 0, kWidth, 2, ramp.data(), kWidth * 4));
    XSync(x11::display(), False);
    const std::vector<std::uint32_t> shown = read_from_x(x11::window_of(h), kWidth, 2);
    ASSERT_EQ(shown.size(), ramp.size());
    // A grey one step off a grey the screen has shows as that grey.
    const std::vector<std::uint32_t> near_grey(4, 0x7F7F80);
    ASSERT_TRUE(PresentPixels(h, 0, 0, 4, 1, near_grey.data(), 4 * 4));
    XSync(x11::display(), False);
    const std::vector<std::uint32_t> after = read_from_x(x11::window_of(h), kWidth, 1);
    ASSERT_FALSE(after.empty());
    EXPECT_LE(channel_distance(after[0], 0x7F7F80), 1) << std::hex << after[0];
    SetWindowUserData(h, nullptr);
    DestroyWindow(h);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenDepth,
                         ::testing::Values(DepthCase{8, 0}, DepthCase{15, 8}, DepthCase{16, 8},
                                           DepthCase{24, 0, false}),
                         [](const auto& info) {
                             return "depth" + std::to_string(info.param.depth) +
                                    (info.param.sharedMemory ? "" : "_without_shared_memory");
                         });

}  // namespace
