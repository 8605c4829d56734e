// What FreeType itself says about a glyph, for comparing display-list fonts
// against: its advance and box in font units, the exact box of its outline
// and the box of its control points, its rendering into a set of pixels, and
// the area its outline encloses and the outline's length. Opens the font
// file on its own, with a library of its own.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <functional>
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

    // A box of a character's unscaled outline, in em units. The exact box
    // holds the outline's own extremes; the control box holds every point of
    // the outline, control points of its curves included, and is wider
    // wherever a curve bulges out without an on-curve point at its extreme.
    struct Box {
        double xMin, yMin, xMax, yMax;
    };
    Box exactBox(char32_t c) const { return box(c, true); }
    Box controlBox(char32_t c) const { return box(c, false); }

    // A pixel size: of the em square, or of the cell (ascent plus descent,
    // FreeType's "real dimension" request).
    struct Size {
        Size(int em_pixels) : pixels(em_pixels) {}  // implicit: an em size reads as a plain number
        static Size Cell(int pixels)
        {
            Size s(pixels);
            s.cell = true;
            return s;
        }
        int pixels;
        bool cell = false;
    };

    // The pixels a glyph covers when drawn with its origin at pixel (x, y) of
    // an image whose rows grow upward (as OpenGL reads them back): a pixel is
    // in when FreeType covers it at least half (gray) or sets it (mono).
    // `advance` receives the pen advance in whole pixels.
    std::set<std::pair<int, int>> pixels(char32_t c, Size size, bool mono, int x, int y, int* advance = nullptr) const
    {
        if (size.cell) {
            FT_Size_RequestRec req{};
            req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
            req.height = static_cast<FT_Long>(size.pixels) * 64;
            FT_Request_Size(face_, &req);
        } else {
            FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size.pixels));
        }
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

    // The area a character's outline encloses, in em units squared, exact for
    // its curves (the area between a quadratic arc and its chord is two
    // thirds of the triangle of its control points). Holes count negative
    // (contours turned the other way round). Quadratic outlines only.
    double area(char32_t c) const
    {
        const auto cross = [](FT_Vector a, FT_Vector b) {
            return static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
        };
        double twice = 0;  // twice the signed area
        walk(
            c, [&](FT_Vector a, FT_Vector b) { twice += cross(a, b); },
            [&](FT_Vector a, FT_Vector control, FT_Vector e) {
                const FT_Vector ab{control.x - a.x, control.y - a.y}, ae{e.x - a.x, e.y - a.y};
                twice += cross(a, e) + 2.0 / 3.0 * cross(ab, ae);
            });
        return std::abs(twice) / 2 / (em() * em());
    }

    // The length of a character's outline (all its contours), in em units:
    // each quadratic arc measured as a polyline of many short chords.
    double perimeter(char32_t c) const
    {
        constexpr int kChords = 256;
        double length = 0;
        walk(
            c,
            [&](FT_Vector a, FT_Vector b) {
                length += std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
            },
            [&](FT_Vector a, FT_Vector control, FT_Vector e) {
                double px = static_cast<double>(a.x), py = static_cast<double>(a.y);
                for (int k = 1; k <= kChords; ++k) {
                    const double t = static_cast<double>(k) / kChords, u = 1 - t;
                    const double x = u * u * a.x + 2 * u * t * control.x + t * t * e.x;
                    const double y = u * u * a.y + 2 * u * t * control.y + t * t * e.y;
                    length += std::hypot(x - px, y - py);
                    px = x;
                    py = y;
                }
            });
        return length / em();
    }

private:
    Box box(char32_t c, bool exact) const
    {
        if (FT_Load_Char(face_, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            throw std::runtime_error("load");
        FT_BBox b{};
        if (exact) {
            if (FT_Outline_Get_BBox(&face_->glyph->outline, &b) != 0)
                throw std::runtime_error("box");
        } else {
            FT_Outline_Get_CBox(&face_->glyph->outline, &b);
        }
        return {b.xMin / em(), b.yMin / em(), b.xMax / em(), b.yMax / em()};
    }

    using LineVisit = std::function<void(FT_Vector, FT_Vector)>;
    using ConicVisit = std::function<void(FT_Vector, FT_Vector, FT_Vector)>;

    // Walks a character's unscaled outline: `line(a, b)` for each straight
    // segment, `conic(a, control, b)` for each quadratic arc; FreeType's
    // decomposer closes each contour back to its start. Quadratic outlines
    // only.
    void walk(char32_t c, const LineVisit& line, const ConicVisit& conic) const
    {
        if (FT_Load_Char(face_, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            throw std::runtime_error("load");
        struct Walk {
            const LineVisit& line;
            const ConicVisit& conic;
            FT_Vector at{};
            static Walk& of(void* user) { return *static_cast<Walk*>(user); }
        } walk{line, conic};
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* user) {
            Walk::of(user).at = *to;
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* user) {
            Walk& w = Walk::of(user);
            w.line(w.at, *to);
            w.at = *to;
            return 0;
        };
        funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
            Walk& w = Walk::of(user);
            w.conic(w.at, *control, *to);
            w.at = *to;
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 1; };
        if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &walk) != 0)
            throw std::runtime_error("not a quadratic outline");
    }

    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace fontref
