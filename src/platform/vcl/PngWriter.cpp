// Encoding a pixel buffer as PNG through cairo's image surface, and the
// write function that appends what cairo writes to memory.
#include "PngWriter.h"

#include "CairoBytes.h"

#include <cairo.h>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// Lets the unique_ptr in EncodePng release the surface on every way out, including when Check
// throws.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

void Check(cairo_status_t status)
{
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("PNG image: ") + cairo_status_to_string(status));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const PixelSurface& pixels)
{
    // cairo's RGB24 pixels are 32-bit words 0x00RRGGBB, as the buffer's.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height));
    // cairo reports a failed creation through the surface's status and not as a null pointer, so
    // the status has to be checked before the data pointer is used.
    Check(cairo_surface_status(surface.get()));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Rows are copied one at a time because cairo chooses the stride, while the buffer's rows
    // follow each other without padding.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(data + static_cast<std::size_t>(y) * stride, pixels.Row(y),
                    static_cast<std::size_t>(pixels.width) * sizeof(std::uint32_t));
    cairo_surface_mark_dirty(surface.get());
    std::vector<std::uint8_t> bytes;
    Check(cairo_surface_write_to_png_stream(surface.get(), AppendCairoBytes, &bytes));
    return bytes;
}

// Runs inside cairo's C code, which an exception must not cross: running out of memory becomes a
// status, which Check in EncodePng then raises as std::runtime_error.
cairo_status_t AppendCairoBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}
