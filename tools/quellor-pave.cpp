// quellor-pave: paves the plane of joint angles as the main window does and
// writes the paving without a display: the configuration-space image as BMP
// or PNG, the final boxes as an SVG or PDF drawing, and the boxes as a CSV
// list. Images are painted through the same function as the window's update
// operation, on an image of the window's size, with the ceiling handed to
// the robot test; drawings and lists come from the same paving, box by box.
#include "Files.h"
#include "PavingExport.h"
#include "PavingOptions.h"
#include "PlaneView.h"
#include "Sivia.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kExitFailure = 1;

const char kHelp[] = "Usage: quellor-pave [OPTION]...\n"
                     "Paves the plane of joint angles of the two-link arm under a ceiling, as\n"
                     "Quellor's main window does, and writes the configuration-space image\n"
                     "(360 x 360, red feasible, blue infeasible, yellow undecided) in the format\n"
                     "its file name asks for: .bmp or .png (the window's pixels), .svg or .pdf\n"
                     "(a drawing for documents: one rectangle per final box at its bounds, axes\n"
                     "with ticks and labels, a title and a legend).\n"
                     "\n"
                     "  --scene FILE    the arm, its limits, the ceiling and obstacles from a\n"
                     "                  scene file (see quellor-scene(5); default: the arm\n"
                     "                  under a ceiling, no obstacle)\n"
                     "  --rigorous      outward rounding: red and blue boxes are proofs\n"
                     "  --ceiling C     height of the ceiling (default: the scene's, 2.3)\n"
                     "  --precision E   width below which undecided boxes are not bisected\n"
                     "                  (a positive number; default 0.05)\n"
                     "  --mode 0|1      0 depth first, 1 breadth first (default 1)\n"
                     "  --domain X1LO,X1HI,X2LO,X2HI\n"
                     "                  pave only this box of the two angles (radians, each\n"
                     "                  side at least 3.6e-7), mapped onto the whole image\n"
                     "                  as the window's zoom shows it (default: both angles\n"
                     "                  from -pi to pi); --stats and --boxes follow it; for\n"
                     "                  .bmp and .png images only. The precision scales with\n"
                     "                  the first angle's range as the zoom scales it: it is\n"
                     "                  E x (X1HI - X1LO) / 2pi\n"
                     "  --max-boxes N   give up, with exit status 1, when the paving would\n"
                     "                  classify more than N boxes (default 10000000, which\n"
                     "                  keeps memory under about 1 GB)\n"
                     "  --jobs N        pave on N threads (default: one for each core of the\n"
                     "                  machine); the image, boxes and counts are the same\n"
                     "                  for every N\n"
                     "  --out FILE      the file to write, .bmp, .png, .svg or .pdf (default\n"
                     "                  paving.bmp); - writes a BMP to the standard output (never\n"
                     "                  to a terminal), as does a device or FIFO of another name\n"
                     "  --units deg|rad the unit of the angles on the axes of .svg and .pdf\n"
                     "                  drawings (default deg)\n"
                     "  --boxes FILE    also write the final boxes as CSV, in the order they are\n"
                     "                  classified: angle1_lo, angle1_hi, angle2_lo, angle2_hi\n"
                     "                  (radians, 17 significant digits), verdict (in, out,\n"
                     "                  undecided); - writes them to the standard output\n"
                     "  --stats         print the numbers of red, blue and yellow boxes and of\n"
                     "                  bisections, and the areas of the red and yellow sets\n"
                     "  --help          show this text\n"
                     "  --version       show the version\n"
                     "\n"
                     "Every file is written whole beside its target and put in place only when\n"
                     "all outputs were written.\n"
                     "\n"
                     "Exit status: 0 done, 1 an output could not be written or the paving went\n"
                     "past its budget of boxes (every existing file is then left as it was),\n"
                     "2 bad arguments.\n";

// A progress line is shown once a paving has run this long.
constexpr std::chrono::seconds kProgressDelay{1};

