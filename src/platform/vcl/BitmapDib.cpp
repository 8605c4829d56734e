// Bitmaps in device-independent form (see BitmapDib.h).
#include "BitmapDib.h"

#include "win/dib.h"

#include <cstring>

namespace {

// GetDIBSizes and GetDIB both take the depth from here, so buffers sized by the first fit what the
// second writes.
win::WORD DibBitCount(const TBitmap& bitmap) { return bitmap.PixelFormat == pf32bit ? 32 : 24; }

}  // namespace

void GetDIBSizes(const TBitmap& bitmap, std::size_t& infoHeaderSize, std::size_t& imageSize)
{
    infoHeaderSize = sizeof(win::BITMAPINFOHEADER);
    imageSize = win::DibImageBytes(bitmap.Width(), bitmap.Height(), DibBitCount(bitmap));
}

bool GetDIB(const TBitmap& bitmap, void* bitmapInfo, void* bits)
{
    // A null buffer is refused too. Buffer lengths are not passed in, so the bitmap's size and
    // format must not change after GetDIBSizes.
    if (bitmap.Empty() || !bitmapInfo || !bits)
        return false;
    const win::WORD bitCount = DibBitCount(bitmap);
    const int w = bitmap.Width(), h = bitmap.Height();
    const std::size_t rowBytes = win::DibRowBytes(w, bitCount);

    win::BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    // A positive height declares bottom-up rows, which the h - 1 - y placement below must match.
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = win::BI_RGB;
    header.biSizeImage = static_cast<win::DWORD>(rowBytes * static_cast<std::size_t>(h));
    std::memcpy(bitmapInfo, &header, sizeof header);

    const int bytesPerPixel = bitCount / 8;
    const PixelSurface& surface = bitmap.Surface();
    auto* out = static_cast<unsigned char*>(bits);
    for (int y = 0; y < h; ++y) {
        // Bottom-up: the last surface row comes first.
        unsigned char* row = out + static_cast<std::size_t>(h - 1 - y) * rowBytes;
        // Clears what the pixel loop leaves unwritten: the fourth byte of each 32-bit pixel and
        // any row padding.
        std::memset(row, 0, rowBytes);
        const std::uint32_t* src = surface.Row(y);
        for (int x = 0; x < w; ++x) {
            unsigned char* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
            // The source's top byte is dropped at either depth: 0xFF112233 is stored as 33 22 11.
            p[0] = src[x] & 0xFF;          // blue
            p[1] = (src[x] >> 8) & 0xFF;   // green
            p[2] = (src[x] >> 16) & 0xFF;  // red
        }
    }
    return true;
}
