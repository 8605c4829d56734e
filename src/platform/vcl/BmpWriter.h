// Encoding a pixel surface as a Windows BMP file: a 40-byte info header
// (followed by the colour masks of a 5-6-5 image), no colour table, rows
// bottom-up, at 16, 24 or 32 bits per pixel.
#pragma once

#include <cstdint>
#include <vector>

struct PixelSurface;

// How each pixel is stored.
enum class BmpPixelLayout {
    Rgb555,   // 16 bits, BI_RGB: x1555, red in bits 10-14, the top bit 0
    Rgb565,   // 16 bits, BI_BITFIELDS with the masks 0xF800, 0x07E0, 0x001F
    Rgb888,   // 24 bits, BI_RGB: blue, green, red
    Rgb8888,  // 32 bits, BI_RGB: blue, green, red, then a zero byte
};

// Encodes `surface` in `layout` into `out` (replaced). The 16-bit layouts
// keep the top bits of each 8-bit channel, as a high-colour screen shows
// them. Returns false, leaving `out` as it was, when the file would exceed
// the format's 4 GiB size field. Raises std::bad_alloc when memory runs out.
bool EncodeBmp(const PixelSurface& surface, BmpPixelLayout layout, std::vector<std::uint8_t>& out);
