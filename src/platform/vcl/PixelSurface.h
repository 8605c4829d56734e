// The pixel buffer that every canvas draws into and that the BMP codec reads
// and writes: a rectangle of 32-bit pixels 0x00RRGGBB, row 0 at the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of 32-bit pixels, row 0 at the top.
struct PixelSurface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // Changes the size, keeping the pixels that both sizes cover; new pixels
    // take `fill`. Negative sizes count as 0. Raises Exception for a surface
    // beyond kMaxSurfacePixels.
    void Resize(int w, int h, std::uint32_t fill = 0xFFFFFF);
    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

// Largest surface made: 2^28 pixels (1 GiB), far beyond any window or page.
inline constexpr long long kMaxSurfacePixels = 1LL << 28;
