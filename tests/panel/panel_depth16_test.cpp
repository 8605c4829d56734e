// The panel on a 16-bit (5-6-5) true-colour screen: the picture it saves
// holds the colours the screen shows, for a ramp of every channel value and
// for colours blended over others, where a frame of eight bits a channel
// would round and blend otherwise. Run on a 16-bit X server (with-xvfb with
// XVFB_DEPTH=16). The screen is read with a connection of its own (the root
// window's raw pixel values and the screen visual's masks); the saved BMP is
// decoded here from its headers.
#include "panel_test_util.h"

#include "win/x11.h"

#include "../vcl/temp_dir.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace paneltest;

namespace {

constexpr int kWidth = 256, kHeight = 48;

// A colour in the screen's terms: each channel at its own width.
struct Channels {
    unsigned r, g, b;
    bool operator==(const Channels&) const = default;
};

unsigned Field(unsigned long value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        value >>= 1;
    }
    return static_cast<unsigned>(value & mask);
}

// What the screen shows where the window lies, pixel by pixel, in the
// fields of the screen's own visual: the root window's pixels (a window of
// a deeper visual is shown through the screen's depth).
std::vector<Channels> Shown(::Window xid, int& redBits, int& greenBits, int& blueBits)
{
    std::vector<Channels> out;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return out;
    const ::Window root = DefaultRootWindow(d);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(d, xid, root, 0, 0, &x, &y, &child);
    const Visual* v = DefaultVisual(d, DefaultScreen(d));
    redBits = __builtin_popcountl(v->red_mask);
    greenBits = __builtin_popcountl(v->green_mask);
    blueBits = __builtin_popcountl(v->blue_mask);
    if (XImage* image = XGetImage(d, root, x, y, kWidth, kHeight, AllPlanes, ZPixmap)) {
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) {
                const unsigned long p = XGetPixel(image, col, row);
                out.push_back({Field(p, v->red_mask), Field(p, v->green_mask), Field(p, v->blue_mask)});
            }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return out;
}

std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// A 16-bit BMP's pixels in the fields of its masks (BI_BITFIELDS, or 5-5-5
// for BI_RGB), top row first; empty, with `why`, for any other file.
std::vector<Channels> SavedPixels(const std::string& path, std::string& why, int& redBits, int& greenBits)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        why = "not a BMP file";
        return {};
    }
    const std::uint32_t offset = Le(b, 10, 4);
    const int width = static_cast<int>(Le(b, 18, 4));
    const int height = static_cast<int>(static_cast<std::int32_t>(Le(b, 22, 4)));
    const unsigned bits = Le(b, 28, 2), compression = Le(b, 30, 4);
    if (bits != 16) {
        why = "saved with " + std::to_string(bits) + " bits a pixel on a 16-bit screen";
        return {};
    }
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (compression == 3) {
        for (int i = 0; i < 3; ++i)
            masks[i] = Le(b, 54 + 4 * static_cast<std::size_t>(i), 4);
    } else if (compression != 0) {
        why = "compression " + std::to_string(compression);
        return {};
    }
    if (width != kWidth || (height != kHeight && height != -kHeight)) {
        why = "a picture of " + std::to_string(width) + " x " + std::to_string(height);
        return {};
    }
    redBits = __builtin_popcount(masks[0]);
    greenBits = __builtin_popcount(masks[1]);
    const std::size_t stride = (static_cast<std::size_t>(width) * 2 + 3) / 4 * 4;
    std::vector<Channels> out;
    for (int y = 0; y < kHeight; ++y) {
        const int row = height > 0 ? kHeight - 1 - y : y;
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t p = Le(b, offset + static_cast<std::size_t>(row) * stride + 2 * static_cast<std::size_t>(x), 2);
            out.push_back({Field(p, masks[0]), Field(p, masks[1]), Field(p, masks[2])});
        }
    }
    return out;
}

