// The FreeType side of the installed fonts, shared by everything in the
// program that draws text (display-list fonts and text on canvases): the
// faces, opened once; size objects set as a font height asks; and the glyph
// of a character code. ResolveFontFace (win/font.h) says which file and face
// stand for a face name.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "win/types.h"

namespace win {

struct FtLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct FtSizeDeleter {
    void operator()(FT_Size size) const;
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;
using FtSizePtr = std::unique_ptr<FT_SizeRec_, FtSizeDeleter>;

// The program's opened faces, with the FreeType library that reads them,
// kept until the program ends. Size objects belong to their face: an owner
// of sizes that lives in a static (a cache) must take its reference to the
// store while it is being made, so that the store is made before it and
// released after it.
class FontFaces {
public:
    static FontFaces& Instance();

    // The face `index` of the font file at `path`, its character map
    // Unicode (or the symbol map of a symbol font); null when the file
    // cannot be opened. Asking again gives the same face.
    FT_Face Open(const std::string& path, int index);

    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

private:
    FontFaces();

    // Declaration order is release order reversed: faces, then the library.
    FtLibraryPtr library_;
    std::map<std::pair<std::string, int>, FtFacePtr> faces_;  // null: could not be opened
};

// The pixel height a font height stands for: 0 asks for the default em of
// 12 pixels, and heights beyond 2048 pixels either way are made 2048.
LONG FontPixelHeight(LONG height);

// A new size object of the face, made active and set for a font height
// (taken through FontPixelHeight): below zero the em square is that many
// pixels (the character height), above zero ascent plus descent is (the
// cell height); a bitmap font gives its strike nearest to the height. Null
// when the face cannot be sized. Sizes of one face are shared by everyone
// who draws with it: activate yours again before loading glyphs.
FtSizePtr NewFaceSize(FT_Face face, LONG height);

// The glyph index of a character code in the face: codes 0..255 are
// Windows-1252 bytes, looked up first in the symbol area (U+F000 + byte)
// when the face has a symbol map or `symbol_charset` asks for it; larger
// codes are Unicode code points. 0 when the face has none.
FT_UInt CharGlyphIndex(FT_Face face, unsigned code, bool symbol_charset);

}  // namespace win
