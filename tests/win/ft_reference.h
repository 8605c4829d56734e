// What FreeType itself says about a glyph, for comparing display-list fonts
// against: its advance and box in font units, and its rendering into a set
// of pixels. Opens the font file on its own, with a library of its own.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace fontref {

class Face {
public:
    Face(const std::string& path, int index)
    {
        if (FT_Init_FreeType(&lib_) != 0)
            throw std::runtime_error("FreeType");
        if (FT_New_Face(lib_, path.c_str(), index, &face_) != 0)
            throw std::runtime_error("cannot open " + path);
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    }
    ~Face()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    double em() const { return face_->units_per_EM; }

    // Unscaled metrics of a character, in em units.
    struct Metrics {
        double advance, width, height, left, top;
    };
    Metrics metrics(char32_t c) const
    {
        if (FT_Load_Char(face_, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            throw std::runtime_error("load");
        const FT_Glyph_Metrics& m = face_->glyph->metrics;
        return {m.horiAdvance / em(), m.width / em(), m.height / em(), m.horiBearingX / em(), m.horiBearingY / em()};
    }

    // The pixels a glyph covers when drawn with its origin at pixel (x, y) of
    // an image whose rows grow upward (as OpenGL reads them back): a pixel is
    // in when FreeType covers it at least half (gray) or sets it (mono).
    // `advance` receives the pen advance in whole pixels.
    std::set<std::pair<int, int>> pixels(char32_t c, int pixel_size, bool mono, int x, int y,
                                         int* advance = nullptr) const
    {
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixel_size));
        const FT_Int32 load = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_NO_HINTING;
        if (FT_Load_Char(face_, c, load) != 0)
            throw std::runtime_error("load");
        FT_GlyphSlot s = face_->glyph;
        if (advance)
            *advance = static_cast<int>((s->advance.x + 32) / 64);
        if (FT_Render_Glyph(s, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            throw std::runtime_error("render");
        std::set<std::pair<int, int>> out;
        const FT_Bitmap& b = s->bitmap;
        for (unsigned r = 0; r < b.rows; ++r) {
            const unsigned char* row = b.buffer + static_cast<long>(r) * b.pitch;
            for (unsigned col = 0; col < b.width; ++col) {
                const bool on = mono ? (row[col / 8] & (0x80 >> (col % 8))) != 0 : row[col] >= 128;
                if (on)
                    out.insert(
                        {x + s->bitmap_left + static_cast<int>(col), y + s->bitmap_top - 1 - static_cast<int>(r)});
            }
        }
        return out;
    }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace fontref