// Draws, one pixel column each, a ramp of every value of each channel in
// the top rows, and below it colours blended at odd opacities over others.
class Ramp : public TObject {
public:
    void Paint(TObject*)
    {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);  // y down, pixel edges on whole numbers
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const auto column = [](int x, int top, int bottom) {
            glVertex2i(x, top);
            glVertex2i(x + 1, top);
            glVertex2i(x + 1, bottom);
            glVertex2i(x, bottom);
        };
        glBegin(GL_QUADS);
        for (int x = 0; x < kWidth; ++x) {
            const GLubyte v = static_cast<GLubyte>(x);
            glColor3ub(v, static_cast<GLubyte>(255 - v), static_cast<GLubyte>((v * 7) & 0xFF));
            column(x, 0, 16);
            glColor3ub(static_cast<GLubyte>((v * 3) & 0xFF), v, static_cast<GLubyte>(255 - v));
            column(x, 16, 24);
            // Under the blends below.
            glColor3ub(v, static_cast<GLubyte>(v / 2), 200);
            column(x, 24, kHeight);
        }
        glEnd();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBegin(GL_QUADS);
        for (int x = 0; x < kWidth; ++x) {
            const GLubyte v = static_cast<GLubyte>(x);
            glColor4ub(static_cast<GLubyte>(255 - v), 90, v, 77);
            column(x, 24, 40);
            // Twice over the same ground: the second blend starts from what
            // the first left in the frame.
            glColor4ub(40, static_cast<GLubyte>(v), 250, 101);
            column(x, 32, kHeight);
        }
        glEnd();
        glDisable(GL_BLEND);
        glFinish();
    }
};

// The colour bits the panel asks for: 0 leaves the panel's default (a
// format of eight bits a channel on this server, which the screen shows at
// its own depth); 16 gets a 5-6-5 format, drawn and blended at that depth.
class Panel16 : public PanelFormTest, public ::testing::WithParamInterface<int> {
protected:
    Panel16() : PanelFormTest(20, 20, kWidth + 40, kHeight + 40) {}
};

TEST_P(Panel16, SavesTheColoursTheScreenShows)
{
    ASSERT_EQ(win::GetDeviceCaps(win::GetDC(nullptr), win::BITSPIXEL), 16)
        << "this test needs a 16-bit screen (XVFB_DEPTH=16 with-xvfb)";
    MessageRecorder messages;
    auto* p = new TestPanel(form.get());
    p->SetParent(form.get());
    p->SetBounds(10, 10, kWidth, kHeight);
    if (GetParam() != 0)
        p->SetPFDNumColorBits(static_cast<std::uint8_t>(GetParam()));
    Ramp ramp;
    p->OnPaint = TNotifyEvent(&ramp, &Ramp::Paint);
    form->Show();
    std::uint32_t corner = 0;
    ASSERT_TRUE(PumpUntil([&] { return win::ReadWindowPixels(p->Hwnd(), 0, 0, 1, 1, &corner, sizeof corner) != 0; }))
        << "the panel never got on screen";
    p->Repaint();
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));

    win::PIXELFORMATDESCRIPTOR format{};
    win::DescribePixelFormat(p->DeviceContext, win::GetPixelFormat(p->DeviceContext), sizeof format, &format);
    SCOPED_TRACE(testing::Message() << "a format of " << int{format.cRedBits} << "-" << int{format.cGreenBits} << "-"
                                    << int{format.cBlueBits} << " bits, " << int{format.cAlphaBits} << " of alpha");
    if (GetParam() == 16) {
        ASSERT_EQ(format.cColorBits, 16) << "no 16-bit pixel format on this server";
    }
    int redBits = 0, greenBits = 0, blueBits = 0;
    const std::vector<Channels> shown = Shown(win::x11::window_of(p->Hwnd()), redBits, greenBits, blueBits);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kWidth * kHeight));
    ASSERT_EQ(redBits + greenBits + blueBits, 16);

    TempDir dir;
    const std::string file = dir / "panel.bmp";
    p->SaveOpenGLPanelToFile(file.c_str());
    std::string why;
    int savedRed = 0, savedGreen = 0;
    const std::vector<Channels> saved = SavedPixels(file, why, savedRed, savedGreen);
    ASSERT_EQ(saved.size(), shown.size()) << why;
    ASSERT_EQ(savedRed, redBits);
    ASSERT_EQ(savedGreen, greenBits);
    int differing = 0;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == shown[i])
            continue;
        if (++differing <= 5)
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": the screen shows " << shown[i].r << ","
                          << shown[i].g << "," << shown[i].b << ", the file holds " << saved[i].r << "," << saved[i].g
                          << "," << saved[i].b;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(messages.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(ColourBits, Panel16, ::testing::Values(0, 16));

}  // namespace
