// Encoding of pixel surfaces as BMP files, with the layout of BmpFormat.h.
#include "BmpWriter.h"

#include "BmpFormat.h"
#include "PixelSurface.h"

#include <cstddef>

namespace {

using namespace bmp;

// Everything before the pixels: the two headers, no colour table.
constexpr std::size_t kPixelDataOffset = kFileHeaderSize + kInfoHeaderSize;
// 96 pixels per inch, in pixels per metre.
constexpr std::uint32_t kPixelsPerMetre96Dpi = 3780;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint64_t kMaxFileBytes = UINT32_MAX;

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool EncodeBmp(const PixelSurface& surface, int bitsPerPixel, std::vector<std::uint8_t>& out)
{
    const std::uint64_t w = static_cast<std::uint64_t>(surface.width);
    const std::uint64_t h = static_cast<std::uint64_t>(surface.height);
    const std::uint64_t rowBytes = RowStride(w, static_cast<std::uint64_t>(bitsPerPixel));
    const std::uint64_t imageBytes = rowBytes * h;
    const std::uint64_t total = kPixelDataOffset + imageBytes;
    if (total > kMaxFileBytes)
        return false;

    std::vector<std::uint8_t> file(static_cast<std::size_t>(total), 0);
    // BITMAPFILEHEADER; the reserved words stay 0.
    file[0] = kSignature0;
    file[1] = kSignature1;
    Put32(file, kFileSizeOffset, static_cast<std::uint32_t>(total));
    Put32(file, kOffBitsOffset, static_cast<std::uint32_t>(kPixelDataOffset));
    // BITMAPINFOHEADER: positive height, so rows run bottom-up. Colours used
    // and important stay 0: there is no colour table.
    const std::size_t info = kInfoHeaderOffset;
    Put32(file, info + kHeaderSizeField, kInfoHeaderSize);
    Put32(file, info + kInfoWidth, static_cast<std::uint32_t>(w));
    Put32(file, info + kInfoHeight, static_cast<std::uint32_t>(h));
    Put16(file, info + kInfoPlanes, kPlanes);
    Put16(file, info + kInfoBitCount, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(file, info + kInfoCompression, kBiRgb);
    Put32(file, info + kInfoSizeImage, static_cast<std::uint32_t>(imageBytes));
    Put32(file, info + kInfoXPelsPerMeter, kPixelsPerMetre96Dpi);
    Put32(file, info + kInfoYPelsPerMeter, kPixelsPerMetre96Dpi);

    const std::size_t bytesPerPixel = static_cast<std::size_t>(bitsPerPixel) / 8;
    for (std::uint64_t row = 0; row < h; ++row) {
        const std::uint32_t* in = surface.Row(static_cast<int>(h - 1 - row));
        std::uint8_t* p = file.data() + kPixelDataOffset + row * rowBytes;
        for (std::uint64_t x = 0; x < w; ++x, p += bytesPerPixel) {
            const std::uint32_t v = in[x];  // 0x00RRGGBB: stored blue, green, red
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
            // the fourth byte of a 32-bit pixel stays 0
        }
    }
    out.swap(file);
    return true;
}
