// Decoding of Windows BMP files into a pixel surface: header validation,
// colour tables, uncompressed rows of every depth, bit fields and RLE.
// See BmpReader.h for what is accepted and the policies chosen.
#include "BmpReader.h"

#include "BmpFormat.h"
#include "PixelSurface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <utility>
#include <vector>

namespace {

using namespace bmp;

// The x1555 layout of 16-bit BI_RGB pixels.
constexpr std::uint32_t kRgb555Red = 0x7C00;
constexpr std::uint32_t kRgb555Green = 0x03E0;
constexpr std::uint32_t kRgb555Blue = 0x001F;

// RLE escapes: a zero count followed by one of these.
constexpr std::uint8_t kRleEndOfLine = 0;
constexpr std::uint8_t kRleEndOfBitmap = 1;
constexpr std::uint8_t kRleDelta = 2;

constexpr std::uint32_t kBlack = 0x000000;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// A failure: the reason goes to `error` when the caller wants it.
bool Fail(std::string* error, const char* reason) noexcept
{
    if (error) {
        try {
            *error = reason;
        } catch (...) {
            // No memory for the text: the false result still tells.
        }
    }
    return false;
}

// One colour channel of a bit-field pixel.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}

    // The channel's value scaled to 0..255.
    std::uint32_t Extract(std::uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return v >> (bits - 8);
        // Replicate the bits downwards so that all ones gives 255.
        std::uint32_t result = 0;
        for (int s = 8 - bits; s > -bits; s -= bits)
            result |= s >= 0 ? (v << s) : (v >> -s);
        return result & 0xFF;
    }
};

// Red, green and blue (alpha is validated but not read).
struct BitFields {
    Channel red, green, blue;

    std::uint32_t Pixel(std::uint32_t raw) const
    {
        return (red.Extract(raw) << 16) | (green.Extract(raw) << 8) | blue.Extract(raw);
    }
};

// A mask is usable when its ones are contiguous and fit in the pixel.
bool MaskShapeOk(std::uint32_t mask, int bpp)
{
    if (bpp < 32 && (mask >> bpp) != 0)
        return false;
    if (mask == 0)
        return true;
    const std::uint32_t v = mask >> std::countr_zero(mask);
    return (v & (v + 1)) == 0;  // v is 2^k - 1 (0xFFFFFFFF + 1 wraps to 0)
}

// What the headers say, once validated.
struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t sizeImage = 0;
    BitFields fields;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::size_t pixelOffset = 0;
};

