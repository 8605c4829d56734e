// quellor-panel-demo saving and printing what its panel shows: the scripted
// runs (--save FILE, --print) and the Save and Print buttons, on the X server
// of $DISPLAY and, for printing, a private CUPS server that each test starts
// and stops. What the panel shows is taken from a screenshot of the demo
// running on its own (ImageMagick's import), so the expectation does not come
// from the panel's own capture. Also the failures (one line on the standard
// error, exit status 1) and the command line (--help, --version, bad options).
#include "private_cups.h"
#include "../vcl/temp_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace printtest;
namespace fs = std::filesystem;

namespace {

// Where the panel is in the demo window's client area, and its size.
constexpr int kPanelX = 8, kPanelY = 8, kPanelW = 369, kPanelH = 337;
// The Save and Print buttons' middles, in the client area.
constexpr int kSaveX = 45, kSaveY = 365, kPrintX = 128, kPrintY = 365;
// The demo's background, in a corner of the panel that no text reaches.
constexpr int kBackgroundX = 360, kBackgroundY = 330;
constexpr std::uint32_t kBackground = 0x141724;
constexpr std::uint32_t kPaper = 0xFFFFFF;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How to start a program: its folder, and variables to drop.
struct Launch {
    std::string cwd;
    std::vector<std::string> unset;
    std::vector<std::pair<std::string, std::string>> set;
};

// Starts a program with its output in files; returns its process id.
pid_t Start(const std::vector<std::string>& argv, const Launch& how, const std::string& out, const std::string& err)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (!how.cwd.empty() && chdir(how.cwd.c_str()) != 0)
        _exit(127);
    for (const std::string& name : how.unset)
        unsetenv(name.c_str());
    for (const auto& [name, value] : how.set)
        setenv(name.c_str(), value.c_str(), 1);
    // The sanitizer build's leak checker stops every thread at exit and
    // reads each one's thread-local storage; in a program that has loaded
    // the GL driver it can read a garbage dynamic range there and crash
    // ("Tracer caught signal 11"), a fault of the checker's runtime. The
    // demo's leak check leaves thread-local storage out (blocks that system
    // libraries keep only there are suppressed in lsan.supp).
    if (const char* lsan = getenv("LSAN_OPTIONS"))
        setenv("LSAN_OPTIONS", (std::string(lsan) + ":use_tls=0:print_suppressions=0").c_str(), 1);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
        _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

struct Result {
    int status = -1;  // the exit status; -1 when killed by a signal
    std::string out;
    std::string err;
};

// Runs quellor-panel-demo with the arguments and waits for it.
Result RunDemo(const std::vector<std::string>& args, const Launch& how = {})
{
    TempDir logs;
    std::vector<std::string> argv{QUELLOR_PANEL_DEMO};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Start(argv, how, logs.path + "/out", logs.path + "/err");
    int raw = 0;
    Result r;
    if (pid > 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw))
        r.status = WEXITSTATUS(raw);
    r.out = ReadText(logs.path + "/out");
    r.err = ReadText(logs.path + "/err");
    return r;
}

// The demo running on its own until the object goes.
class RunningDemo {
public:
    explicit RunningDemo(const std::string& cwd)
        : pid_(Start({QUELLOR_PANEL_DEMO}, {cwd, {}, {}}, logs_.path + "/out", logs_.path + "/err"))
    {}
    ~RunningDemo()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    RunningDemo(const RunningDemo&) = delete;
    RunningDemo& operator=(const RunningDemo&) = delete;

