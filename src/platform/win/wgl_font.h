// Display-list fonts: the glyphs of the font selected into a device context
// (win/font.h) compiled into OpenGL display lists of the current rendering
// context, one list per character, so that a text is drawn by one
// glCallLists over its bytes.
#pragma once

#include "win/types.h"

namespace win {

struct POINTFLOAT {
    float x = 0;
    float y = 0;
};

// Metrics of one outline glyph, in units of the font's em square: the width
// and height of its black box (the smallest rectangle holding the outline),
// the top-left corner of that box relative to the glyph origin, and the
// distance the origin moves on to the next glyph.
struct GLYPHMETRICSFLOAT {
    float gmfBlackBoxX = 0;
    float gmfBlackBoxY = 0;
    POINTFLOAT gmfptGlyphOrigin;
    float gmfCellIncX = 0;
    float gmfCellIncY = 0;
};
static_assert(sizeof(GLYPHMETRICSFLOAT) == 24);

inline constexpr int WGL_FONT_LINES = 0;
inline constexpr int WGL_FONT_POLYGONS = 1;

// Builds display list listBase + i for character first + i (0 <= i < count):
// the glyph as a 1-bit glBitmap drawn at the current raster position, which
// it then advances by the glyph's advance (glyphs without pixels, such as
// the space, still advance). Sizes are those of the font in pixels. FALSE,
// with nothing built, when no rendering context is current
// (ERROR_INVALID_OPERATION), the context has no font selected or is unknown
// (ERROR_INVALID_HANDLE), no installed font stands for the selected one
// (ERROR_GEN_FAILURE) or the list names would run past the last one
// (ERROR_INVALID_PARAMETER).
BOOL wglUseFontBitmaps(HDC hdc, DWORD first, DWORD count, DWORD listBase);

// Builds display list listBase + i for character first + i from the glyph's
// outline, in units of the em square (the em is one unit whatever the
// font's pixel size). Curves are flattened so that no point of the polyline
// lies farther than `deviation` from the curve (0 or less: one design unit
// of the font). WGL_FONT_POLYGONS fills the glyph (by the outline's own fill
// rule) as triangles at z = 0 facing +z; with a non-zero extrusion also its
// back at z = -extrusion facing -z and the side walls with outward normals.
// WGL_FONT_LINES draws each contour as a line loop (and with an extrusion
// the back loops and the edges between). Each list sets counter-clockwise
// front faces for its triangles and ends by moving the model-view origin on
// by the glyph's advance. `metrics`, when not null, receives `count`
// entries. FALSE, with nothing built, as for wglUseFontBitmaps, and for a
// font without outlines (ERROR_NOT_SUPPORTED) or an unknown format
// (ERROR_INVALID_PARAMETER).
BOOL wglUseFontOutlines(HDC hdc, DWORD first, DWORD count, DWORD listBase, float deviation, float extrusion, int format,
                        GLYPHMETRICSFLOAT* metrics);

}  // namespace win
