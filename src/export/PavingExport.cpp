// Pavings written as PNG, SVG, PDF and CSV through cairo's surfaces.
#include "PavingExport.h"

#include "Arm.h"
#include "CairoBytes.h"
#include "quellor_version.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Significant digits that bring a double back unchanged.
constexpr int kRoundTripDigits = 17;
// Line widths, in points: the frame around the plot and its ticks.
constexpr double kFrameWidth = 0.75;
constexpr double kTickWidth = 0.5;
// Ticks point outward from the plot's left and bottom edges, so that they
// cover no box; labelled ones are longer.
constexpr double kMajorTick = 4.0;
constexpr double kMinorTick = 2.0;
// Between a tick's end and its label.
constexpr double kTickLabelGap = 2.5;
// Font sizes, in points.
constexpr double kTitleSize = 13.0;
constexpr double kLegendSize = 10.0;
constexpr double kTickLabelSize = 8.0;
constexpr double kAxisTitleSize = 9.0;
// Baselines of the title and of the line under it, above the plot.
constexpr double kTitleRise = 24.0;
constexpr double kSubtitleRise = 8.0;
// The first angle's title: its baseline below the plot. The second angle's
// title, turned a quarter left: its baseline left of the plot.
constexpr double kXTitleDrop = 31.0;
constexpr double kYTitleIndent = 40.0;
// The legend: its swatches' top below the plot, their side and the gaps.
constexpr double kLegendDrop = 46.0;
constexpr double kSwatchSide = 10.0;
constexpr double kLegendGap = 16.0;
// Between a legend swatch and its text; the text's baseline above the
// swatch's bottom.
constexpr double kSwatchTextGap = 4.0;
constexpr double kSwatchTextRise = 1.0;
const char kFontFace[] = "sans-serif";
// Text written as typeset: the minus sign (U+2212), pi and the degree sign.
const char kMinusSign[] = "\xE2\x88\x92";
const char kPiSign[] = "\xCF\x80";
const char kDegreeSign[] = "\xC2\xB0";
// Ticks: in degrees every 30, labelled every 90; in radians every pi/4,
// labelled every pi/2.
constexpr int kDegreeStep = 30;
constexpr int kDegreeTicks = 6;  // on each side of 0
constexpr int kDegreeLabelEvery = 3;
constexpr int kRadianTicks = 4;  // quarters of pi on each side of 0
constexpr int kRadianLabelEvery = 2;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

void Check(cairo_status_t status, const char* what)
{
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(status));
}

void SetColour(cairo_t* cr, TColor c)
{
    // TColor holds blue, green and red from the high byte down.
    const auto v = static_cast<std::uint32_t>(c);
    constexpr double kFull = 255.0;
    cairo_set_source_rgb(cr, (v & 0xFF) / kFull, ((v >> 8) & 0xFF) / kFull, ((v >> 16) & 0xFF) / kFull);
}

// Page coordinates of an angle: -pi at the plot's left (bottom) edge, pi at
// its right (top) edge.
double PageX(double angle) { return kVectorPlotLeft + (angle + kPi) * (kVectorPlotSide / (2 * kPi)); }
double PageY(double angle) { return kVectorPlotTop + (kPi - angle) * (kVectorPlotSide / (2 * kPi)); }

std::string Shortest(double v)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// The text with each hyphen-minus written as a minus sign.
std::string WithMinusSigns(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += kMinusSign;
        else
            out += c;
    }
    return out;
}

// A number as the drawing writes it: shortest round-trip digits, a minus sign.
std::string Typeset(double v) { return WithMinusSigns(Shortest(v)); }

struct Tick {
    double angle;       // radians
    std::string label;  // empty: an unlabelled (minor) tick
};

// Ticks along either axis, from -pi to pi.
std::vector<Tick> AxisTicks(AngleUnit unit)
{
    std::vector<Tick> ticks;
    if (unit == AngleUnit::Degrees) {
        for (int k = -kDegreeTicks; k <= kDegreeTicks; ++k) {
            std::string label;
            if (k % kDegreeLabelEvery == 0)
                label = WithMinusSigns(std::to_string(k * kDegreeStep)) + kDegreeSign;
            ticks.push_back(Tick{k * kPi / kDegreeTicks, label});
        }
    } else {
        for (int k = -kRadianTicks; k <= kRadianTicks; ++k) {
            std::string label;
            if (k % kRadianLabelEvery == 0) {
                // Whole and half multiples of pi: 0, pi/2, pi and their negatives.
                const int halves = k / kRadianLabelEvery;
                const std::string sign = halves < 0 ? kMinusSign : "";
                const int n = halves < 0 ? -halves : halves;
                label = n == 0 ? "0" : n == 1 ? sign + kPiSign + "/2" : sign + kPiSign;
            }
            ticks.push_back(Tick{k * kPi / kRadianTicks, label});
        }
    }
    return ticks;
}