struct Options {
    double ceiling = armscene::ArmScene{}.ceilingHeight;  // the built-in scene's, as the window's
    SceneChoice sceneChoice;
    armscene::ArmScene scene;
    double precision = kPavingPrecision;
    int mode = kSiviaQueue;
    // The domain paved: the first angle's bounds, then the second's.
    std::array<double, 4> domain{-kPi, kPi, -kPi, kPi};
    bool domainGiven = false;
    long long maxBoxes = kDefaultMaxBoxes;
    int jobs = 0;  // 0: one for each core
    std::string out = "paving.bmp";
    PavingFormat format = PavingFormat::Bmp;
    AngleUnit unit = AngleUnit::Degrees;
    std::string boxes;  // empty: no list of boxes
    bool stats = false;
    bool help = false;
    bool version = false;
};

// A device, FIFO or socket that exists: written directly, as BMP (as "-"),
// whatever its name.
bool IsStream(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// A budget of boxes: decimal digits only (no sign, blank or base prefix),
// at least 1, at most the largest long long.
long long ParseMaxBoxes(const std::string& option, const char* text)
{
    const std::string digits = text;
    const bool allDigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    if (!allDigits)
        throw UsageError{option + " needs a whole number of at least 1, not '" + digits + "'"};
    long long n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error == std::errc::result_out_of_range)
        throw UsageError{option + ": '" + digits + "' is past the largest budget, " +
                         std::to_string(std::numeric_limits<long long>::max())};
    if (error != std::errc{} || end != digits.data() + digits.size() || n < 1)
        throw UsageError{option + " needs a whole number of at least 1, not '" + digits + "'"};
    return n;
}

// An area in square radians: six decimals, as always, down to a tenth;
// below, seven significant digits, which six decimals would lose in a small
// domain ("0.000000").
std::string AreaText(double area)
{
    char text[64];
    std::snprintf(text, sizeof text, area >= 0.1 || area == 0.0 ? "%.6f" : "%.7g", area);
    return text;
}

// A number of threads: a whole number from 1 to 1024.
int ParseJobs(const std::string& option, const char* text)
{
    const std::string digits = text;
    int n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || error != std::errc{} ||
        end != digits.data() + digits.size() || n < 1 || n > 1024)
        throw UsageError{option + " needs a whole number from 1 to 1024, not '" + digits + "'"};
    return n;
}

// The narrowest side of a domain: the window's finest zoom (1e-9 radian a
// pixel of the image), far above the spacing of doubles near pi (4.4e-16),
// so that the paving still has room to bisect below a pixel.
constexpr double kNarrowestSide = kFinestPixel * kImageSide;