bool ParseHeaders(const std::uint8_t* data, std::size_t size, Layout& L, std::string* error)
{
    if (size < kFileHeaderSize + 4)  // + the info header's size field
        return Fail(error, "BMP: truncated file header");
    if (data[0] != kSignature0 || data[1] != kSignature1)
        return Fail(error, "BMP: not a bitmap file (no BM signature)");
    const std::uint32_t offBits = U32(data + kOffBitsOffset);

    const std::uint8_t* h = data + kInfoHeaderOffset;
    const std::uint32_t headerSize = U32(h + kHeaderSizeField);
    switch (headerSize) {
    case kCoreHeaderSize:
    case kInfoHeaderSize:
    case kV2HeaderSize:
    case kV3HeaderSize:
    case kV4HeaderSize:
    case kV5HeaderSize:
        break;
    default:
        return Fail(error, "BMP: unsupported info header size");
    }
    if (size - kInfoHeaderOffset < headerSize)
        return Fail(error, "BMP: truncated info header");

    const bool core = headerSize == kCoreHeaderSize;
    std::int64_t width, height;
    std::uint16_t planes;
    std::uint32_t clrUsed = 0;
    if (core) {
        width = U16(h + kCoreWidth);
        height = U16(h + kCoreHeight);
        planes = U16(h + kCorePlanes);
        L.bpp = U16(h + kCoreBitCount);
    } else {
        width = I32(h + kInfoWidth);
        height = I32(h + kInfoHeight);
        planes = U16(h + kInfoPlanes);
        L.bpp = U16(h + kInfoBitCount);
        L.compression = U32(h + kInfoCompression);
        L.sizeImage = U32(h + kInfoSizeImage);
        clrUsed = U32(h + kInfoClrUsed);
    }

    if (planes != 1)
        return Fail(error, "BMP: plane count is not 1");
    if (width <= 0)
        return Fail(error, "BMP: width is not positive");
    if (height == 0)
        return Fail(error, "BMP: height is zero");
    L.topDown = height < 0;
    L.width = width;
    L.height = height < 0 ? -height : height;  // int64: INT32_MIN negates safely
    if (L.width > kBmpMaxSide || L.height > kBmpMaxSide)
        return Fail(error, "BMP: image side too large");
    if (L.width * L.height > kBmpMaxPixels)
        return Fail(error, "BMP: image has too many pixels");

    // Depth and compression together.
    std::size_t masksAfterHeader = 0;  // bytes of masks following a 40-byte header
    switch (L.compression) {
    case kBiRgb:
        if (core ? !(L.bpp == 1 || L.bpp == 4 || L.bpp == 8 || L.bpp == 24)
                 : !(L.bpp == 1 || L.bpp == 4 || L.bpp == 8 || L.bpp == 16 || L.bpp == 24 || L.bpp == 32))
            return Fail(error, "BMP: unsupported bit depth");
        break;
    case kBiRle8:
    case kBiRle4:
        if (L.bpp != (L.compression == kBiRle8 ? 8 : 4))
            return Fail(error, "BMP: RLE compression does not match the bit depth");
        if (L.topDown)
            return Fail(error, "BMP: RLE image cannot be top-down");
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (L.bpp != 16 && L.bpp != 32)
            return Fail(error, "BMP: bit fields need 16 or 32 bits per pixel");
        if (headerSize == kInfoHeaderSize)
            masksAfterHeader = (L.compression == kBiBitfields ? 3 : 4) * kMaskSize;
        break;
    case kBiJpeg:
    case kBiPng:
        return Fail(error, "BMP: embedded JPEG or PNG is not supported");
    default:
        return Fail(error, "BMP: unknown compression");
    }

    // Where the colour table would start, after the headers and masks.
    const std::size_t tableStart = kInfoHeaderOffset + headerSize + masksAfterHeader;
    if (tableStart > size)
        return Fail(error, "BMP: truncated bit-field masks");
    if (offBits < tableStart)
        return Fail(error, "BMP: pixel data offset lies inside the headers");
    if (offBits > size)
        return Fail(error, "BMP: pixel data offset beyond the end of the file");
    L.pixelOffset = offBits;

    // Bit-field masks.
    if (L.compression == kBiBitfields || L.compression == kBiAlphaBitfields) {
        const std::uint8_t* m = headerSize == kInfoHeaderSize ? h + kInfoHeaderSize : h + kHeaderMasksOffset;
        const std::uint32_t red = U32(m), green = U32(m + kMaskSize), blue = U32(m + 2 * kMaskSize);
        std::uint32_t alpha = 0;
        if ((headerSize == kInfoHeaderSize && L.compression == kBiAlphaBitfields) || headerSize >= kV3HeaderSize)
            alpha = U32(m + 3 * kMaskSize);
        if (red == 0 || green == 0 || blue == 0)
            return Fail(error, "BMP: a colour bit-field mask is zero");
        const std::array<std::uint32_t, 4> masks{red, green, blue, alpha};
        std::uint32_t seen = 0;
        for (std::uint32_t mask : masks) {
            if (!MaskShapeOk(mask, L.bpp))
                return Fail(error, "BMP: bit-field mask not contiguous or wider than the pixel");
            if (seen & mask)
                return Fail(error, "BMP: bit-field masks overlap");
            seen |= mask;
        }
        L.fields = BitFields{Channel(red), Channel(green), Channel(blue)};
    } else if (L.bpp == 16) {
        L.fields = BitFields{Channel(kRgb555Red), Channel(kRgb555Green), Channel(kRgb555Blue)};
    }

    // Colour table.
    if (L.bpp <= 8) {
        const std::uint32_t maxEntries = 1u << L.bpp;
        if (clrUsed > maxEntries)
            return Fail(error, "BMP: colour count exceeds what the bit depth can index");
        const std::size_t declared = clrUsed == 0 ? maxEntries : clrUsed;
        const std::size_t entrySize = core ? kCoreEntrySize : kQuadEntrySize;
        const std::size_t count = std::min<std::size_t>(declared, (offBits - tableStart) / entrySize);
        if (count == 0)
            return Fail(error, "BMP: colour table missing");
        // offBits <= size, so the table (ending at or before offBits) is in the file.
        L.palette.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* e = data + tableStart + i * entrySize;
            L.palette[i] = (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0];
        }
    }
    return true;
}