    // The X window of the demo, once it is there; empty when none came.
    std::string Window()
    {
        const std::string list = logs_.path + "/windows";
        for (int i = 0; i < 300; ++i) {
            if (Sh("xdotool search --name '^Quellor panel demo$' > " + Quote(list) + " 2>/dev/null")) {
                std::istringstream in(ReadText(list));
                std::string id;
                if (in >> id)
                    return id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }
    std::string Errors() const { return ReadText(logs_.path + "/err"); }

private:
    TempDir logs_;
    pid_t pid_;
};

// The window's pixels as the X server shows them, by ImageMagick.
std::optional<Raster> Screenshot(const std::string& window)
{
    TempDir dir;
    const std::string file = dir.path + "/shot.ppm";
    if (!Sh("import-im6.q16 -window " + window + " -depth 8 ppm:" + Quote(file)))
        return std::nullopt;
    return ReadPpm(file);
}

Raster Crop(const Raster& r, int x0, int y0, int w, int h)
{
    Raster c;
    c.width = w;
    c.height = h;
    for (int y = y0; y < y0 + h; ++y)
        c.rgb.insert(c.rgb.end(), r.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * r.width + x0) * 3,
                     r.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * r.width + x0 + w) * 3);
    return c;
}

// A 0xRRGGBB colour as a high-colour screen holds it: the top 5 bits of red
// and blue and the top `greenBits` (5 or 6) of green, packed red first.
std::uint32_t HighColour(std::uint32_t v, int greenBits)
{
    return ((v >> 19 & 0x1F) << (greenBits + 5)) | ((v >> 8 & 0xFF) >> (8 - greenBits) << 5) | (v >> 3 & 0x1F);
}

