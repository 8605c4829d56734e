// Decoding of Windows BMP files into a pixel surface.
//
// This is the one BMP reader of the component layer: TBitmap's loading and
// the panel's texture loader both go through it. It reads untrusted bytes, so
// every header field is validated and every size is computed in 64 bits and
// checked against the input and against the limits below before anything is
// allocated. A file it does not accept gives false and a short reason; it
// never crashes, hangs or allocates more than the limits allow.
//
// Accepted:
//  - info headers of 12 bytes (BITMAPCOREHEADER), 40 (BITMAPINFOHEADER),
//    52 and 56 (the V2/V3 variants with masks in the header), 108 (V4) and
//    124 (V5);
//  - 1, 4 and 8 bits per pixel with a colour table; 16 and 32 bits as BI_RGB
//    (x1555 and x8888) or BI_BITFIELDS / BI_ALPHABITFIELDS; 24 bits as BI_RGB;
//  - BI_RLE8 (8 bits) and BI_RLE4 (4 bits), always bottom-up;
//  - bottom-up rows and, for uncompressed images, top-down rows (negative
//    height).
//
// Policies where the format leaves a choice:
//  - The colour table has biClrUsed entries (2^bpp when 0; more than 2^bpp
//    is rejected). When bfOffBits leaves room for fewer entries, only those
//    are used (as other readers do). A pixel whose index lies beyond the
//    colour table is black (0x000000), as is every pixel that an RLE image
//    skips with a delta, an end of line or the end of the bitmap.
//  - bfSize, the reserved words, the resolution, biClrImportant and the
//    colour-space fields are not used; biSizeImage only bounds RLE data.
//  - Alpha is not read: the surface has no alpha channel.
//  - Bit-field masks must be non-zero (red, green and blue), contiguous,
//    within the pixel's bits and must not overlap one another (an alpha mask
//    too, when one is given). Channels of other than 8 bits are scaled to 8
//    bits (narrower ones by bit replication, wider ones by truncation).
//  - RLE: a run or an absolute block that would pass the end of its row, a
//    pixel or delta beyond the last row, or data that ends before the image is
//    complete and without an end-of-bitmap mark, is rejected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PixelSurface;

// Limits on what the reader accepts, whatever the file says.
// Each side at most 65535 pixels.
inline constexpr std::int64_t kBmpMaxSide = 65535;
// At most 2^26 pixels (8192 x 8192): a 256 MiB surface.
inline constexpr std::int64_t kBmpMaxPixels = std::int64_t{1} << 26;
// An RLE image, whose few bytes can claim a large picture, may cover at most
// kBmpRleMinPixels pixels, or kBmpRleMaxPixelsPerByte pixels per byte of RLE
// data when that is more. A fully coded RLE row gives at most about 128 pixels
// per byte, so only images that are mostly skipped come near this.
inline constexpr std::int64_t kBmpRleMinPixels = std::int64_t{1} << 20;
inline constexpr std::int64_t kBmpRleMaxPixelsPerByte = 1024;

// A file larger than this is refused before it is read into memory. No
// accepted bitmap comes near it: kBmpMaxPixels at 32 bits is 256 MiB, and the
// MiB above that leaves room for headers, a colour table, a gap before the
// pixels and a trailing colour profile.
inline constexpr std::uint64_t kBmpMaxFileBytes = (std::uint64_t{1} << 28) + (std::uint64_t{1} << 20);

// What a decoded file stored, beyond its pixels.
struct BmpImageInfo {
    int bitsPerPixel = 0;    // 1, 4, 8, 16, 24 or 32
    bool bitFields = false;  // pixels laid out by masks (BI_BITFIELDS or BI_ALPHABITFIELDS)
};

// Decodes the BMP file held in data[0, size) into `out`: width, height and
// width * height pixels 0x00RRGGBB, row 0 at the top, and, when `info` is not
// null, what the file stored into it. On failure returns false, leaves `out`
// and `info` unchanged and, when `error` is not null, stores a short reason
// in it. Never throws (running out of memory is a failure too).
bool DecodeBmp(const std::uint8_t* data, std::size_t size, PixelSurface& out, std::string* error,
               BmpImageInfo* info = nullptr) noexcept;
