// What canvases need of text drawing, and the engine they ask for it.
//
// The component layer holds no fonts itself: canvases describe a font and a
// place to draw, and hand them to the text engine installed by the layer that
// has fonts (SetTextEngine, when that layer starts). Without an engine,
// measuring or drawing text raises Exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textrender {

// What a text is drawn in: a face name, a height and styles. Below zero,
// -height is the em size in pixels (the character height without internal
// leading); above zero, the cell height; zero, a default size.
struct FontSpec {
    std::string name;
    int height = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// A rectangle of 32-bit 0x00RRGGBB pixels to draw on, row 0 at the top and
// rows `stride` pixels apart.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

}  // namespace textrender

// Measures and draws Windows-1252 texts for canvases.
class TextEngine {
public:
    // The sum of the glyphs' advances, in pixels.
    virtual int TextWidth(const textrender::FontSpec& font, std::string_view text) = 0;
    // The cell height of the font, whatever the text.
    virtual int TextHeight(const textrender::FontSpec& font) = 0;
    // Draws the text with the top-left corner of its cell at (x, y) in the
    // pixel value `pixel`; clipped to the target.
    virtual void DrawText(const textrender::PixelTarget& target, int x, int y, const textrender::FontSpec& font,
                          std::uint32_t pixel, std::string_view text) = 0;

protected:
    ~TextEngine() = default;
};

// Installs the engine that canvases use from now on (null: none). The engine
// must outlive its use.
void SetTextEngine(TextEngine* engine);