// Bytes of one stored row of an uncompressed image.
std::uint64_t RowStride(const Layout& L)
{
    return bmp::RowStride(static_cast<std::uint64_t>(L.width), static_cast<std::uint64_t>(L.bpp));
}

std::uint32_t PaletteColour(const Layout& L, std::uint32_t index)
{
    return index < L.palette.size() ? L.palette[index] : kBlack;
}

// Uncompressed rows (BI_RGB and bit fields). The caller has checked that
// all the rows lie in the file.
void DecodeRows(const std::uint8_t* data, const Layout& L, std::vector<std::uint32_t>& pixels)
{
    const std::size_t stride = static_cast<std::size_t>(RowStride(L));
    const std::size_t w = static_cast<std::size_t>(L.width);
    const std::size_t rows = static_cast<std::size_t>(L.height);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* src = data + L.pixelOffset + r * stride;
        const std::size_t y = L.topDown ? r : rows - 1 - r;
        std::uint32_t* dst = pixels.data() + y * w;
        switch (L.bpp) {
        case 1:
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = PaletteColour(L, (src[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = PaletteColour(L, (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
            break;
        case 8:
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = PaletteColour(L, src[x]);
            break;
        case 16:
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = L.fields.Pixel(U16(src + 2 * x));
            break;
        case 24:
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t* p = src + 3 * x;
                dst[x] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            }
            break;
        case 32:
            if (L.compression == kBiRgb) {
                for (std::size_t x = 0; x < w; ++x)
                    dst[x] = U32(src + 4 * x) & 0x00FFFFFF;
            } else {
                for (std::size_t x = 0; x < w; ++x)
                    dst[x] = L.fields.Pixel(U32(src + 4 * x));
            }
            break;
        }
    }
}

// BI_RLE8 and BI_RLE4. Rows are counted from the bottom, as the file stores
// them; pixels not written stay black.
bool DecodeRle(const std::uint8_t* data, std::size_t size, const Layout& L, std::vector<std::uint32_t>& pixels,
               std::string* error)
{
    const bool rle8 = L.compression == kBiRle8;
    const std::size_t available = size - L.pixelOffset;
    const std::size_t length = L.sizeImage != 0 ? std::min<std::size_t>(L.sizeImage, available) : available;
    const std::uint8_t* p = data + L.pixelOffset;
    const std::uint8_t* const end = p + length;

    const std::int64_t w = L.width;
    const std::int64_t h = L.height;
    std::int64_t x = 0, y = 0;

    // Writes `count` pixels at (x, y) taking index k from `index(k)`.
    auto put = [&](std::int64_t count, auto index) {
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w);
        for (std::int64_t k = 0; k < count; ++k)
            row[x + k] = PaletteColour(L, index(k));
        x += count;
    };

    for (;;) {
        if (end - p < 2) {
            if (y >= h)
                return true;  // every row done; the end mark is missing but nothing is lost
            return Fail(error, "BMP: RLE data ends before the end of the bitmap");
        }
        const std::uint8_t count = p[0];
        const std::uint8_t value = p[1];
        p += 2;
        if (count > 0) {
            // Encoded run: `count` pixels of one index (RLE8) or of two alternating ones (RLE4).
            if (y >= h || x + count > w)
                return Fail(error, "BMP: RLE run passes the end of a row");
            if (rle8)
                put(count, [value](std::int64_t) { return std::uint32_t{value}; });
            else
                put(count, [value](std::int64_t k) { return std::uint32_t((k & 1) ? (value & 0x0F) : (value >> 4)); });
            continue;
        }
        switch (value) {
        case kRleEndOfLine:
            x = 0;
            ++y;
            if (y > h)
                return Fail(error, "BMP: RLE end of line past the last row");
            break;
        case kRleEndOfBitmap:
            return true;
        case kRleDelta:
            if (end - p < 2)
                return Fail(error, "BMP: truncated RLE delta");
            x += p[0];
            y += p[1];
            p += 2;
            if (x > w || y > h)
                return Fail(error, "BMP: RLE delta moves outside the image");
            break;
        default: {
            // Absolute block: `value` literal indices, padded to a 16-bit boundary.
            const std::size_t bytes = rle8 ? value : (value + 1u) / 2;
            const std::size_t padded = bytes + (bytes & 1);
            if (static_cast<std::size_t>(end - p) < padded)
                return Fail(error, "BMP: truncated RLE absolute block");
            if (y >= h || x + value > w)
                return Fail(error, "BMP: RLE absolute block passes the end of a row");
            const std::uint8_t* lit = p;
            if (rle8)
                put(value, [lit](std::int64_t k) { return std::uint32_t{lit[k]}; });
            else
                put(value, [lit](std::int64_t k) {
                    const std::uint8_t b = lit[k >> 1];
                    return std::uint32_t((k & 1) ? (b & 0x0F) : (b >> 4));
                });
            p += padded;
            break;
        }
        }
    }
}

bool Decode(const std::uint8_t* data, std::size_t size, PixelSurface& out, std::string* error, BmpImageInfo* info)
{
    if (data == nullptr)
        return Fail(error, "BMP: no data");
    Layout L;
    if (!ParseHeaders(data, size, L, error))
        return false;

    const std::int64_t pixelCount = L.width * L.height;
    const bool rle = L.compression == kBiRle8 || L.compression == kBiRle4;
    if (rle) {
        // A few bytes of RLE can claim a large image: bound the picture by the data.
        const std::uint64_t available = size - L.pixelOffset;
        const std::uint64_t length = L.sizeImage != 0 ? std::min<std::uint64_t>(L.sizeImage, available) : available;
        const std::int64_t allowed =
            std::max<std::int64_t>(kBmpRleMinPixels, static_cast<std::int64_t>(length) * kBmpRleMaxPixelsPerByte);
        if (pixelCount > allowed)
            return Fail(error, "BMP: RLE image too large for its data");
    } else {
        // Checked before allocating, so that a short file claiming a big image costs nothing.
        if (RowStride(L) * static_cast<std::uint64_t>(L.height) > size - L.pixelOffset)
            return Fail(error, "BMP: truncated pixel data");
    }

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pixelCount), kBlack);
    if (rle) {
        if (!DecodeRle(data, size, L, pixels, error))
            return false;
    } else {
        DecodeRows(data, L, pixels);
    }

    out.width = static_cast<int>(L.width);
    out.height = static_cast<int>(L.height);
    out.pixels = std::move(pixels);  // moving a vector does not allocate or throw
    if (info) {
        info->bitsPerPixel = L.bpp;
        info->bitFields = L.compression == kBiBitfields || L.compression == kBiAlphaBitfields;
    }
    return true;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, PixelSurface& out, std::string* error,
               BmpImageInfo* info) noexcept
{
    try {
        return Decode(data, size, out, error, info);
    } catch (const std::bad_alloc&) {
        return Fail(error, "BMP: out of memory");
    } catch (...) {
        return Fail(error, "BMP: unexpected failure");
    }
}
