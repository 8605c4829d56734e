// Text on software canvases with FreeType; the window layer's font lookup
// (fontconfig) finds the installed font for a face name.
//
// One engine, made on first use, owns one FreeType size object per font
// height in use and the glyphs already rendered at each size; the faces are
// the window layer's (FontFaces), shared with the display-list fonts. Every
// handle has an owner that releases it; the engine is made after the face
// store and so released before it.
#include "TextRender.h"

#include "win/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace textrender {
namespace {

// FreeType's 26.6 fixed point.
constexpr int kF26Dot6One = 64;
// Glyph cache: one slot for every Windows-1252 byte.
constexpr std::size_t kByteValues = 256;
constexpr unsigned kFullCoverage = 255;

// Whole pixels of a 26.6 value: rounded down, up, to nearest (half up).
FT_Pos FloorPixels(FT_Pos v) { return v >= 0 ? v / kF26Dot6One : -((-v + kF26Dot6One - 1) / kF26Dot6One); }
int CeilPixels(FT_Pos v) { return static_cast<int>(-FloorPixels(-v)); }
int RoundPixels(FT_Pos v) { return static_cast<int>(FloorPixels(v + kF26Dot6One / 2)); }

// ---- Fonts at one size -------------------------------------------------------

// A rendered glyph: coverage 0..255, `width` x `rows`, placed `left` pixels
// right of the pen and with its top row `top` pixels above the baseline.
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<std::uint8_t> coverage;
};

// A face at one height, with the glyphs rendered so far.
struct SizedFont {
    FT_Face face = nullptr;  // owned by the face store
    win::FtSizePtr size;
    bool embolden = false;
    bool oblique = false;
    FontMetrics metrics;
    int underlineTop = 0;  // below the baseline
    int underlineThickness = 1;
    int strikeTop = 0;  // above the baseline
    int strikeThickness = 1;
    std::array<std::unique_ptr<Glyph>, kByteValues> glyphs;
};

struct SizeKey {
    std::string path;
    int index;
    int height;
    bool embolden;
    bool oblique;
    bool operator<(const SizeKey& o) const
    {
        return std::tie(path, index, height, embolden, oblique) <
               std::tie(o.path, o.index, o.height, o.embolden, o.oblique);
    }
};

class Engine {
public:
    static Engine& Instance()
    {
        static Engine engine;
        return engine;
    }

    SizedFont* Get(const FontSpec& font);
    const Glyph& GlyphOf(SizedFont& font, unsigned char byte);

private:
    Engine() = default;
    static std::unique_ptr<SizedFont> MakeSized(FT_Face face, int height, bool embolden, bool oblique);

    // Taken first, so that the face store outlives the sizes of its faces
    // held here.
    win::FontFaces& faces_ = win::FontFaces::Instance();
    std::map<SizeKey, std::unique_ptr<SizedFont>> sized_;  // null: could not be sized
};

std::unique_ptr<SizedFont> Engine::MakeSized(FT_Face face, int height, bool embolden, bool oblique)
{
    win::FtSizePtr size = win::NewFaceSize(face, height);
    if (!size)
        return nullptr;
    auto font = std::make_unique<SizedFont>();
    font->face = face;
    font->embolden = embolden;
    font->oblique = oblique;

    const FT_Size_Metrics& m = size->metrics;
    font->size = std::move(size);
    font->metrics.ascent = CeilPixels(m.ascender);
    font->metrics.descent = CeilPixels(-m.descender);
    if (font->metrics.Height() <= 0) {
        font->metrics.ascent = m.y_ppem;
        font->metrics.descent = 0;
    }

    // Underline and strike-out lines, from the font's own figures when it has them.
    if (FT_IS_SCALABLE(face)) {
        const FT_Pos thick = FT_MulFix(face->underline_thickness, m.y_scale);
        const FT_Pos centre = FT_MulFix(face->underline_position, m.y_scale);
        font->underlineThickness = std::max(1, RoundPixels(thick));
        font->underlineTop = std::max(1, RoundPixels(-centre - thick / 2));
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFFu && os2->yStrikeoutSize > 0) {
            font->strikeTop = RoundPixels(FT_MulFix(os2->yStrikeoutPosition, m.y_scale));
            font->strikeThickness = std::max(1, RoundPixels(FT_MulFix(os2->yStrikeoutSize, m.y_scale)));
        } else {
            font->strikeTop = font->metrics.ascent / 3 + font->underlineThickness;
            font->strikeThickness = font->underlineThickness;
        }
    } else {
        font->underlineTop = 1;
        font->strikeTop = font->metrics.ascent / 3 + 1;
    }
    font->underlineTop = std::min(font->underlineTop, std::max(0, font->metrics.descent - font->underlineThickness));
    return font;
}

SizedFont* Engine::Get(const FontSpec& font)
{
    FontFile file;  // the lookup keeps its answers: asking again is cheap
    if (!win::ResolveFontFace(font.name, font.bold, font.italic, file))
        return nullptr;
    const int height = static_cast<int>(win::FontPixelHeight(font.height));
    SizeKey key{file.path, file.index, height, file.embolden, file.oblique};
    auto it = sized_.find(key);
    if (it != sized_.end())
        return it->second.get();
    std::unique_ptr<SizedFont> sized;
    if (FT_Face face = faces_.Open(file.path, file.index))
        sized = MakeSized(face, height, file.embolden, file.oblique);
    return sized_.emplace(std::move(key), std::move(sized)).first->second.get();
}

