// The program entry: reads the command line, brings up the application
// object, creates the main window and runs the message loop until the window
// is closed.
#include "KeyTable.h"
#include "PavingOptions.h"
#include "Unit1.h"
#include "WindowBackend.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kHelp[] = "Usage: quellor [OPTION]...\n"
                     "Shows the plane of joint angles of a two-link arm under a ceiling, paved\n"
                     "by interval analysis (red feasible, blue infeasible, yellow undecided), and\n"
                     "the arm in the configuration under the mouse.\n"
                     "\n"
                     "  --scene FILE    the arm, its limits, the ceiling and obstacles from a\n"
                     "                  scene file (see quellor-scene(5); default: the arm\n"
                     "                  under a ceiling, no obstacle)\n"
                     "  --rigorous      outward rounding: red and blue boxes are proofs\n"
                     "  --ceiling C     height of the ceiling at start (default: the scene's,\n"
                     "                  2.3)\n"
                     "  --precision E   width below which undecided boxes are not bisected\n"
                     "                  (a positive number; default 0.05)\n"
                     "  --mode 0|1      0 depth first, 1 breadth first (default 1)\n"
                     "  --play          play the first paving paint by paint at once\n"
                     "  --keys          list the window's keys, as F1 does, and exit\n"
                     "  --help          show this text\n"
                     "  --version       show the version\n"
                     "\n"
                     "Keys: Up and Down raise and lower the ceiling, Ctrl+S saves both views\n"
                     "into the current folder, Ctrl+P prints the arm's view, F1 lists the keys,\n"
                     "Ctrl+Q or Escape closes the window. In the arm's view, drag an obstacle\n"
                     "with the left button; the right button removes one or adds a disc;\n"
                     "Ctrl+Z undoes an edit of the obstacles, Ctrl+Shift+Z redoes it, F5\n"
                     "reads the scene file again.\n"
                     "Space plays the paving paint by paint (Space pauses, Right steps, End\n"
                     "finishes, + and - change the speed, M switches breadth and depth first).\n"
                     "The wheel zooms the configuration space, the middle or right button\n"
                     "drags it, Home shows the whole of it again.\n"
                     "\n"
                     "Exit status: 0 done, 1 no X display, 2 bad arguments.\n";

struct Options {
    PavingSettings settings;
    SceneChoice sceneChoice;
    bool help = false;
    bool version = false;
    bool keys = false;
};

Options Parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                throw UsageError{arg + " needs a value"};
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--version")
            o.version = true;
        else if (arg == "--play")
            o.settings.play = true;
        else if (arg == "--keys")
            o.keys = true;
        else if (!ReadSceneOption(arg, value, o.sceneChoice) &&
                 !ReadPavingOption(arg, value, o.settings.ceiling, o.settings.precision, o.settings.mode))
            throw UsageError{"unknown option '" + arg + "' (see --help)"};
    }
    o.settings.scene = LoadScene(o.sceneChoice, o.settings.ceiling);
    o.settings.sceneGiven = !o.sceneChoice.file.empty();
    o.settings.sceneChoice = o.sceneChoice;
    return o;
}

// What the program says when the X display goes away; made before anything
// can need it, because the way out below may run inside a signal handler
// (and a plain array is never destroyed under it).
char lostDisplayLine[256];

void ExitForLostDisplay() noexcept
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, lostDisplayLine, std::strlen(lostDisplayLine));
    _exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const std::optional<int> status = ReadCommandLine("quellor", kHelp, Parse, argc, argv, o))
        return *status;
    if (o.keys) {
        // F1's text, its columns separated by a tab.
        std::printf("%s\n", KeysHelpText(o.settings.scene.ceilingStep).c_str());
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    Settings = o.settings;

    // The display may go away at any moment, also where nothing can return
    // (inside the GL driver): the program then ends there, with the same line.
    std::snprintf(lostDisplayLine, sizeof lostDisplayLine, "quellor: %s\n", EDisplayLost().what());
    WindowBackend::SetDisplayLostExit(ExitForLostDisplay);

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
    } catch (const EDisplayLost&) {
        // Nothing can be shown any more; the forms go without touching X.
        std::fputs(lostDisplayLine, stderr);
        return 1;
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
