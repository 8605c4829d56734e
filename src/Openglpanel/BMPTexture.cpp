// Loading a BMP file as texture pixels: the file is read by the platform's
// whole-file reader (regular files only), decoded by its BMP reader into a
// surface (top row first, 0x00RRGGBB), then copied bottom row first into a
// tightly packed RGB or RGBA byte array.
#include "BMPTexture.h"

#include "BmpReader.h"
#include "Files.h"
#include "PixelSurface.h"

#include <GL/gl.h>

#include <memory>
#include <new>
#include <vector>

static_assert(GL_RGB == 0x1907 && GL_RGBA == 0x1908 && GL_UNSIGNED_BYTE == 0x1401,
              "the texture record carries these GL enumerants");

namespace {

constexpr std::int32_t kComponentsRgb = 3;
constexpr std::int32_t kComponentsRgba = 4;
constexpr unsigned char kOpaque = 255;

BMPTexture* Load(const std::string& fileName, bool alpha)
{
    // Steps 1 and 2: the platform bitmap, loaded from the file.
    std::vector<std::uint8_t> bytes;
    if (!ReadRegularFile(fileName, kBmpMaxFileBytes, bytes))
        return nullptr;
    PixelSurface bitmap;
    if (!DecodeBmp(bytes.data(), bytes.size(), bitmap, nullptr))
        return nullptr;
    bytes = {};  // the file's bytes are no longer needed

    std::unique_ptr<BMPTexture> texture(new (std::nothrow) BMPTexture);
    if (!texture)
        return nullptr;

    // Step 3: the record's description.
    texture->components = alpha ? kComponentsRgba : kComponentsRgb;
    texture->width = bitmap.width;
    texture->height = bitmap.height;
    texture->format = alpha ? GL_RGBA : GL_RGB;
    texture->type = GL_UNSIGNED_BYTE;

    // Step 4: the pixel buffer. The reader bounds width * height, so this cannot overflow.
    const std::size_t width = static_cast<std::size_t>(bitmap.width);
    const std::size_t height = static_cast<std::size_t>(bitmap.height);
    const std::size_t components = static_cast<std::size_t>(texture->components);
    texture->pixels = new (std::nothrow) unsigned char[width * height * components];
    if (!texture->pixels)
        return nullptr;

    // Step 5: texture row i is image row height - 1 - i, counted from the top.
    unsigned char* dst = texture->pixels;
    for (std::size_t i = 0; i < height; ++i) {
        const std::uint32_t* src = bitmap.Row(static_cast<int>(height - 1 - i));
        for (std::size_t j = 0; j < width; ++j) {
            const std::uint32_t colour = src[j];  // 0x00RRGGBB
            *dst++ = static_cast<unsigned char>(colour >> 16);
            *dst++ = static_cast<unsigned char>(colour >> 8);
            *dst++ = static_cast<unsigned char>(colour);
            if (alpha)
                *dst++ = kOpaque;
        }
    }
    // Step 6: the bitmap goes with this scope; the record goes to the caller.
    return texture.release();
}

}  // namespace

BMPTexture* LoadBMPTextureFile(const std::string& fileName, bool alpha) noexcept
{
    try {
        return Load(fileName, alpha);
    } catch (...) {
        // Out of memory while reading or decoding: the record, if made, is already released.
        return nullptr;
    }
}
