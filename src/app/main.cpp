// The program entry: brings up the application object, creates the main
// window and runs the message loop until the window is closed.
#include "Unit1.h"

#include <cstdio>

int main()
{
    if (!Application->DisplayAvailable()) {
        std::fprintf(stderr, "quellor: needs an X display, and none could be opened (is DISPLAY set? "
                             "without a screen, run it under xvfb-run)\n");
        return 1;
    }
    try {
        Application->Initialize();
        Application->Title = "Quellor";
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const EDisplayLost& e) {
        // Nothing can be shown any more; the forms go without touching X.
        std::fprintf(stderr, "quellor: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
