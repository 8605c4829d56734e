// quellor-panel-demo: the OpenGL panel used as a reusable control by a
// program of its own. Shows one window with extruded 3D text and 2D text
// lines; dragging with the mouse turns the 3D text.
#include "DemoForm.h"
#include "WindowBackend.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage = "usage: quellor-panel-demo [--help]\n"
                               "Shows the OpenGL panel with 3D and 2D text; drag with the mouse to turn the word.\n";

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "quellor-panel-demo: unknown option %s\n%s", argv[i], kUsage);
        return 2;
    }
    if (!WindowBackend::DisplayAvailable()) {
        std::fprintf(stderr, "quellor-panel-demo: needs an X display, and none could be opened (is DISPLAY set? "
                             "without a screen, run it under xvfb-run)\n");
        return 1;
    }
    try {
        Application->Initialize();
        Application->Title = "Quellor panel demo";
        Application->CreateForm(DemoForm);
        Application->Run();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
