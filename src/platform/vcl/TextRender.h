// Text on software canvases: fontconfig finds the installed font for a face
// name, FreeType measures and draws its glyphs, anti-aliased and blended onto
// a pixel surface in the font colour.
//
// Texts are Windows-1252 bytes, decoded to code points for glyph lookup.
// Fonts are resolved, opened and sized once and kept with their rendered
// glyphs for the life of the program, since labels are measured and drawn on
// every repaint. Single-threaded: the user-interface thread only.
#pragma once

#include "TextDrawing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win/font.h"

namespace textrender {

// The installed font that stands for a face name and style, as the window
// layer's font lookup resolves it (fontconfig substitution, then matching;
// platform face names without an installed font go to metric-compatible or
// sans-serif fonts). False when no font at all can be found.
using FontFile = win::FontFace;
bool ResolveFont(const std::string& faceName, bool bold, bool italic, FontFile& out);

// Vertical metrics of a font in whole pixels: the cell is ascent + descent
// high, with the baseline `ascent` pixels below its top.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int Height() const { return ascent + descent; }
};

// Metrics of a font at its height. All zero when no font is available.
FontMetrics GetFontMetrics(const FontSpec& font);

// The sum of the glyphs' advances, in pixels.
int TextWidth(const FontSpec& font, std::string_view text);

// The cell height (ascent + descent) of the font, whatever the text.
int TextHeight(const FontSpec& font);

// Draws the text with the top-left corner of its cell at (x, y) in the pixel
// value `pixel`, blended by glyph coverage; underline and strike-out styles
// draw their lines. Clipped to the target; the background is not touched.
void DrawText(const PixelTarget& target, int x, int y, const FontSpec& font, std::uint32_t pixel,
              std::string_view text);

}  // namespace textrender