// The panel of the demo window, once its first frame shows and stays. On a
// 16-bit screen the background is found by the colour the screen holds.
std::optional<Raster> PanelShot(const std::string& window, bool highColour = false)
{
    std::optional<Raster> last;
    for (int i = 0; i < 100; ++i) {
        const std::optional<Raster> shot = Screenshot(window);
        if (shot && shot->width >= kPanelX + kPanelW && shot->height >= kPanelY + kPanelH) {
            Raster panel = Crop(*shot, kPanelX, kPanelY, kPanelW, kPanelH);
            const std::uint32_t background = panel.At(kBackgroundX, kBackgroundY);
            const bool shown =
                highColour ? HighColour(background, 5) == HighColour(kBackground, 5) : background == kBackground;
            if (shown && last && last->rgb == panel.rgb)
                return panel;
            last = std::move(panel);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

// What the demo's panel shows, from the demo shown on its own.
std::optional<Raster> ReferencePanel(bool highColour = false)
{
    TempDir dir;
    RunningDemo demo(dir.path);
    const std::string window = demo.Window();
    if (window.empty())
        return std::nullopt;
    return PanelShot(window, highColour);
}

// An image file's pixels (BMP, PNG), decoded by ImageMagick.
std::optional<Raster> ReadImage(const std::string& path)
{
    TempDir dir;
    const std::string ppm = dir.path + "/image.ppm";
    if (!Sh("convert-im6.q16 " + Quote(path) + " -depth 8 ppm:" + Quote(ppm)))
        return std::nullopt;
    return ReadPpm(ppm);
}

// Pixels that differ between two images of the panel's size (all of them
// when the sizes differ), with the first few reported.
int Differences(const Raster& got, const Raster& want)
{
    if (got.width != want.width || got.height != want.height) {
        ADD_FAILURE() << "size " << got.width << " x " << got.height << ", not " << want.width << " x " << want.height;
        return want.width * want.height;
    }
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (got.At(x, y) != want.At(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got.At(x, y) << ", not "
                              << want.At(x, y);
    return wrong;
}

// The one line of a failure message, without its end.
void ExpectOneLineContaining(const std::string& err, const std::string& words)
{
    EXPECT_NE(err.find(words), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("quellor-panel-demo: ", 0), 0u) << err;
}

// Another program's window (cover_window) over a rectangle of the screen of
// $DISPLAY while the object lives; it goes above every window mapped after it.
class Cover {
public:
    Cover(int x, int y, int width, int height)
    {
        const std::string ready = logs_.path + "/ready";
        pid_ =
            Start({COVER_WINDOW, std::to_string(x), std::to_string(y), std::to_string(width), std::to_string(height)},
                  {}, ready, logs_.path + "/err");
        for (int i = 0; i < 100 && ReadText(ready).find("ready") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown_ = ReadText(ready).find("ready") != std::string::npos;
    }
    ~Cover()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;
    bool Shown() const { return shown_; }

private:
    TempDir logs_;
    pid_t pid_ = -1;
    bool shown_ = false;
};

// Over the demo's panel, which is near the screen's top-left corner: its
// top-left part, where the word and the text are.
constexpr int kCoverX = 0, kCoverY = 0, kCoverW = 300, kCoverH = 250;

// An X server of our own with one screen of the given geometry (such as
// "1280x1024x8"); its display name is empty when it did not start.
class PrivateXvfb {
public:
    explicit PrivateXvfb(const char* screen)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "+extension", "GLX",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char ch = 0;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~PrivateXvfb()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    std::string display;

private:
    pid_t pid_ = -1;
};

// DISPLAY names another server while the object lives, for the programs
// that the tests start.
class DisplayScope {
public:
    explicit DisplayScope(const std::string& display)
    {
        if (const char* old = std::getenv("DISPLAY"))
            old_ = old;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~DisplayScope() { setenv("DISPLAY", old_.c_str(), 1); }
    DisplayScope(const DisplayScope&) = delete;
    DisplayScope& operator=(const DisplayScope&) = delete;

private:
    std::string old_;
};

// Clicks the Save button of a running demo and reads the file it writes.
std::optional<Raster> ClickSave(const std::string& window, const std::string& file)
{
    if (!Sh("xdotool mousemove --window " + window + " " + std::to_string(kSaveX) + " " + std::to_string(kSaveY) +
            " click 1"))
        return std::nullopt;
    // A sanitizer build on a busy machine may take many seconds to render
    // and write the frame.
    for (int i = 0; i < 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fs::exists(file) && fs::file_size(file) > 0)
            return ReadImage(file);
    }
    return std::nullopt;
}

// The printed page at `dpi` has the panel at (left, top), width x height
// printer pixels large, paper around it, and each panel pixel of
// `reference`, read back at the middle of its printed square, in its place.
void ExpectPrintedPanel(const std::string& pdf, int dpi, int left, int top, int width, int height,
                        const Raster& reference)
{
    const std::optional<Raster> page = Rasterise(pdf, dpi);
    ASSERT_TRUE(page);
    const int right = left + width - 1, bottom = top + height - 1;
    for (int y : {top, top + height / 2, bottom}) {
        EXPECT_EQ(page->At(left - 1, y), kPaper) << "left of the image, row " << y;
        EXPECT_EQ(page->At(right + 1, y), kPaper) << "right of the image, row " << y;
    }
    for (int x : {left, left + width / 2, right}) {
        EXPECT_EQ(page->At(x, top - 1), kPaper) << "above the image, column " << x;
        EXPECT_EQ(page->At(x, bottom + 1), kPaper) << "below the image, column " << x;
    }
    // Each panel pixel, read back at the middle of its printed square.
    Raster printed;
    printed.width = kPanelW;
    printed.height = kPanelH;
    for (int py = 0; py < kPanelH; ++py)
        for (int px = 0; px < kPanelW; ++px) {
            const int x = left + static_cast<int>((px + 0.5) * width / kPanelW);
            const int y = top + static_cast<int>((py + 0.5) * height / kPanelH);
            const std::uint32_t v = page->At(x, y);
            printed.rgb.insert(printed.rgb.end(), {static_cast<unsigned char>(v >> 16),
                                                   static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
        }
    EXPECT_EQ(Differences(printed, reference), 0);
}

class Demo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X server (run them under with-xvfb)";
    }
};

class DemoPrinting : public Demo {
protected:
    void SetUp() override
    {
        Demo::SetUp();
        if (!PrivateCups::CanRun())
            GTEST_SKIP() << "a private CUPS server needs root here (its filters run as the lp user)";
        cups = std::make_unique<PrivateCups>();
        ASSERT_TRUE(cups->started) << "the private CUPS server did not start in " << cups->dir;
    }
    void TearDown() override { cups.reset(); }

    std::unique_ptr<PrivateCups> cups;
};

}  // namespace

// ---- The command line --------------------------------------------------------------------

TEST(DemoCommandLine, HelpVersionAndBadArguments)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // expected on the standard output (a prefix), or nothing
        std::string err;  // words expected in the one line on the standard error, or nothing
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Usage: quellor-panel-demo", ""},
        {{"--version"}, 0, std::string("quellor-panel-demo ") + EXPECTED_VERSION + "\n", ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"--save"}, 2, "", "--save needs a file name"},
        {{"--save", ""}, 2, "", "--save needs a file name"},
        {{"--save", "panel.jpg"}, 2, "", "--save needs a name ending in .bmp or .png, not 'panel.jpg'"},
        {{"--save", "panel"}, 2, "", "--save needs a name ending in .bmp or .png, not 'panel'"},
        {{"--print", "extra"}, 2, "", "unknown option 'extra'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const Result r = RunDemo(c.args, {"", {"DISPLAY"}, {}});
        EXPECT_EQ(r.status, c.status);
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        }
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            ExpectOneLineContaining(r.err, c.err);
        }
    }
    // --version prints exactly its line.
    EXPECT_EQ(RunDemo({"--version"}).out, std::string("quellor-panel-demo ") + EXPECTED_VERSION + "\n");
}

// ---- Saving ------------------------------------------------------------------------------

// The format of an image file as ImageMagick names it ("BMP3", "PNG"), or
// empty when it cannot read the file.
std::string ImageFormat(const std::string& path)
{
    TempDir dir;
    const std::string out = dir.path + "/format";
    if (!Sh("identify-im6.q16 -format %m " + Quote(path) + " > " + Quote(out) + " 2>/dev/null"))
        return "";
    return ReadText(out);
}

// --save writes what the panel shows on screen, pixel for pixel, in the
// format its name's extension asks for (any letter case), and replaces a
// file that was there.
TEST_F(Demo, SaveWritesThePanelAsItShows)
{
    const std::optional<Raster> reference = ReferencePanel();
    ASSERT_TRUE(reference) << "the demo's panel never showed its first frame";
    const std::pair<const char*, const char*> cases[] = {
        {"demo.bmp", "BMP3"},
        {"demo.png", "PNG"},
        {"demo.PNG", "PNG"},
    };
    for (const auto& [name, format] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string file = dir.path + "/" + name;
        std::ofstream(file) << "old contents";
        const Result r = RunDemo({"--save", file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
        EXPECT_EQ(ImageFormat(file), format);
        const std::optional<Raster> saved = ReadImage(file);
        ASSERT_TRUE(saved) << "not an image file that ImageMagick reads";
        EXPECT_EQ(Differences(*saved, *reference), 0);
    }
}

// The Save button writes the next free numbered file in the current folder,
// leaving files that are there alone, and the file is what the panel shows.
TEST_F(Demo, SaveButtonWritesAFreshNumberedFile)
{
    TempDir dir;
    std::ofstream(dir.path + "/quellor-panel-1.bmp") << "keep me";
    RunningDemo demo(dir.path);
    const std::string window = demo.Window();
    ASSERT_FALSE(window.empty()) << "no demo window; " << demo.Errors();
    const std::optional<Raster> shown = PanelShot(window);
    ASSERT_TRUE(shown) << "the demo's panel never showed its first frame";

    for (const char* expected : {"quellor-panel-2.bmp", "quellor-panel-3.bmp"}) {
        SCOPED_TRACE(expected);
        const std::optional<Raster> saved = ClickSave(window, dir.path + "/" + expected);
        ASSERT_TRUE(saved) << "no " << expected << " appeared; " << demo.Errors();
        EXPECT_EQ(Differences(*saved, *shown), 0);
    }
    EXPECT_EQ(ReadText(dir.path + "/quellor-panel-1.bmp"), "keep me");
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"quellor-panel-1.bmp", "quellor-panel-2.bmp", "quellor-panel-3.bmp"}));
}

