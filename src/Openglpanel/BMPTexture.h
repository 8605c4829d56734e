// The texture record that TOpenGLPanel::LoadBMPTexture hands out,
// and the loader behind that member, which needs neither a panel nor a
// rendering context.
#pragma once

#include <cstdint>
#include <string>

// Pixels of a BMP file laid out for glTexImage2D: rows bottom first, with no
// padding; each pixel red, green, blue and, with alpha, 255. Owned by whoever
// received it; deleting it releases the pixels too.
struct BMPTexture {
    std::int32_t components = 0;  // 3 (RGB) or 4 (RGBA); glTexImage2D's internal format
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t format = 0;         // GL_RGB or GL_RGBA
    std::uint32_t type = 0;           // GL_UNSIGNED_BYTE
    unsigned char* pixels = nullptr;  // width * height * components bytes, new[]-allocated

    BMPTexture() = default;
    ~BMPTexture() { delete[] pixels; }
    BMPTexture(const BMPTexture&) = delete;
    BMPTexture& operator=(const BMPTexture&) = delete;
};

// Reads a Windows BMP file (any form the platform's BMP reader accepts) into
// a new texture record, with an opaque alpha channel when `alpha` is true.
// Returns null when the file is missing, unreadable or not an accepted
// bitmap, or when memory runs out; shows nothing and never throws.
BMPTexture* LoadBMPTextureFile(const std::string& fileName, bool alpha) noexcept;
