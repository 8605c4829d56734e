// The layout of a Windows BMP file, shared by the reader and the writer:
// the file header, the info headers by size, their field offsets and the
// codes they hold. All values are little-endian in the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bmp {

// BITMAPFILEHEADER: 'B' 'M', bfSize, two reserved words, bfOffBits.
inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::uint8_t kSignature0 = 'B';
inline constexpr std::uint8_t kSignature1 = 'M';
inline constexpr std::size_t kFileSizeOffset = 2;
inline constexpr std::size_t kOffBitsOffset = 10;
// The info header follows the file header.
inline constexpr std::size_t kInfoHeaderOffset = kFileHeaderSize;

// Info header sizes, by the structure they name.
inline constexpr std::uint32_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER
inline constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
inline constexpr std::uint32_t kV2HeaderSize = 52;    // + red, green and blue masks
inline constexpr std::uint32_t kV3HeaderSize = 56;    // + alpha mask
inline constexpr std::uint32_t kV4HeaderSize = 108;   // BITMAPV4HEADER
inline constexpr std::uint32_t kV5HeaderSize = 124;   // BITMAPV5HEADER

// Field offsets inside every info header: its size comes first.
inline constexpr std::size_t kHeaderSizeField = 0;
// Inside a BITMAPCOREHEADER (16-bit fields).
inline constexpr std::size_t kCoreWidth = 4;
inline constexpr std::size_t kCoreHeight = 6;
inline constexpr std::size_t kCorePlanes = 8;
inline constexpr std::size_t kCoreBitCount = 10;
// Inside a BITMAPINFOHEADER and its successors.
inline constexpr std::size_t kInfoWidth = 4;
inline constexpr std::size_t kInfoHeight = 8;  // negative: rows run top-down
inline constexpr std::size_t kInfoPlanes = 12;
inline constexpr std::size_t kInfoBitCount = 14;
inline constexpr std::size_t kInfoCompression = 16;
inline constexpr std::size_t kInfoSizeImage = 20;
inline constexpr std::size_t kInfoXPelsPerMeter = 24;
inline constexpr std::size_t kInfoYPelsPerMeter = 28;
inline constexpr std::size_t kInfoClrUsed = 32;
inline constexpr std::size_t kInfoClrImportant = 36;

// Offsets of the masks inside a header of 52 bytes or more; after a 40-byte
// header, three masks (BI_BITFIELDS) or four (BI_ALPHABITFIELDS) follow it.
inline constexpr std::size_t kHeaderMasksOffset = 40;
inline constexpr std::size_t kMaskSize = 4;

// biCompression values.
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitfields = 3;
inline constexpr std::uint32_t kBiJpeg = 4;
inline constexpr std::uint32_t kBiPng = 5;
inline constexpr std::uint32_t kBiAlphaBitfields = 6;

// Colour table entries: RGBTRIPLE after a core header, RGBQUAD otherwise.
inline constexpr std::size_t kCoreEntrySize = 3;
inline constexpr std::size_t kQuadEntrySize = 4;

// Bytes of one stored row of an uncompressed image: padded to 4 bytes.
constexpr std::uint64_t RowStride(std::uint64_t width, std::uint64_t bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

}  // namespace bmp