// Under another program's window, or partly off the screen, --save and the
// Save button write the panel as it shows uncovered: the picture is rendered
// for the file, not read from the screen.
TEST_F(Demo, SavedPictureIsThePanelWhereverItsWindowLies)
{
    const std::optional<Raster> reference = ReferencePanel();
    ASSERT_TRUE(reference) << "the demo's panel never showed its first frame";
    TempDir dir;
    {
        SCOPED_TRACE("--save under another program's window");
        Cover cover(kCoverX, kCoverY, kCoverW, kCoverH);
        ASSERT_TRUE(cover.Shown());
        const std::string file = dir.path + "/covered.bmp";
        const Result r = RunDemo({"--save", file});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::optional<Raster> saved = ReadImage(file);
        ASSERT_TRUE(saved);
        EXPECT_EQ(Differences(*saved, *reference), 0);
    }
    {
        // A screen narrower than the window: the panel's right part is off it.
        SCOPED_TRACE("--save partly off the screen");
        PrivateXvfb narrow("320x480x24");
        ASSERT_FALSE(narrow.display.empty()) << "the narrow X server did not start";
        const std::string file = dir.path + "/narrow.bmp";
        const Result r = RunDemo({"--save", file}, {"", {}, {{"DISPLAY", narrow.display}}});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::optional<Raster> saved = ReadImage(file);
        ASSERT_TRUE(saved);
        EXPECT_EQ(Differences(*saved, *reference), 0);
    }
    {
        SCOPED_TRACE("the Save button, under another program's window and then partly off the screen");
        TempDir run;
        Cover cover(kCoverX, kCoverY, kCoverW, kCoverH);
        ASSERT_TRUE(cover.Shown());
        RunningDemo demo(run.path);
        const std::string window = demo.Window();
        ASSERT_FALSE(window.empty()) << "no demo window; " << demo.Errors();
        ASSERT_TRUE(PanelShot(window)) << "the demo's panel never showed its first frame";
        std::optional<Raster> saved = ClickSave(window, run.path + "/quellor-panel-1.bmp");
        ASSERT_TRUE(saved) << demo.Errors();
        EXPECT_EQ(Differences(*saved, *reference), 0);

        // Only the Save button's side of the window left on the screen.
        ASSERT_TRUE(Sh("xdotool windowmove " + window + " 1030 40"));
        saved = ClickSave(window, run.path + "/quellor-panel-2.bmp");
        ASSERT_TRUE(saved) << demo.Errors();
        EXPECT_EQ(Differences(*saved, *reference), 0);
    }
}

