// Device-independent bitmaps: sizes, printer device contexts, StretchDIBits
// onto a printer page through cairo, and the memory blocks DIB buffers live in.
#include "win/dib.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "win/fault_hooks.h"
#include "win/state.h"

namespace win {
namespace detail {
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr int kPrinterBitsPerPixel = 24;

bool known_bit_count(WORD bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Lets StretchDIBits leave at any point after making its image without leaking the surface.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Scales 0..31 to 0..255, rounded to nearest: 16 gives (4080 + 15) / 31 = 132, and 31 gives
// exactly 255.
std::uint32_t expand5(unsigned v) { return (v * 255 + 15) / 31; }

// One DIB row (already located) decoded into 0x00RRGGBB pixels.
void decode_row(const BYTE* row, const BITMAPINFOHEADER& h, const BYTE* colour_table, std::size_t colours, int first,
                int count, std::uint32_t* out)
{
    // An index past the table's end draws black instead of reading beyond it. Entries are four
    // bytes: blue, green, red and one that is ignored.
    auto from_table = [&](unsigned index) -> std::uint32_t {
        if (index >= colours)
            return 0;
        const BYTE* q = colour_table + 4 * static_cast<std::size_t>(index);
        return (static_cast<std::uint32_t>(q[2]) << 16) | (static_cast<std::uint32_t>(q[1]) << 8) | q[0];
    };
    for (int i = 0; i < count; ++i) {
        // Counted from the row's left edge, not from first, because at 1 and 4 bits the first
        // pixel wanted may lie inside a byte.
        const std::size_t x = static_cast<std::size_t>(first + i);
        switch (h.biBitCount) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            out[i] = from_table((row[x / 8] >> (7 - x % 8)) & 1u);
            break;
        case 4:
            out[i] = from_table((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu);
            break;
        case 8:
            out[i] = from_table(row[x]);
            break;
        case 16: {
            const unsigned v = row[2 * x] | (static_cast<unsigned>(row[2 * x + 1]) << 8);
            // Five bits each of red, green and blue from the top down; the highest bit is ignored.
            out[i] = (expand5((v >> 10) & 31) << 16) | (expand5((v >> 5) & 31) << 8) | expand5(v & 31);
            break;
        }
        case 24:
            out[i] = (static_cast<std::uint32_t>(row[3 * x + 2]) << 16) |
                     (static_cast<std::uint32_t>(row[3 * x + 1]) << 8) | row[3 * x];
            break;
        default:  // 32
            out[i] = (static_cast<std::uint32_t>(row[4 * x + 2]) << 16) |
                     (static_cast<std::uint32_t>(row[4 * x + 1]) << 8) | row[4 * x];
            break;
        }
    }
}

}  // namespace

int printer_caps(const PrinterPage& page, int index)
{
    switch (index) {
    case HORZRES:
        return page.width;
    case VERTRES:
        return page.height;
    case PHYSICALWIDTH:
        // Zero means that no sheet size was given, so the printable area stands for the sheet.
        return page.physical_width > 0 ? page.physical_width : page.width;
    case PHYSICALHEIGHT:
        return page.physical_height > 0 ? page.physical_height : page.height;
    case PHYSICALOFFSETX:
        return page.offset_x;
    case PHYSICALOFFSETY:
        return page.offset_y;
    case LOGPIXELSX:
        return page.dpi_x;
    case LOGPIXELSY:
        return page.dpi_y;
    case HORZSIZE:
        // Rounded to whole millimetres: 2400 pixels at 300 dpi are 203.2, reported as 203.
        // CreatePrinterDC refuses a resolution of zero, which this division relies on.
        return static_cast<int>(page.width * kMillimetresPerInch / page.dpi_x + 0.5);
    case VERTSIZE:
        return static_cast<int>(page.height * kMillimetresPerInch / page.dpi_y + 0.5);
    case BITSPIXEL:
        return kPrinterBitsPerPixel;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_STRETCHDIB;
    default:
        return 0;
    }
}

}  // namespace detail

using namespace detail;

std::size_t DibColorTableEntries(const BITMAPINFOHEADER& header)
{
    // A count in the header wins over the depth at any bit count; without one, 4 bits give 16
    // entries and depths above 8 give none.
    if (header.biClrUsed)
        return header.biClrUsed;
    return header.biBitCount <= 8 ? std::size_t{1} << header.biBitCount : 0;
}

std::size_t DibRowBytes(LONG width, WORD bit_count)
{
    if (width <= 0 || !known_bit_count(bit_count))
        return 0;
    const std::size_t bits = static_cast<std::size_t>(width) * bit_count;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, or 15 bytes,
    // stored in 16.
    return (bits + 31) / 32 * 4;
}

std::size_t DibImageBytes(LONG width, LONG height, WORD bit_count)
{
    const std::size_t row = DibRowBytes(width, bit_count);
    // The lowest LONG has no positive counterpart, so it is refused before the negation below
    // could overflow. Zero is the failure result throughout.
    if (row == 0 || height == 0 || height == std::numeric_limits<LONG>::min())
        return 0;
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    // Dividing first finds a product too large for size_t without computing it.
    if (rows > std::numeric_limits<std::size_t>::max() / row)
        return 0;
    return row * rows;
}

HDC CreatePrinterDC(const PrinterPage& page)
{
    // Physical sizes may be zero, meaning not given; resolutions and the printable area must be
    // positive.
    if (page.dpi_x <= 0 || page.dpi_y <= 0 || page.width <= 0 || page.height <= 0 || page.offset_x < 0 ||
        page.offset_y < 0 || page.physical_width < 0 || page.physical_height < 0)
        return fail<HDC>(ERROR_INVALID_PARAMETER, nullptr);
    // The printable area lies on the sheet.
    if ((page.physical_width > 0 && static_cast<long long>(page.offset_x) + page.width > page.physical_width) ||
        (page.physical_height > 0 && static_cast<long long>(page.offset_y) + page.height > page.physical_height))
        return fail<HDC>(ERROR_INVALID_PARAMETER, nullptr);
    State& s = state();
    const HDC h{new_handle_value()};
    DcRec& dc = s.dcs[h.value()];
    dc.handle = h;
    dc.printer = page;
    return h;
}

BOOL DeleteDC(HDC hdc)
{
    const DcRec* dc = find_dc(hdc);
    // Window and screen contexts are refused here; they end through ReleaseDC.
    if (!dc || !dc->printer)
        return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    state().dcs.erase(hdc.value());
    return TRUE;
}

// Decodes the source rectangle into a temporary image, then paints that scaled onto the printer's
// page. Returns the number of source rows on success and zero on failure.
int StretchDIBits(HDC hdc, int x_dest, int y_dest, int dest_width, int dest_height, int x_src, int y_src, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    const DcRec* dc = find_dc(hdc);
    if (!dc)
        return fail<int>(ERROR_INVALID_HANDLE, 0);
    if (!dc->printer || !dc->printer->cr)
        return fail<int>(ERROR_NOT_SUPPORTED, 0);
    if (usage != DIB_RGB_COLORS || rop != SRCCOPY)
        return fail<int>(ERROR_NOT_SUPPORTED, 0);
    if (!bits || !info)
        return fail<int>(ERROR_INVALID_PARAMETER, 0);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const std::size_t image_bytes = DibImageBytes(h.biWidth, h.biHeight, h.biBitCount);
    // A zero image size also covers a bad width, height or bit count.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB || image_bytes == 0)
        return fail<int>(ERROR_INVALID_PARAMETER, 0);
    const bool bottom_up = h.biHeight > 0;
    const long long image_height = bottom_up ? h.biHeight : -static_cast<long long>(h.biHeight);
    // The rectangle must lie wholly inside the bitmap, since the row and pixel reads below do no
    // range checks. The sums are widened so that large offsets cannot wrap around.
    if (src_width <= 0 || src_height <= 0 || x_src < 0 || y_src < 0 ||
        static_cast<long long>(x_src) + src_width > h.biWidth ||
        static_cast<long long>(y_src) + src_height > image_height)
        return fail<int>(ERROR_INVALID_PARAMETER, 0);
    // Nothing to draw counts as success. A zero scale must not reach cairo, which would put the
    // page's context into a lasting error state.
    if (dest_width == 0 || dest_height == 0)
        return src_height;

    // The source rectangle as a cairo image. For a bottom-up bitmap the source
    // origin is its lower-left corner, as the rows are stored.
    SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, src_width, src_height));
    // Cairo reports failure through the surface's status, not through a null pointer.
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return fail<int>(ERROR_NOT_ENOUGH_MEMORY, 0);
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    // The colour table starts where the header ends by its own stated size, so headers longer than
    // the basic one work too.
    const auto* colour_table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    // Deeper bitmaps may state a colour count as well, but their pixels never look at the table.
    const std::size_t colours = h.biBitCount <= 8 ? DibColorTableEntries(h) : 0;
    const std::size_t row_bytes = DibRowBytes(h.biWidth, h.biBitCount);
    const auto* pixel_rows = static_cast<const BYTE*>(bits);
    for (int r = 0; r < src_height; ++r) {
        // Row r of the drawn image, counted from its top.
        const long long stored =
            bottom_up ? static_cast<long long>(y_src) + src_height - 1 - r : static_cast<long long>(y_src) + r;
        // With y_src 0 and 3 rows, a bottom-up bitmap reads stored rows 2, 1, 0 and a top-down one
        // 0, 1, 2.
        const BYTE* row = pixel_rows + static_cast<std::size_t>(stored) * row_bytes;
        // Output rows step by cairo's stride, which may exceed the pixels' own width. An RGB24
        // pixel is a native 32-bit word with its top byte unused, just as decode_row writes it.
        decode_row(
            row, h, colour_table, colours, x_src, src_width,
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride)));
    }
    // Cairo must be told of pixels written behind its back before it draws from the surface.
    cairo_surface_mark_dirty(image.get());

    cairo_t* cr = dc->printer->cr;
    // The page's context is shared by successive calls, so the transform and source set here are
    // undone afterwards.
    cairo_save(cr);
    // From the printable corner, where the context's origin is.
    cairo_translate(cr, dc->printer->offset_x + x_dest, dc->printer->offset_y + y_dest);
    // Applied after the translation, so the destination offset is not scaled. 100 source pixels
    // onto 400 give a factor of 4; a negative destination size mirrors the image.
    cairo_scale(cr, static_cast<double>(dest_width) / src_width, static_cast<double>(dest_height) / src_height);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    // Belongs to the source pattern just set, so it must follow that call. Enlarged pixels keep
    // hard edges instead of being smoothed.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, src_width, src_height);
    cairo_fill(cr);
    cairo_restore(cr);
    // A cairo context keeps its first error, so one left by earlier drawing on the page shows up
    // here as well.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return fail<int>(ERROR_GEN_FAILURE, 0);
    return src_height;
}

void* LocalAlloc(UINT flags, std::size_t bytes)
{
    if (auto error = fault::detail::take("LocalAlloc"))
        return fail<void*>(*error, nullptr);
    // At least one byte is requested, so null means failure even for a size of zero. Without
    // LMEM_ZEROINIT the contents are indeterminate.
    void* block = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!block)
        return fail<void*>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    return block;
}

// Takes blocks from LocalAlloc; null is allowed and does nothing.
void LocalFree(void* block) { std::free(block); }

}  // namespace win