// X1LO,X1HI,X2LO,X2HI: four finite numbers, each low bound below its high
// bound by at least kNarrowestSide.
std::array<double, 4> ParseDomain(const std::string& option, const std::string& text)
{
    const std::string usage = option + " needs four numbers X1LO,X1HI,X2LO,X2HI (radians), not '" + text + "'";
    std::array<double, 4> v{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::size_t comma = text.find(',', start);
        if ((i + 1 < v.size()) == (comma == std::string::npos))
            throw UsageError{usage};
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        errno = 0;
        v[i] = std::strtod(piece.c_str(), &end);
        if (piece.empty() || std::isspace(static_cast<unsigned char>(piece[0])) || *end != '\0' ||
            !std::isfinite(v[i]) || (errno == ERANGE && v[i] != 0.0))
            throw UsageError{usage};
        start = comma + 1;
    }
    const char* const names[] = {"X1", "X2"};
    for (int k = 0; k < 2; ++k) {
        const double lo = v[static_cast<std::size_t>(2 * k)], hi = v[static_cast<std::size_t>(2 * k + 1)];
        if (!(lo < hi))
            throw UsageError{option + ": " + names[k] + "LO must be below " + names[k] + "HI, in '" + text + "'"};
        if (!(hi - lo >= kNarrowestSide))
            throw UsageError{option + ": the side " + names[k] + "HI - " + names[k] +
                             "LO is narrower than 3.6e-07 radian, in '" + text + "'"};
    }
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
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--stats") {
            o.stats = true;
        } else if (arg == "--domain") {
            o.domain = ParseDomain(arg, value());
            o.domainGiven = true;
        } else if (arg == "--max-boxes") {
            o.maxBoxes = ParseMaxBoxes(arg, value());
        } else if (arg == "--jobs") {
            o.jobs = ParseJobs(arg, value());
        } else if (arg == "--out") {
            o.out = value();
            if (o.out.empty())
                throw UsageError{"--out needs a file name"};
        } else if (arg == "--units") {
            const std::string unit = value();
            if (unit != "deg" && unit != "rad")
                throw UsageError{"--units needs deg or rad, not '" + unit + "'"};
            o.unit = unit == "deg" ? AngleUnit::Degrees : AngleUnit::Radians;
        } else if (arg == "--boxes") {
            o.boxes = value();
            if (o.boxes.empty())
                throw UsageError{"--boxes needs a file name"};
        } else if (!ReadSceneOption(arg, value, o.sceneChoice) &&
                   !ReadPavingOption(arg, value, o.ceiling, o.precision, o.mode)) {
            throw UsageError{"unknown option '" + arg + "' (see --help)"};
        }
    }
    // An image is no text for a terminal: as compressors do, refuse rather
    // than fill the screen with binary.
    if (o.out == "-" && ::isatty(STDOUT_FILENO) == 1)
        throw UsageError{"--out - would write an image to a terminal; redirect the standard output or name a file"};
    if (o.out != "-") {
        const std::optional<PavingFormat> format = PavingFormatOfName(o.out);
        if (format)
            o.format = *format;
        else if (!IsStream(o.out))
            throw UsageError{"--out needs a name ending in .bmp, .png, .svg or .pdf, not '" + o.out + "'"};
    }
    if (o.domainGiven && (o.format == PavingFormat::Svg || o.format == PavingFormat::Pdf))
        throw UsageError{"--domain draws .bmp and .png images only, not .svg or .pdf drawings"};
    const int toStandardOutput = (o.stats ? 1 : 0) + (o.out == "-" ? 1 : 0) + (o.boxes == "-" ? 1 : 0);
    if (toStandardOutput > 1) {
        if (o.stats && o.out == "-")
            throw UsageError{"--stats and --out - cannot both write to the standard output"};
        if (o.stats)
            throw UsageError{"--stats and --boxes - cannot both write to the standard output"};
        throw UsageError{"--out - and --boxes - cannot both write to the standard output"};
    }
    o.scene = LoadScene(o.sceneChoice, o.ceiling);
    return o;
}

box DomainBox(const std::array<double, 4>& bounds)
{
    box b(2, true);
    b[1] = interval(bounds[0], bounds[1]);
    b[2] = interval(bounds[2], bounds[3]);
    return b;
}