// On a high-colour screen the file is a 16-bit BMP with the 5-6-5 colour
// masks (the screen reports 16 bits per pixel at depth 15 too), each pixel
// the colour that the screen shows where the panel is, to the bits it keeps.
TEST_F(Demo, SaveOnAHighColourScreenWritesSixteenBitPixels)
{
    struct Case {
        const char* screen;
        int greenBits;  // what the screen keeps of green; 5 of red and blue
    };
    for (const Case& c : {Case{"1280x1024x16", 6}, Case{"1280x1024x15", 5}}) {
        SCOPED_TRACE(c.screen);
        PrivateXvfb server(c.screen);
        ASSERT_FALSE(server.display.empty()) << "the X server did not start";
        DisplayScope onServer(server.display);
        const std::optional<Raster> reference = ReferencePanel(true);
        ASSERT_TRUE(reference) << "the demo's panel never showed its first frame";

        TempDir dir;
        const std::string file = dir.path + "/demo16.bmp";
        const Result r = RunDemo({"--save", file});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string b = ReadText(file);
        auto u16 = [&b](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                                      << 8);
        };
        auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
        // Headers: 14 + 40 bytes, then the three masks; rows of 2 bytes a
        // pixel, padded to 4 bytes, bottom-up.
        constexpr std::size_t kOffBits = 66;
        constexpr std::size_t kStride = (kPanelW * 2 + 3) / 4 * 4;
        ASSERT_EQ(b.size(), kOffBits + kStride * kPanelH);
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(u32(2), b.size());
        EXPECT_EQ(u32(10), kOffBits);
        EXPECT_EQ(u32(14), 40u);
        EXPECT_EQ(u32(18), static_cast<std::uint32_t>(kPanelW));
        EXPECT_EQ(u32(22), static_cast<std::uint32_t>(kPanelH));
        EXPECT_EQ(u16(28), 16u);
        EXPECT_EQ(u32(30), 3u);  // BI_BITFIELDS
        EXPECT_EQ(u32(34), kStride * kPanelH);
        EXPECT_EQ(u32(54), 0xF800u);
        EXPECT_EQ(u32(58), 0x07E0u);
        EXPECT_EQ(u32(62), 0x001Fu);

        // A stored 5-6-5 word cut to the screen's bits.
        auto onScreen = [&c](std::uint32_t word) {
            return (word >> 11) << (c.greenBits + 5) | (word >> 5 & 0x3F) >> (6 - c.greenBits) << 5 | (word & 0x1F);
        };
        int wrong = 0;
        for (int y = 0; y < kPanelH; ++y)
            for (int x = 0; x < kPanelW; ++x) {
                const std::uint32_t word = u16(kOffBits + static_cast<std::size_t>(kPanelH - 1 - y) * kStride + 2 * x);
                const std::uint32_t want = HighColour(reference->At(x, y), c.greenBits);
                if (onScreen(word) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << word << ", not " << want;
            }
        EXPECT_EQ(wrong, 0);

        // Another reader takes it for the same picture.
        const std::optional<Raster> other = ReadImage(file);
        ASSERT_TRUE(other) << "not a BMP file that ImageMagick reads";
        ASSERT_EQ(other->width, kPanelW);
        ASSERT_EQ(other->height, kPanelH);
        int differ = 0;
        for (int y = 0; y < kPanelH; ++y)
            for (int x = 0; x < kPanelW; ++x)
                differ += HighColour(other->At(x, y), c.greenBits) != HighColour(reference->At(x, y), c.greenBits);
        EXPECT_EQ(differ, 0);
    }
}

