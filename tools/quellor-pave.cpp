// quellor-pave: paves the plane of joint angles as the main window does and
// writes the configuration-space image as a BMP file, without a display.
// It paints through the same function as the window's update operation, on
// an image of the window's size, with the ceiling handed to the robot test.
#include "Sivia.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
// The main window's configuration-space image is 360 x 360 pixels, one per
// degree of each angle.
constexpr int kImageSide = 360;
// The main window's ceiling at start-up.
constexpr double kDefaultCeiling = 2.3;

const char kHelp[] = "Usage: quellor-pave [OPTION]...\n"
                     "Paves the plane of joint angles of the two-link arm under a ceiling, as\n"
                     "Quellor's main window does, and writes the configuration-space image\n"
                     "(360 x 360, red feasible, blue infeasible, yellow undecided) as a BMP file.\n"
                     "\n"
                     "  --ceiling C     height of the ceiling (default 2.3)\n"
                     "  --precision E   width below which undecided boxes are not bisected\n"
                     "                  (a positive number; default 0.05)\n"
                     "  --mode 0|1      0 depth first, 1 breadth first (default 1)\n"
                     "  --max-boxes N   give up, with exit status 1, when the paving would\n"
                     "                  classify more than N boxes (default 10000000, which\n"
                     "                  keeps memory under about 1 GB)\n"
                     "  --out FILE      the image file to write (default paving.bmp); - writes\n"
                     "                  it to the standard output\n"
                     "  --stats         print the numbers of red, blue and yellow boxes and of\n"
                     "                  bisections, and the areas of the red and yellow sets\n"
                     "  --help          show this text\n"
                     "\n"
                     "Exit status: 0 done, 1 the image could not be written or the paving\n"
                     "went past its budget of boxes (an existing file is then left as it was),\n"
                     "2 bad arguments.\n";

// A progress line is shown once a paving has run this long.
constexpr std::chrono::seconds kProgressDelay{1};

struct Options {
    double ceiling = kDefaultCeiling;
    double precision = kPavingPrecision;
    int mode = kSiviaQueue;
    long long maxBoxes = kDefaultMaxBoxes;
    std::string out = "paving.bmp";
    bool stats = false;
    bool help = false;
};

struct UsageError {
    std::string message;
};

double ParseNumber(const std::string& option, const char* text)
{
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (*text == '\0' || end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        throw UsageError{option + " needs a number, not '" + text + "'"};
    return v;
}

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
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--stats") {
            o.stats = true;
        } else if (arg == "--ceiling") {
            o.ceiling = ParseNumber(arg, value());
        } else if (arg == "--precision") {
            o.precision = ParseNumber(arg, value());
            if (!(o.precision > 0))
                throw UsageError{"--precision needs a positive number, not '" + std::string(argv[i]) + "'"};
        } else if (arg == "--mode") {
            const std::string m = value();
            if (m != "0" && m != "1")
                throw UsageError{"--mode needs 0 or 1, not '" + m + "'"};
            o.mode = m == "0" ? kSiviaRecursive : kSiviaQueue;
        } else if (arg == "--max-boxes") {
            const char* text = value();
            errno = 0;
            char* end = nullptr;
            const long long n = std::strtoll(text, &end, 10);
            if (*text == '\0' || *end != '\0' || errno == ERANGE || n < 1)
                throw UsageError{"--max-boxes needs a whole number of at least 1, not '" + std::string(text) + "'"};
            o.maxBoxes = n;
        } else if (arg == "--out") {
            o.out = value();
            if (o.out.empty())
                throw UsageError{"--out needs a file name"};
        } else {
            throw UsageError{"unknown option '" + arg + "' (see --help)"};
        }
    }
    if (o.stats && o.out == "-")
        throw UsageError{"--stats and --out - cannot both write to the standard output"};
    return o;
}

// Writes the whole image to the standard output; 0 or the errno value.
int WriteStandardOutput(const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Shows on a terminal's standard error that a long paving is alive: after
// the first second, one line rewritten in place.
class ProgressLine {
public:
    ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}
    ~ProgressLine()
    {
        if (written_)
            std::fputs("\n", stderr);
    }
    void operator()(long long boxes, int depth)
    {
        if (!shown_ || std::chrono::steady_clock::now() - start_ < kProgressDelay)
            return;
        std::fprintf(stderr, "\rquellor-pave: %lld boxes, depth %d", boxes, depth);
        std::fflush(stderr);
        written_ = true;
    }

private:
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    try {
        o = Parse(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "quellor-pave: %s\n", e.message.c_str());
        return kExitUsage;
    }
    if (o.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }

    try {
        SetCeilingSource(&o.ceiling);
        TImage image(nullptr);
        image.SetBounds(0, 0, kImageSide, kImageSide);
        box domain(2, true);
        SiviaStats stats;
        PavingControl control;
        control.maxBoxes = o.maxBoxes;
        {
            ProgressLine progress;
            control.progress = [&progress](long long boxes, int depth) { progress(boxes, depth); };
            PaveConfigurationSpace(&image, domain, o.mode, o.precision, &stats, &control);
        }
        if (o.out == "-") {
            if (int err = WriteStandardOutput(image.Picture()->SaveToBytes())) {
                std::fprintf(stderr, "quellor-pave: cannot write the image to the standard output: %s\n",
                             std::strerror(err));
                return kExitFailure;
            }
        } else {
            image.Picture()->SaveToFile(o.out);
        }
        if (o.stats) {
            std::printf("red boxes: %lld\nblue boxes: %lld\nyellow boxes: %lld\nbisections: %lld\n", stats.red,
                        stats.blue, stats.yellow, stats.bisections);
            std::printf("red area: %.6f\nyellow area: %.6f\n", stats.redArea, stats.yellowArea);
        }
    } catch (const PavingTooFine& e) {
        std::fprintf(stderr, "quellor-pave: %s (--max-boxes %lld); nothing was written\n", e.what(), e.MaxBoxes());
        return kExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quellor-pave: %s\n", e.what());
        return kExitFailure;
    }
    return 0;
}
