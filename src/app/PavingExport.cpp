// Pavings written as PNG, SVG, PDF and CSV through cairo's surfaces.
#include "PavingExport.h"

#include "Arm.h"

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

namespace {

// Significant digits that bring a double back unchanged.
constexpr int kRoundTripDigits = 17;
// Box outlines and the frame, in points.
constexpr double kOutlineWidth = 0.35;
constexpr double kFrameWidth = 0.75;
constexpr double kTitleSize = 13.0;
constexpr double kLegendSize = 10.0;
constexpr double kSwatchSide = 10.0;
constexpr double kLegendGap = 16.0;
// Baselines of the title and of the line under it, above the plot.
constexpr double kTitleRise = 24.0;
constexpr double kSubtitleRise = 8.0;
// Between a legend swatch and its text; the text's baseline above the
// swatch's bottom.
constexpr double kSwatchTextGap = 4.0;
constexpr double kSwatchTextRise = 1.0;
const char kFontFace[] = "sans-serif";

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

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

void DrawPage(cairo_t* cr, const std::vector<PavedBox>& boxes, const PavingCaption& caption)
{
    // The boxes, each filled and then outlined, clipped to the axes' extent.
    cairo_save(cr);
    cairo_rectangle(cr, kVectorPlotLeft, kVectorPlotTop, kVectorPlotSide, kVectorPlotSide);
    cairo_clip(cr);
    cairo_set_line_width(cr, kOutlineWidth);
    for (const PavedBox& b : boxes) {
        const SiviaColours c = SiviaRowColours(b.row);
        const double left = PageX(b.x1lo);
        const double top = PageY(b.x2hi);
        cairo_rectangle(cr, left, top, PageX(b.x1hi) - left, PageY(b.x2lo) - top);
        SetColour(cr, c.brush);
        cairo_fill_preserve(cr);
        SetColour(cr, c.pen);
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    cairo_set_line_width(cr, kFrameWidth);
    SetColour(cr, clBlack);
    cairo_rectangle(cr, kVectorPlotLeft, kVectorPlotTop, kVectorPlotSide, kVectorPlotSide);
    cairo_stroke(cr);

    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, kTitleSize);
    const std::string title = "Configuration space, ceiling " + Shortest(caption.ceiling);
    cairo_move_to(cr, kVectorPlotLeft, kVectorPlotTop - kTitleRise);
    cairo_show_text(cr, title.c_str());
    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kLegendSize);
    const std::string axes =
        "angles -\xCF\x80 to \xCF\x80 (first right, second up), precision " + Shortest(caption.precision);
    cairo_move_to(cr, kVectorPlotLeft, kVectorPlotTop - kSubtitleRise);
    cairo_show_text(cr, axes.c_str());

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
    const double y = kVectorPlotTop + kVectorPlotSide + kLegendGap;
    cairo_set_line_width(cr, kOutlineWidth);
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

void PavedBoxRecorder::Paint(const box& b, SiviaRow row)
{
    if (row == srHalf)
        return;
    boxes_.push_back(PavedBox{inf(b[1]), sup(b[1]), inf(b[2]), sup(b[2]), row});
}

std::vector<PavedBox> PaveBoxes(int mode, double precision, SiviaStats* stats, const PavingControl* control)
{
    box domain(2, true);
    domain[1] = interval(-kPi, kPi);
    domain[2] = interval(-kPi, kPi);
    PavedBoxRecorder recorder;
    SiviaPave(domain, mode, precision, stats, &recorder, control);
    return recorder.Boxes();
}

std::vector<std::uint8_t> EncodePng(const PixelSurface& pixels)
{
    // cairo's RGB24 pixels are 32-bit words 0x00RRGGBB, as the surface's.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height));
    Check(cairo_surface_status(surface.get()), "PNG image");
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(data + static_cast<std::size_t>(y) * stride, pixels.Row(y),
                    static_cast<std::size_t>(pixels.width) * sizeof(std::uint32_t));
    cairo_surface_mark_dirty(surface.get());
    std::vector<std::uint8_t> bytes;
    Check(cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &bytes), "PNG image");
    return bytes;
}

std::vector<std::uint8_t> EncodeVectorPaving(PavingFormat format, const std::vector<PavedBox>& boxes,
                                             const PavingCaption& caption)
{
    std::vector<std::uint8_t> bytes;
    Surface surface;
    switch (format) {
    case PavingFormat::Svg:
        surface.reset(cairo_svg_surface_create_for_stream(AppendBytes, &bytes, kVectorPageWidth, kVectorPageHeight));
        break;
    case PavingFormat::Pdf:
        surface.reset(cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, kVectorPageWidth, kVectorPageHeight));
        break;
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

std::string PavedBoxesCsv(const std::vector<PavedBox>& boxes)
{
    std::string out = "angle1_lo,angle1_hi,angle2_lo,angle2_hi,verdict\n";
    // Four numbers of at most 24 characters, the verdict and separators.
    constexpr std::size_t kLineBound = 4 * 25 + 12;
    out.reserve(out.size() + boxes.size() * kLineBound / 2);
    char line[kLineBound];
    for (const PavedBox& b : boxes) {
        char* p = line;
        char* const end = line + sizeof line;
        for (double v : {b.x1lo, b.x1hi, b.x2lo, b.x2hi}) {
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