// ---- Printing ----------------------------------------------------------------------------

// --print with a queue of the server as the default prints one job whose
// page shows the panel at the margin, as large as it is on a 96-pixel-per-
// inch screen at the queue's resolution, every panel pixel in its place.
TEST_F(DemoPrinting, PrintPutsThePanelOnThePageInProportion)
{
    const std::optional<Raster> reference = ReferencePanel();
    ASSERT_TRUE(reference) << "the demo's panel never showed its first frame";
    ASSERT_TRUE(cups->AddQueue("letter600", "600dpi", "Letter"));
    ASSERT_TRUE(cups->AddQueue("letter300", "300dpi", "Letter"));
    struct Case {
        const char* queue;
        int dpi;
        int left, top, width, height;
    };
    // The margin is 0.18 inch (107 printer pixels at 600 dpi, 53 at 300)
    // from the corner of Letter's printable area, (0.25, 0.5) inch from the
    // sheet's; 369 x 337 screen pixels at 96 per inch are 3.84 x 3.51 inches.
    const Case cases[] = {
        {"letter600", 600, 150 + 107, 300 + 107, 2306, 2106},
        {"letter300", 300, 75 + 53, 150 + 53, 1153, 1053},
    };
    std::size_t jobsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_TRUE(cups->SetDefault(c.queue));
        const Result r = RunDemo({"--print"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<Job> jobs = PrivateCups::Jobs();
        ASSERT_EQ(jobs.size(), jobsBefore + 1) << "one job per print";
        jobsBefore = jobs.size();
        const Job& job = jobs.back();
        EXPECT_EQ(job.printer, c.queue);
        EXPECT_NE(job.title.find("quellor-panel-demo"), std::string::npos) << job.title;
        ASSERT_EQ(PrivateCups::WaitForJob(job.id), IPP_JSTATE_COMPLETED);

        ExpectPrintedPanel(cups->Output(c.queue), c.dpi, c.left, c.top, c.width, c.height, *reference);
    }
}

// Under another program's window, --print prints the panel as it shows
// uncovered.
TEST_F(DemoPrinting, PrintUnderAnotherProgramsWindowIsThePanelUncovered)
{
    const std::optional<Raster> reference = ReferencePanel();
    ASSERT_TRUE(reference) << "the demo's panel never showed its first frame";
    ASSERT_TRUE(cups->AddQueue("letter600", "600dpi", "Letter"));
    ASSERT_TRUE(cups->SetDefault("letter600"));
    Cover cover(kCoverX, kCoverY, kCoverW, kCoverH);
    ASSERT_TRUE(cover.Shown());
    const Result r = RunDemo({"--print"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Job> jobs = PrivateCups::Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(PrivateCups::WaitForJob(jobs[0].id), IPP_JSTATE_COMPLETED);
    ExpectPrintedPanel(cups->Output("letter600"), 600, 150 + 107, 300 + 107, 2306, 2106, *reference);
}

// The Print button prints one job on the default printer.
TEST_F(DemoPrinting, PrintButtonPrintsOneJob)
{
    ASSERT_TRUE(cups->AddQueue("letter600", "600dpi", "Letter"));
    ASSERT_TRUE(cups->SetDefault("letter600"));
    TempDir dir;
    RunningDemo demo(dir.path);
    const std::string window = demo.Window();
    ASSERT_FALSE(window.empty()) << "no demo window; " << demo.Errors();
    ASSERT_TRUE(PanelShot(window)) << "the demo's panel never showed its first frame";
    ASSERT_TRUE(PrivateCups::Jobs().empty());
    ASSERT_TRUE(Sh("xdotool mousemove --window " + window + " " + std::to_string(kPrintX) + " " +
                   std::to_string(kPrintY) + " click 1"));
    std::vector<Job> jobs;
    for (int i = 0; i < 100 && jobs.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        jobs = PrivateCups::Jobs();
    }
    ASSERT_EQ(jobs.size(), 1u) << demo.Errors();
    EXPECT_EQ(PrivateCups::WaitForJob(jobs[0].id), IPP_JSTATE_COMPLETED);
    EXPECT_EQ(PrivateCups::Jobs().size(), 1u);
}

// ---- Failures ----------------------------------------------------------------------------

// A save that cannot be written, no printer, a print server that is not
// running, no display: exit status 1, the reason in one line, nothing made.
TEST_F(DemoPrinting, FailuresExitWithOneLineAndLeaveNothing)
{
    TempDir dir;
    const std::string stoppedServer = dir.path + "/stopped.sock";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Launch how;
        const char* words;
    };
    const std::vector<Case> cases = {
        {"a folder that does not exist", {"--save", dir.path + "/missing/demo.bmp"}, {}, "Cannot create file"},
        {"a folder that does not exist, PNG", {"--save", dir.path + "/missing/demo.png"}, {}, "Cannot create file"},
        {"no printer", {"--print"}, {}, "no default printer"},
        {"no print server", {"--print"}, {"", {}, {{"CUPS_SERVER", stoppedServer}}}, "Cannot reach the print server"},
        {"no display", {"--save", dir.path + "/demo.bmp"}, {"", {"DISPLAY"}, {}}, "needs an X display"},
        {"no display, printing", {"--print"}, {"", {"DISPLAY"}, {}}, "needs an X display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunDemo(c.args, c.how);
        EXPECT_EQ(r.status, 1);
        ExpectOneLineContaining(r.err, c.words);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(dir.Entries().empty());
        EXPECT_TRUE(PrivateCups::Jobs().empty());
    }
}

// A display without OpenGL (an 8-bit screen has no GLX): the panel's own
// message about the call that failed, as one line, exit status 1, no file.
TEST_F(Demo, PanelThatCannotDrawFailsWithItsMessage)
{
    PrivateXvfb eightBit("1280x1024x8");
    ASSERT_FALSE(eightBit.display.empty()) << "the 8-bit X server did not start";

    TempDir dir;
    const Result r = RunDemo({"--save", dir.path + "/demo.bmp"}, {"", {}, {{"DISPLAY", eightBit.display}}});
    EXPECT_EQ(r.status, 1);
    ExpectOneLineContaining(r.err, "ChoosePixelFormat:");
    EXPECT_TRUE(dir.Entries().empty());
}
