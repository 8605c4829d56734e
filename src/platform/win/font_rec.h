// Inside the windowing layer: the record behind a font handle, and the
// FreeType faces that glyph building reads. Only the layer's own sources
// include this.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "win/font.h"
#include "win/font_face.h"
#include "win/types.h"

namespace win::detail {

struct FontRec {
    LOGFONT logfont;
};

// The font selected into a device context, or null (no such context, no
// font selected).
const FontRec* selected_font(HDC hdc);

// GetObject on a font: copies up to `size` bytes of its LOGFONT.
int get_font_object(const FontRec& font, int size, void* buffer);

// The face behind a font, opened once and kept by the layer for the life of
// the program, with the synthesis its file needs. face is null when no
// installed font stands for the description or it cannot be opened.
struct LoadedFace {
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
};
LoadedFace load_face(const FontRec& font);

}  // namespace win::detail
