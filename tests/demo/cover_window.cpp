// Another program's window lying over part of the screen, as a window that
// does not belong to the program under test covers it: an override-redirect
// window (no window manager places or decorates it) of one colour, which
// goes back above every other top-level window each time one is mapped,
// moved or restacked, so it stays over windows that appear after it.
//   cover_window X Y WIDTH HEIGHT
// Prints "ready" once the window is on the screen; runs until killed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {
// A colour no test picture uses: a dull pink.
constexpr unsigned long kCoverColour = 0xC07090;
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: cover_window X Y WIDTH HEIGHT\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "cover_window: the size must be positive\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cover_window: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kCoverColour;
    attributes.event_mask = ExposureMask;
    const Window cover = XCreateWindow(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                       0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    // Every change among the top-level windows.
    XSelectInput(display, root, SubstructureNotifyMask);
    XMapRaised(display, cover);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapNotify:
        case ConfigureNotify:
        case CirculateNotify:
        case CreateNotify:
            // Another window may now lie above: go back on top (a restack of
            // the cover itself is answered once, by this raise).
            if (event.xany.window == root && event.xmap.window != cover) {
                XRaiseWindow(display, cover);
                XFlush(display);
            }
            break;
        default:
            break;
        }
    }
}
