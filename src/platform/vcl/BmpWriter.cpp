// Encoding of pixel surfaces as BMP files, with the layout of BmpFormat.h.
#include "BmpWriter.h"

#include "BmpFormat.h"
#include "PixelSurface.h"

#include <cstddef>

namespace {

using namespace bmp;

// 96 pixels per inch, in pixels per metre.
constexpr std::uint32_t kPixelsPerMetre96Dpi = 3780;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint64_t kMaxFileBytes = UINT32_MAX;

// The colour masks of a 5-6-5 pixel, written after the info header.
constexpr std::uint32_t kRgb565Red = 0xF800;
constexpr std::uint32_t kRgb565Green = 0x07E0;
constexpr std::uint32_t kRgb565Blue = 0x001F;
constexpr std::size_t kRgb565MaskCount = 3;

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

std::uint32_t BitsPerPixel(BmpPixelLayout layout)
{
    switch (layout) {
    case BmpPixelLayout::Rgb555:
    case BmpPixelLayout::Rgb565:
        return 16;
    case BmpPixelLayout::Rgb888:
        return 24;
    case BmpPixelLayout::Rgb8888:
        break;
    }
    return 32;
}

// A 0x00RRGGBB pixel packed into 16 bits, each channel cut to its top bits.
std::uint32_t Pack555(std::uint32_t v) { return ((v >> 9) & 0x7C00) | ((v >> 6) & 0x03E0) | ((v >> 3) & 0x001F); }

std::uint32_t Pack565(std::uint32_t v) { return ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F); }

}  // namespace

bool EncodeBmp(const PixelSurface& surface, BmpPixelLayout layout, std::vector<std::uint8_t>& out)
{
    const std::uint32_t bitsPerPixel = BitsPerPixel(layout);
    const bool masks = layout == BmpPixelLayout::Rgb565;
    // Everything before the pixels: the two headers, the masks of a 5-6-5
    // image, no colour table.
    const std::size_t pixelDataOffset = kFileHeaderSize + kInfoHeaderSize + (masks ? kRgb565MaskCount * kMaskSize : 0);
    const std::uint64_t w = static_cast<std::uint64_t>(surface.width);
    const std::uint64_t h = static_cast<std::uint64_t>(surface.height);
    const std::uint64_t rowBytes = RowStride(w, bitsPerPixel);
    const std::uint64_t imageBytes = rowBytes * h;
    const std::uint64_t total = pixelDataOffset + imageBytes;
    if (total > kMaxFileBytes)
        return false;

    std::vector<std::uint8_t> file(static_cast<std::size_t>(total), 0);
    // BITMAPFILEHEADER; the reserved words stay 0.
    file[0] = kSignature0;
    file[1] = kSignature1;
    Put32(file, kFileSizeOffset, static_cast<std::uint32_t>(total));
    Put32(file, kOffBitsOffset, static_cast<std::uint32_t>(pixelDataOffset));
    // BITMAPINFOHEADER: positive height, so rows run bottom-up. Colours used
    // and important stay 0: there is no colour table.
    const std::size_t info = kInfoHeaderOffset;
    Put32(file, info + kHeaderSizeField, kInfoHeaderSize);
    Put32(file, info + kInfoWidth, static_cast<std::uint32_t>(w));
    Put32(file, info + kInfoHeight, static_cast<std::uint32_t>(h));
    Put16(file, info + kInfoPlanes, kPlanes);
    Put16(file, info + kInfoBitCount, bitsPerPixel);
    Put32(file, info + kInfoCompression, masks ? kBiBitfields : kBiRgb);
    Put32(file, info + kInfoSizeImage, static_cast<std::uint32_t>(imageBytes));
    Put32(file, info + kInfoXPelsPerMeter, kPixelsPerMetre96Dpi);
    Put32(file, info + kInfoYPelsPerMeter, kPixelsPerMetre96Dpi);
    if (masks) {
        const std::size_t at = info + kInfoHeaderSize;
        Put32(file, at, kRgb565Red);
        Put32(file, at + kMaskSize, kRgb565Green);
        Put32(file, at + 2 * kMaskSize, kRgb565Blue);
    }

    for (std::uint64_t row = 0; row < h; ++row) {
        const std::uint32_t* in = surface.Row(static_cast<int>(h - 1 - row));
        std::uint8_t* p = file.data() + pixelDataOffset + row * rowBytes;
        for (std::uint64_t x = 0; x < w; ++x) {
            const std::uint32_t v = in[x];  // 0x00RRGGBB
            switch (layout) {
            case BmpPixelLayout::Rgb555:
            case BmpPixelLayout::Rgb565: {
                const std::uint32_t packed = layout == BmpPixelLayout::Rgb555 ? Pack555(v) : Pack565(v);
                *p++ = static_cast<std::uint8_t>(packed);
                *p++ = static_cast<std::uint8_t>(packed >> 8);
                break;
            }
            case BmpPixelLayout::Rgb888:
            case BmpPixelLayout::Rgb8888:
                // Stored blue, green, red; the fourth byte of a 32-bit pixel stays 0.
                *p++ = static_cast<std::uint8_t>(v);
                *p++ = static_cast<std::uint8_t>(v >> 8);
                *p++ = static_cast<std::uint8_t>(v >> 16);
                if (layout == BmpPixelLayout::Rgb8888)
                    ++p;
                break;
            }
        }
    }
    out.swap(file);
    return true;
}
