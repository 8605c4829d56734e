// A small Windows BMP writer for tests and fuzz seeds: it builds files of
// every header kind, depth and compression the reader knows, and lets a test
// set any field to a wrong value on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bmptest {

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void Append16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.resize(b.size() + 2);
    Put16(b, b.size() - 2, v);
}

inline void Append32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

// Everything a file says. Fields left unset get consistent values.
struct BmpSpec {
    std::uint32_t headerSize = 40;  // 12, 40, 52, 56, 108 or 124 (others written as 40-byte bodies)
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: top-down
    std::uint16_t planes = 1;
    std::uint16_t bpp = 24;
    std::uint32_t compression = 0;
    std::optional<std::uint32_t> sizeImage;  // default: pixel data size for RLE, 0 otherwise
    std::optional<std::uint32_t> clrUsed;    // default: 0
    std::vector<std::uint32_t> palette;      // 0x00RRGGBB; written as RGBQUAD (RGBTRIPLE for 12)
    // Masks: in the header for 52 bytes and more, else after it when
    // compression is bit fields (3 masks) or alpha bit fields (4).
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::optional<std::uint32_t> offBits;  // default: right after the colour table
    std::vector<std::uint8_t> pixelData;   // exactly as stored in the file
};

inline std::vector<std::uint8_t> Build(const BmpSpec& s)
{
    std::vector<std::uint8_t> b(14 + s.headerSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    const std::size_t h = 14;
    Put32(b, h, s.headerSize);
    if (s.headerSize == 12) {
        Put16(b, h + 4, static_cast<std::uint16_t>(s.width));
        Put16(b, h + 6, static_cast<std::uint16_t>(s.height));
        Put16(b, h + 8, s.planes);
        Put16(b, h + 10, s.bpp);
    } else if (s.headerSize >= 40) {
        Put32(b, h + 4, static_cast<std::uint32_t>(s.width));
        Put32(b, h + 8, static_cast<std::uint32_t>(s.height));
        Put16(b, h + 12, s.planes);
        Put16(b, h + 14, s.bpp);
        Put32(b, h + 16, s.compression);
        const bool rle = s.compression == 1 || s.compression == 2;
        Put32(b, h + 20, s.sizeImage.value_or(rle ? static_cast<std::uint32_t>(s.pixelData.size()) : 0));
        Put32(b, h + 24, 2835);  // 72 dpi
        Put32(b, h + 28, 2835);
        Put32(b, h + 32, s.clrUsed.value_or(0));
        if (s.headerSize >= 52)
            for (int i = 0; i < 3; ++i)
                Put32(b, h + 40 + 4 * i, s.masks[i]);
        if (s.headerSize >= 56)
            Put32(b, h + 52, s.masks[3]);
        if (s.headerSize >= 108)
            Put32(b, h + 56, 0x73524742);  // 'sRGB'
    }
    if (s.headerSize == 40 && s.compression == 3)
        for (int i = 0; i < 3; ++i)
            Append32(b, s.masks[i]);
    if (s.headerSize == 40 && s.compression == 6)
        for (int i = 0; i < 4; ++i)
            Append32(b, s.masks[i]);
    for (std::uint32_t c : s.palette) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        if (s.headerSize != 12)
            b.push_back(0);
    }
    const std::uint32_t off = s.offBits.value_or(static_cast<std::uint32_t>(b.size()));
    if (b.size() < off)
        b.resize(off, 0);  // a gap before the pixels; a smaller offset keeps what was written
    b.insert(b.end(), s.pixelData.begin(), s.pixelData.end());
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, off);
    return b;
}

// Packs uncompressed rows. `value(x, y)` gives the stored value of the pixel
// at column x of image row y counted from the top: a colour-table index for
// 1, 4 and 8 bits, the raw 16- or 32-bit word for 16 and 32 bits, and
// 0x00RRGGBB for 24 bits. Rows are written bottom first unless `topDown`,
// each padded to four bytes.
inline std::vector<std::uint8_t> PackRows(int width, int height, int bpp, bool topDown,
                                          const std::function<std::uint32_t(int, int)>& value)
{
    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    std::vector<std::uint8_t> out(stride * height, 0);
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        std::uint8_t* row = out.data() + r * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bpp) {
            case 1:
                row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<std::uint8_t>((v & 0xF) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            default:
                for (int i = 0; i < bpp / 8; ++i)
                    row[x * (bpp / 8) + i] = static_cast<std::uint8_t>(v >> (8 * i));
                break;
            }
        }
    }
    return out;
}

}  // namespace bmptest
