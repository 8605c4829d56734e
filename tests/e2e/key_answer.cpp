// Sends a key to a window and times how long the window takes to show it:
// a part of the window (clipped to it) is read before the key, then read again every
// millisecond until it differs. Prints the milliseconds from the key to the
// change; exit status 0 when the part changed, 1 when it did not within the
// limit, 2 on wrong use.
//   key_answer WINDOW_ID KEYSYM X Y WIDTH HEIGHT LIMIT_MS
// The key goes as xdotool's key --window sends it: a press and a release
// sent to the window itself.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The part's pixels, or an empty vector when the window cannot be read.
std::vector<unsigned long> Read(Display* display, Window window, int x, int y, int w, int h)
{
    std::vector<unsigned long> pixels;
    XImage* image =
        XGetImage(display, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            pixels.push_back(XGetPixel(image, i, j));
    XDestroyImage(image);
    return pixels;
}

void SendKey(Display* display, Window window, KeyCode code)
{
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.x = event.xkey.y = event.xkey.x_root = event.xkey.y_root = 1;
        event.xkey.keycode = code;
        event.xkey.same_screen = True;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: key_answer WINDOW_ID KEYSYM X Y WIDTH HEIGHT LIMIT_MS\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const KeySym sym = XStringToKeysym(argv[2]);
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]), width = std::atoi(argv[5]), height = std::atoi(argv[6]);
    const long limit = std::atol(argv[7]);
    if (sym == NoSymbol || width <= 0 || height <= 0 || limit <= 0) {
        std::fprintf(stderr, "key_answer: no such key or an empty part\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "key_answer: cannot open the display\n");
        return 2;
    }
    // The part within the window: reading past its edge is an error.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "key_answer: no such window\n");
        XCloseDisplay(display);
        return 2;
    }
    const int w = std::min(width, attributes.width - x), h = std::min(height, attributes.height - y);
    if (x < 0 || y < 0 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "key_answer: the part lies outside the window\n");
        XCloseDisplay(display);
        return 2;
    }
    const KeyCode code = XKeysymToKeycode(display, sym);
    const std::vector<unsigned long> before = Read(display, window, x, y, w, h);
    if (before.empty() || code == 0) {
        std::fprintf(stderr, "key_answer: cannot read the window or find the key\n");
        XCloseDisplay(display);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    SendKey(display, window, code);
    int status = 1;
    long elapsed = 0;
    for (;;) {
        elapsed = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        const std::vector<unsigned long> now = Read(display, window, x, y, w, h);
        if (!now.empty() && now != before) {
            status = 0;
            break;
        }
        if (elapsed >= limit)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("%ld\n", elapsed);
    XCloseDisplay(display);
    return status;
}