const Glyph& Engine::GlyphOf(SizedFont& font, unsigned char byte)
{
    std::unique_ptr<Glyph>& slot = font.glyphs[byte];
    if (slot)
        return *slot;
    auto glyph = std::make_unique<Glyph>();
    // Sizes of a face are shared with the display-list fonts: this one may
    // not be the active one any more.
    FT_Activate_Size(font.size.get());
    FT_Face face = font.face;
    if (FT_Load_Glyph(face, win::CharGlyphIndex(face, byte, false), FT_LOAD_DEFAULT) == 0) {
        FT_GlyphSlot s = face->glyph;
        if (font.embolden)
            FT_GlyphSlot_Embolden(s);
        if (font.oblique)
            FT_GlyphSlot_Oblique(s);
        glyph->advance = RoundPixels(s->advance.x);
        if (FT_Render_Glyph(s, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = s->bitmap;
            const bool gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY;
            const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
            if ((gray || mono) && bm.width > 0 && bm.rows > 0) {
                glyph->left = s->bitmap_left;
                glyph->top = s->bitmap_top;
                glyph->width = static_cast<int>(bm.width);
                glyph->rows = static_cast<int>(bm.rows);
                glyph->coverage.resize(static_cast<std::size_t>(glyph->width) * glyph->rows);
                const unsigned levels =
                    gray && bm.num_grays > 1 ? static_cast<unsigned>(bm.num_grays - 1) : kFullCoverage;
                for (int y = 0; y < glyph->rows; ++y) {
                    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                    std::uint8_t* out = glyph->coverage.data() + static_cast<std::size_t>(y) * glyph->width;
                    for (int x = 0; x < glyph->width; ++x) {
                        unsigned v = 0;
                        if (gray)
                            v = row[x] * kFullCoverage / levels;
                        else
                            v = (row[x >> 3] & (0x80u >> (x & 7))) ? kFullCoverage : 0;
                        out[x] = static_cast<std::uint8_t>(std::min(v, kFullCoverage));
                    }
                }
            }
        }
    }
    slot = std::move(glyph);
    return *slot;
}

// ---- Drawing on a surface ------------------------------------------------------

// Blends the colour `src` over `dst` by coverage a (0..255).
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, unsigned a)
{
    if (a >= kFullCoverage)
        return src;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned d = (dst >> shift) & 0xFFu;
        const unsigned s = (src >> shift) & 0xFFu;
        const unsigned v = (s * a + d * (kFullCoverage - a) + kFullCoverage / 2) / kFullCoverage;
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

void BlitGlyph(const PixelTarget& s, long long x0, long long y0, const Glyph& g, std::uint32_t pixel)
{
    const long long ys = std::max(0LL, -y0);
    const long long ye = std::min<long long>(g.rows, s.height - y0);
    const long long xs = std::max(0LL, -x0);
    const long long xe = std::min<long long>(g.width, s.width - x0);
    for (long long y = ys; y < ye; ++y) {
        std::uint32_t* dst = s.pixels + (y0 + y) * s.stride;
        const std::uint8_t* cov = g.coverage.data() + y * g.width;
        for (long long x = xs; x < xe; ++x) {
            if (cov[x])
                dst[x0 + x] = Blend(dst[x0 + x], pixel, cov[x]);
        }
    }
}

void FillLine(const PixelTarget& s, long long x0, long long x1, long long top, int thickness, std::uint32_t pixel)
{
    x0 = std::max(0LL, x0);
    x1 = std::min<long long>(s.width, x1);
    const long long y0 = std::max(0LL, top);
    const long long y1 = std::min<long long>(s.height, top + thickness);
    for (long long y = y0; y < y1; ++y) {
        std::uint32_t* row = s.pixels + y * s.stride;
        for (long long x = x0; x < x1; ++x)
            row[x] = pixel;
    }
}

}  // namespace

bool ResolveFont(const std::string& faceName, bool bold, bool italic, FontFile& out)
{
    return win::ResolveFontFace(faceName, bold, italic, out);
}

FontMetrics GetFontMetrics(const FontSpec& font)
{
    SizedFont* f = Engine::Instance().Get(font);
    return f ? f->metrics : FontMetrics{};
}

int TextWidth(const FontSpec& font, std::string_view text)
{
    Engine& engine = Engine::Instance();
    SizedFont* f = engine.Get(font);
    if (!f)
        return 0;
    long long w = 0;
    for (char c : text)
        w += engine.GlyphOf(*f, static_cast<unsigned char>(c)).advance;
    return static_cast<int>(std::clamp<long long>(w, 0, INT32_MAX));
}

int TextHeight(const FontSpec& font) { return GetFontMetrics(font).Height(); }

void DrawText(const PixelTarget& surface, int x, int y, const FontSpec& font, std::uint32_t pixel,
              std::string_view text)
{
    Engine& engine = Engine::Instance();
    SizedFont* f = engine.Get(font);
    if (!f || !surface.pixels)
        return;
    const long long baseline = static_cast<long long>(y) + f->metrics.ascent;
    long long pen = x;
    for (char c : text) {
        const Glyph& g = engine.GlyphOf(*f, static_cast<unsigned char>(c));
        if (!g.coverage.empty())
            BlitGlyph(surface, pen + g.left, baseline - g.top, g, pixel);
        pen += g.advance;
    }
    if (font.underline)
        FillLine(surface, x, pen, baseline + f->underlineTop, f->underlineThickness, pixel);
    if (font.strikeOut)
        FillLine(surface, x, pen, baseline - f->strikeTop, f->strikeThickness, pixel);
}

}  // namespace textrender
