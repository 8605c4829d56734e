// Text on software canvases: fontconfig finds the installed font for a face
// name, FreeType measures and draws its glyphs, anti-aliased and blended onto
// a pixel surface in the font colour.
//
// Texts are Windows-1252 bytes, decoded to code points for glyph lookup.
// Fonts are resolved, opened and sized once and kept with their rendered
// glyphs for the life of the program, since labels are measured and drawn on
// every repaint. Single-threaded: the user-interface thread only.
#pragma once

#include "Graphics.h"

#include <string>

namespace textrender {

// The installed font that stands for a face name and style.
struct FontFile {
    std::string path;
    int index = 0;        // face index within the file
    std::string family;   // the family that fontconfig chose
    bool embolden = false; // bold asked for, the file is not bold
    bool oblique = false;  // italic asked for, the file is upright
};

// Resolves a face name ("Arial", "MS Sans Serif") with fontconfig, with
// substitution first and then matching; platform face names without an
// installed font go to metric-compatible or sans-serif fonts. False when no
// font at all can be found. The answer is cached.
bool ResolveFont(const std::string& faceName, bool bold, bool italic, FontFile& out);

// Vertical metrics of a font in whole pixels: the cell is ascent + descent
// high, with the baseline `ascent` pixels below its top.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int Height() const { return ascent + descent; }
};

// Metrics of a TFont at its Height: below zero, -Height is the em size in
// pixels (the character height without internal leading); above zero, the
// cell height; zero, a default size. All zero when no font is available.
FontMetrics GetFontMetrics(const TFont& font);

// The sum of the glyphs' advances, in pixels.
int TextWidth(const TFont& font, const AnsiString& text);

// The cell height (ascent + descent) of the font, whatever the text.
int TextHeight(const TFont& font);

// Draws the text with the top-left corner of its cell at (x, y), in the font
// colour, blended by glyph coverage; underline and strike-out styles draw
// their lines. Clipped to the surface; the background is not touched.
void DrawText(PixelSurface& surface, int x, int y, const TFont& font, const AnsiString& text);

} // namespace textrender
