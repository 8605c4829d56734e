// quellor-panel-demo: the OpenGL panel used as a reusable control by a
// program of its own. Shows one window with extruded 3D text and 2D text
// lines; dragging with the mouse turns the 3D text; buttons save and print
// what the panel shows. With --save or --print it does that once, without
// waiting for the user, and exits: 0 when done, 1 with one line on the
// standard error when it failed, 2 for bad arguments.
#include "DemoForm.h"
#include "Files.h"
#include "PngWriter.h"
#include "WindowBackend.h"
#include "CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
// A scripted run gives up when the panel has not painted its first frame
// after this long (a display without OpenGL, say, never paints it).
constexpr std::chrono::seconds kFirstFrameLimit{20};
constexpr std::chrono::milliseconds kPumpPause{2};

const char kHelp[] = "Usage: quellor-panel-demo [OPTION]...\n"
                     "Shows the OpenGL panel with a word in 3D and three lines of 2D text; drag\n"
                     "with the mouse to turn the word. The Save button writes what the panel\n"
                     "shows to quellor-panel-N.bmp in the current folder (the first N not yet\n"
                     "taken); the Print button prints it on the default printer.\n"
                     "\n"
                     "  --save FILE   show the panel, save what it shows to FILE, and exit; the\n"
                     "                name ends in .bmp or .png and says the format (a device\n"
                     "                or FIFO of another name gets a BMP file)\n"
                     "  --print       show the panel, print what it shows on the default\n"
                     "                printer, and exit (with --save, after saving)\n"
                     "  --help        show this text\n"
                     "  --version     show the version\n"
                     "\n"
                     "Needs an X display. Exit status: 0 done, 1 failed (the reason on the\n"
                     "standard error), 2 bad arguments.\n";

enum class SaveFormat { Bmp, Png };

struct Options {
    std::optional<std::string> save;
    SaveFormat saveFormat = SaveFormat::Bmp;
    bool print = false;
    bool help = false;
    bool version = false;
};

// The format a file name asks for by its extension, in any letter case.
std::optional<SaveFormat> FormatOfName(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "bmp")
        return SaveFormat::Bmp;
    if (ext == "png")
        return SaveFormat::Png;
    return std::nullopt;
}

// A device, FIFO or socket that exists: written directly, as BMP.
bool IsStream(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

Options Parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--print") {
            o.print = true;
        } else if (arg == "--save") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                throw UsageError{"--save needs a file name"};
            o.save = argv[++i];
            if (const std::optional<SaveFormat> format = FormatOfName(*o.save))
                o.saveFormat = *format;
            else if (!IsStream(*o.save))
                throw UsageError{"--save needs a name ending in .bmp or .png, not '" + *o.save + "'"};
        } else {
            throw UsageError{"unknown option '" + arg + "' (see --help)"};
        }
    }
    return o;
}

// A message as one line: its line breaks become spaces.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// What the program says when the X display goes away; made before anything
// can need it, because the way out below may run inside a signal handler
// (and a plain array is never destroyed under it).
char lostDisplayLine[256];

void ExitForLostDisplay() noexcept
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, lostDisplayLine, std::strlen(lostDisplayLine));
    _exit(kExitFailure);
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "quellor-panel-demo: %s\n", OneLine(message).c_str());
    return kExitFailure;
}

// A new, empty file in the system's temporary folder, removed when it goes.
class ScratchFile {
public:
    ScratchFile()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string name = std::string(dir && *dir ? dir : "/tmp") + "/quellor-panel-XXXXXX.bmp";
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0)
            throw std::runtime_error("Cannot create a temporary file: " + std::string(std::strerror(errno)));
        ::close(fd);
        name_ = std::move(name);
    }
    ~ScratchFile() { ::unlink(name_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

// Saves what the panel shows in the format asked for. The panel writes BMP
// files; for a PNG its picture is read back from one and encoded by cairo,
// then written as the panel writes its files (a failed write leaves the file
// that was there).
void Save(TOpenGLPanel& panel, const std::string& name, SaveFormat format)
{
    if (format == SaveFormat::Bmp) {
        panel.SaveOpenGLPanelToFile(name);
        return;
    }
    ScratchFile scratch;
    panel.SaveOpenGLPanelToFile(scratch.Name());
    TBitmap picture;
    picture.LoadFromFile(scratch.Name());
    const std::vector<std::uint8_t> png = EncodePng(picture.Surface());
    if (const int err = WriteFileReplacing(name, png.data(), png.size()))
        throw EFCreateError("Cannot create file \"" + name + "\". " + std::strerror(err));
}

// Shows the window, waits for the panel's first frame, then saves and/or
// prints it. Whatever the panel or the application would show in a message
// box is a failure here: there is nobody to read it.
int RunScripted(const Options& o)
{
    std::optional<std::string> firstMessage;
    // The hook and the window go on every way out, before the static
    // objects of the window layer do.
    struct Cleanup {
        MessageBoxHook previous;
        ~Cleanup()
        {
            if (DemoForm)
                DemoForm->Close();
            SetMessageBoxHook(std::move(previous));
        }
    } cleanup{SetMessageBoxHook([&firstMessage](const AnsiString& text, const AnsiString&) {
        if (!firstMessage)
            firstMessage = text;
    })};

    Application->CreateForm(DemoForm);
    DemoForm->Show();
    const auto deadline = std::chrono::steady_clock::now() + kFirstFrameLimit;
    while (DemoForm->Frames() == 0 && !firstMessage) {
        if (std::chrono::steady_clock::now() > deadline)
            return Fail("the panel did not paint within " + std::to_string(kFirstFrameLimit.count()) + " seconds");
        Application->ProcessMessages();
        if (WindowBackend::DisplayLost())
            throw EDisplayLost();
        std::this_thread::sleep_for(kPumpPause);
    }
    if (!firstMessage && o.save)
        Save(*DemoForm->Panel, *o.save, o.saveFormat);
    if (!firstMessage && o.print)
        DemoForm->Panel->PrintOpenGLPanel();
    if (firstMessage)
        return Fail(*firstMessage);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const std::optional<int> status = ReadCommandLine("quellor-panel-demo", kHelp, Parse, argc, argv, o))
        return *status;
    // The display may go away at any moment, also where nothing can return
    // (inside the GL driver): the program then ends there, with the same line.
    std::snprintf(lostDisplayLine, sizeof lostDisplayLine, "quellor-panel-demo: %s\n", EDisplayLost().what());
    WindowBackend::SetDisplayLostExit(ExitForLostDisplay);
    if (!WindowBackend::DisplayAvailable()) {
        std::fprintf(stderr, "quellor-panel-demo: needs an X display, and none could be opened (is DISPLAY set? "
                             "without a screen, run it under xvfb-run)\n");
        return kExitFailure;
    }
    const bool scripted = o.save || o.print;
    try {
        Application->Initialize();
        Application->Title = "Quellor panel demo";
        if (scripted)
            return RunScripted(o);
        Application->CreateForm(DemoForm);
        Application->Run();
    } catch (const EDisplayLost& e) {
        // Nothing can be shown any more.
        return Fail(e.what());
    } catch (const std::exception& e) {
        if (scripted)
            return Fail(e.what());
        Application->ShowException(e);
        return kExitFailure;
    }
    return 0;
}