// Writes the whole of `bytes` to the standard output; 0 or the errno value.
int WriteStandardOutput(const std::uint8_t* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// What cannot be written, for the message.
struct WriteFailure {
    std::string message;
};

std::string Destination(const std::string& name)
{
    return name == "-" ? std::string("the standard output") : "'" + name + "'";
}

// What the run writes, put in place all or nothing: every file is written
// whole beside its target first; the standard output, devices and FIFOs are
// written next; only then are the files renamed over their targets. A
// failure on the way leaves every existing file as it was.
class Outputs {
public:
    // `bytes` must stay valid until Commit.
    void Add(const std::string& name, const std::string& bytes, const char* what)
    {
        Add(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), what);
    }
    void Add(const std::string& name, const std::uint8_t* bytes, std::size_t size, const char* what)
    {
        if (name == "-") {
            standardOutput_ = Pending{name, bytes, size, what};
            return;
        }
        if (const int err = files_.Add(name, bytes, size))
            throw Failure(name, what, err);
        whats_.emplace_back(name, what);
    }
    void Commit()
    {
        if (standardOutput_) {
            const Pending& p = *standardOutput_;
            if (const int err = WriteStandardOutput(p.bytes, p.size))
                throw Failure(p.name, p.what, err);
        }
        if (const FileSetWriter::Failure failure = files_.Commit()) {
            const char* what = "output";
            for (const auto& [name, w] : whats_)
                if (name == failure.path)
                    what = w;
            throw Failure(failure.path, what, failure.error);
        }
    }

private:
    struct Pending {
        std::string name;
        const std::uint8_t* bytes;
        std::size_t size;
        const char* what;
    };
    static WriteFailure Failure(const std::string& name, const char* what, int err)
    {
        return WriteFailure{std::string("cannot write the ") + what + " to " + Destination(name) + ": " +
                            std::strerror(err)};
    }

    FileSetWriter files_;
    std::vector<std::pair<std::string, const char*>> whats_;
    std::optional<Pending> standardOutput_;
};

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
    if (const std::optional<int> status = ReadCommandLine("quellor-pave", kHelp, Parse, argc, argv, o))
        return *status;

    try {
        const FeasibilityTest test(o.scene, o.ceiling);
        const PavingOrder order = o.mode == kSiviaRecursive ? PavingOrder::DepthFirst : PavingOrder::BreadthFirst;
        PavingControl control;
        control.maxBoxes = o.maxBoxes;
        control.jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        ProgressLine progress;
        control.progress = [&progress](long long boxes, int depth) { progress(boxes, depth); };

        // Every output is made before the first is written, so that a paving
        // past its budget writes nothing. One paving gives them all: the image
        // painted as the window paints the domain, and the final boxes.
        const bool raster = o.format == PavingFormat::Bmp || o.format == PavingFormat::Png;
        // A domain is paved as the window's zoom shows it: the boundary as
        // many pixels wide as on the whole plane.
        const PlaneView view(o.domain[0], o.domain[1], o.domain[2], o.domain[3]);
        const double precision = view.ScaledPrecision(o.precision);
        TImage picture(nullptr);
        picture.SetBounds(0, 0, kImageSide, kImageSide);
        ViewPainter painter(picture, view);
        const box domain = DomainBox(o.domain);
        PavingCollector collector(domain);
        PavingObserver* collecting = !raster || !o.boxes.empty() ? &collector : nullptr;
        PavingResult result;
        if (raster) {
            result = PaveAndPaint(
                domain, test, order, precision, control, painter, [&painter] { painter.Clear(); }, collecting);
        } else {
            result = Pave(domain, test, order, precision, control, collecting);
        }
        if (result.outcome == PavingOutcome::TooFine)
            throw PavingTooFine(precision, control.maxBoxes);
        const SiviaStats& stats = result.stats;
        std::vector<std::uint8_t> image;
        if (raster)
            image = o.format == PavingFormat::Bmp ? picture.Picture()->SaveToBytes()
                                                  : EncodePng(picture.Picture()->Surface());
        const Paving& boxes = collector.Result();
        if (!raster) {
            image = EncodeVectorPaving(o.format, boxes,
                                       PavingCaption{o.ceiling, o.precision, o.unit,
                                                     std::string("quellor-pave ") + QUELLOR_VERSION, o.scene.name,
                                                     o.scene.ceilingEnabled});
            ReleaseExportCaches();
        }
        std::string csv;
        if (!o.boxes.empty())
            csv = PavedBoxesCsv(boxes);

        std::string statistics;
        if (o.stats) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "red boxes: %lld\nblue boxes: %lld\nyellow boxes: %lld\nbisections: %lld\n"
                          "red area: %s\nyellow area: %s\n",
                          stats.red, stats.blue, stats.yellow, stats.bisections, AreaText(stats.redArea).c_str(),
                          AreaText(stats.yellowArea).c_str());
            statistics = text;
        }

        Outputs outputs;
        outputs.Add(o.out, image.data(), image.size(), "image");
        if (!o.boxes.empty())
            outputs.Add(o.boxes, csv, "boxes");
        if (o.stats)
            outputs.Add("-", statistics, "statistics");
        outputs.Commit();
    } catch (const PavingTooFine& e) {
        std::fprintf(stderr, "quellor-pave: %s (--max-boxes %lld); nothing was written\n", e.what(), e.MaxBoxes());
        return kExitFailure;
    } catch (const WriteFailure& e) {
        std::fprintf(stderr, "quellor-pave: %s\n", e.message.c_str());
        return kExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quellor-pave: %s\n", e.what());
        return kExitFailure;
    }
    return 0;
}