// Shows `text` with the point (x, y) at the given fraction of its ink's
// width (0 left, 0.5 centre, 1 right) and of its ink's height (0 top,
// 0.5 middle, 1 bottom).
void ShowTextAt(cairo_t* cr, const std::string& text, double x, double y, double alongX, double alongY)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, x - e.x_bearing - alongX * e.width, y - e.y_bearing - alongY * e.height);
    cairo_show_text(cr, text.c_str());
}

void DrawBoxes(cairo_t* cr, const Paving& boxes)
{
    // Each box filled, and outlined when it is large enough on the page,
    // clipped to the axes' extent.
    cairo_save(cr);
    cairo_rectangle(cr, kVectorPlotLeft, kVectorPlotTop, kVectorPlotSide, kVectorPlotSide);
    cairo_clip(cr);
    cairo_set_line_width(cr, kVectorOutlineWidth);
    for (const PaintedBox& b : boxes) {
        const SiviaColours c = SiviaRowColours(b.row);
        const double left = PageX(b.lo1);
        const double top = PageY(b.hi2);
        const double width = PageX(b.hi1) - left;
        const double height = PageY(b.lo2) - top;
        cairo_rectangle(cr, left, top, width, height);
        SetColour(cr, c.brush);
        if (width < kVectorOutlinedBoxMin || height < kVectorOutlinedBoxMin) {
            cairo_fill(cr);
            continue;
        }
        cairo_fill_preserve(cr);
        SetColour(cr, c.pen);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void DrawAxes(cairo_t* cr, AngleUnit unit)
{
    constexpr double kBottom = kVectorPlotTop + kVectorPlotSide;
    SetColour(cr, clBlack);
    cairo_set_line_width(cr, kFrameWidth);
    cairo_rectangle(cr, kVectorPlotLeft, kVectorPlotTop, kVectorPlotSide, kVectorPlotSide);
    cairo_stroke(cr);

    const std::vector<Tick> ticks = AxisTicks(unit);
    cairo_set_line_width(cr, kTickWidth);
    for (const Tick& t : ticks) {
        const double length = t.label.empty() ? kMinorTick : kMajorTick;
        cairo_move_to(cr, PageX(t.angle), kBottom);
        cairo_rel_line_to(cr, 0, length);
        cairo_move_to(cr, kVectorPlotLeft, PageY(t.angle));
        cairo_rel_line_to(cr, -length, 0);
    }
    cairo_stroke(cr);

    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kTickLabelSize);
    constexpr double kLabelOffset = kMajorTick + kTickLabelGap;
    cairo_text_extents_t digits;
    cairo_text_extents(cr, "0", &digits);
    for (const Tick& t : ticks) {
        if (t.label.empty())
            continue;
        // Below the first angle's ticks, centred; left of the second angle's,
        // ending at the tick. Text ink has no fixed height, so a label is
        // placed by the digits' height: labels of one axis share a baseline.
        cairo_text_extents_t e;
        cairo_text_extents(cr, t.label.c_str(), &e);
        cairo_move_to(cr, PageX(t.angle) - e.x_bearing - e.width / 2, kBottom + kLabelOffset - digits.y_bearing);
        cairo_show_text(cr, t.label.c_str());
        cairo_move_to(cr, kVectorPlotLeft - kLabelOffset - e.x_bearing - e.width,
                      PageY(t.angle) - digits.y_bearing - digits.height / 2);
        cairo_show_text(cr, t.label.c_str());
    }

    const std::string unitName = unit == AngleUnit::Degrees ? "degrees" : "radians";
    cairo_set_font_size(cr, kAxisTitleSize);
    ShowTextAt(cr, "first angle (" + unitName + ")", kVectorPlotLeft + kVectorPlotSide / 2.0, kBottom + kXTitleDrop,
               0.5, 1.0);
    cairo_save(cr);
    cairo_translate(cr, kVectorPlotLeft - kYTitleIndent, kVectorPlotTop + kVectorPlotSide / 2.0);
    cairo_rotate(cr, -kPi / 2);
    const std::string second = "second angle (" + unitName + ")";
    cairo_text_extents_t e;
    cairo_text_extents(cr, second.c_str(), &e);
    cairo_move_to(cr, -e.x_bearing - e.width / 2, 0);
    cairo_show_text(cr, second.c_str());
    cairo_restore(cr);
}

// "Configuration space, ceiling 2.3"; with a scene, its name after the
// words ("Configuration space, Pillar, ceiling 2.3"), and no ceiling when
// the scene has none.
std::string TitleOf(const PavingCaption& caption)
{
    std::string title = "Configuration space";
    if (!caption.sceneName.empty())
        title += ", " + caption.sceneName;
    if (caption.ceilingEnabled)
        title += ", ceiling " + Typeset(caption.ceiling);
    return title;
}

void DrawPage(cairo_t* cr, const Paving& boxes, const PavingCaption& caption)
{
    DrawBoxes(cr, boxes);
    DrawAxes(cr, caption.unit);

    SetColour(cr, clBlack);
    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, kTitleSize);
    cairo_move_to(cr, kVectorPlotLeft, kVectorPlotTop - kTitleRise);
    cairo_show_text(cr, TitleOf(caption).c_str());
    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kLegendSize);
    const std::string subtitle = "joint angles of the two-link arm, precision " + Typeset(caption.precision);
    cairo_move_to(cr, kVectorPlotLeft, kVectorPlotTop - kSubtitleRise);
    cairo_show_text(cr, subtitle.c_str());

    // The legend: a swatch in each final row's colours and what it means.
    struct Entry {
        SiviaRow row;
        const char* text;
    };
    const Entry entries[] = {
        {srFeasible, "feasible"},
        {srInfeasible, "infeasible"},
        {srUndecided, "undecided"},
    };
    double x = kVectorPlotLeft;
    const double y = kVectorPlotTop + kVectorPlotSide + kLegendDrop;
    cairo_set_line_width(cr, kVectorOutlineWidth);
    for (const Entry& e : entries) {
        const SiviaColours c = SiviaRowColours(e.row);
        cairo_rectangle(cr, x, y, kSwatchSide, kSwatchSide);
        SetColour(cr, c.brush);
        cairo_fill_preserve(cr);
        SetColour(cr, c.pen);
        cairo_stroke(cr);
        SetColour(cr, clBlack);
        cairo_move_to(cr, x + kSwatchSide + kSwatchTextGap, y + kSwatchSide - kSwatchTextRise);
        cairo_show_text(cr, e.text);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, e.text, &extents);
        x += kSwatchSide + kSwatchTextGap + extents.x_advance + kLegendGap;
    }
}

}  // namespace

