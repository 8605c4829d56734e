// Pictures as PNG files: a pixel buffer encoded through cairo.
#pragma once

#include "PixelSurface.h"

#include <cstdint>
#include <vector>

// Encodes the pixels (0x00RRGGBB) as a PNG file; raises std::runtime_error
// when cairo cannot.
std::vector<std::uint8_t> EncodePng(const PixelSurface& pixels);
