// Encoding a pixel surface as a Windows BMP file: a 40-byte info header,
// no colour table, 24 or 32 bits per pixel, rows bottom-up.
#pragma once

#include <cstdint>
#include <vector>

struct PixelSurface;

// Encodes `surface` at `bitsPerPixel` (24 or 32; the fourth byte of a 32-bit
// pixel is 0) into `out` (replaced). Returns false, leaving `out` as it was,
// when the file would exceed the format's 4 GiB size field. Raises
// std::bad_alloc when memory runs out.
bool EncodeBmp(const PixelSurface& surface, int bitsPerPixel, std::vector<std::uint8_t>& out);