std::optional<PavingFormat> PavingFormatOfName(const std::string& fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "bmp")
        return PavingFormat::Bmp;
    if (ext == "png")
        return PavingFormat::Png;
    if (ext == "svg")
        return PavingFormat::Svg;
    if (ext == "pdf")
        return PavingFormat::Pdf;
    return std::nullopt;
}

std::vector<std::uint8_t> EncodeVectorPaving(PavingFormat format, const Paving& boxes, const PavingCaption& caption)
{
    std::vector<std::uint8_t> bytes;
    Surface surface;
    switch (format) {
    case PavingFormat::Svg:
        surface.reset(
            cairo_svg_surface_create_for_stream(AppendCairoBytes, &bytes, kVectorPageWidth, kVectorPageHeight));
        break;
    case PavingFormat::Pdf: {
        surface.reset(
            cairo_pdf_surface_create_for_stream(AppendCairoBytes, &bytes, kVectorPageWidth, kVectorPageHeight));
        const std::string creator =
            caption.creator.empty() ? std::string("Quellor ") + QUELLOR_VERSION : caption.creator;
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, TitleOf(caption).c_str());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, creator.c_str());
        break;
    }
    default:
        throw std::invalid_argument("not a vector format");
    }
    const char* what = format == PavingFormat::Svg ? "SVG drawing" : "PDF document";
    Check(cairo_surface_status(surface.get()), what);
    {
        Context cr(cairo_create(surface.get()));
        Check(cairo_status(cr.get()), what);
        DrawPage(cr.get(), boxes, caption);
        cairo_show_page(cr.get());
        Check(cairo_status(cr.get()), what);
    }
    // Finishing writes the rest of the document into `bytes`.
    cairo_surface_finish(surface.get());
    Check(cairo_surface_status(surface.get()), what);
    return bytes;
}

void ReleaseExportCaches()
{
    cairo_debug_reset_static_data();
    FcFini();
}

std::string PavedBoxesCsv(const Paving& boxes)
{
    std::string out = "angle1_lo,angle1_hi,angle2_lo,angle2_hi,verdict\n";
    // Four numbers of at most 24 characters, the verdict and separators.
    constexpr std::size_t kLineBound = 4 * 25 + 12;
    out.reserve(out.size() + boxes.Size() * kLineBound / 2);
    char line[kLineBound];
    for (const PaintedBox& b : boxes) {
        char* p = line;
        char* const end = line + sizeof line;
        for (double v : {b.lo1, b.hi1, b.lo2, b.hi2}) {
            p = std::to_chars(p, end, v, std::chars_format::general, kRoundTripDigits).ptr;
            *p++ = ',';
        }
        const char* verdict = b.row == srFeasible ? "in" : b.row == srInfeasible ? "out" : "undecided";
        const std::size_t n = std::strlen(verdict);
        std::memcpy(p, verdict, n);
        p += n;
        *p++ = '\n';
        out.append(line, p);
    }
    return out;
}
