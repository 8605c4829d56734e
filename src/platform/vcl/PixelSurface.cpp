// Resizing the pixel buffer: bounded, keeping what both sizes cover.
#include "PixelSurface.h"

#include "SysUtils.h"

#include <algorithm>
#include <string>

void PixelSurface::Resize(int w, int h, std::uint32_t fill)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == width && h == height)
        return;
    if (static_cast<long long>(w) * h > kMaxSurfacePixels)
        throw Exception("Cannot make a bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels: it is too large");
    // The pixels that both sizes cover are kept, new ones take `fill`.
    std::vector<std::uint32_t> next(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
    const int cw = std::min(w, width);
    const int ch = std::min(h, height);
    for (int y = 0; y < ch; ++y)
        std::copy_n(Row(y), cw, next.data() + static_cast<std::size_t>(y) * w);
    pixels.swap(next);
    width = w;
    height = h;
}
