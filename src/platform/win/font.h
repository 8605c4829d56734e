// Fonts as GDI objects: a logical font description (LOGFONT), font handles
// made from it, selecting a font into a device context, and reading the
// description back (GetObject in gdi.h). DeleteObject (gdi.h) releases a font
// and deselects it from every device context that holds it.
//
// A font handle is only a description: the installed font behind it is found
// when glyphs are first needed (wgl_font.h). fontconfig resolves the face
// name, so a platform face such as "Arial" finds a metric-compatible
// installed font, and FreeType loads it. lfHeight below zero is the character
// height (the em square) in pixels, above zero the cell height (ascent plus
// descent), zero a default size. lfWeight of 600 or more asks for bold,
// lfItalic for italic. Characters are Windows-1252 bytes (win/text.h); a
// symbol charset font maps them to its symbol area.
#pragma once

#include <string>

#include "win/types.h"

namespace win {

inline constexpr int LF_FACESIZE = 32;

// 60 bytes in the customary field order.
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONT) == 60);

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;

inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;

// Object types for GetCurrentObject.
inline constexpr UINT OBJ_PAL = 5;
inline constexpr UINT OBJ_FONT = 6;

// A new font handle holding a copy of the description (the face name is
// taken up to its first zero byte, at most 31 characters); null with
// ERROR_INVALID_PARAMETER for a null description.
HFONT CreateFontIndirect(const LOGFONT* description);

// Selects a font into the device context and returns the font selected
// before (null when there was none). Null with ERROR_INVALID_HANDLE for an
// unknown context or object; only fonts can be selected this way (palettes
// go through SelectPalette): other objects give ERROR_INVALID_PARAMETER.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);

// The font (OBJ_FONT) or palette (OBJ_PAL) selected into the context; null
// when there is none or for an unknown context.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

// The installed font file that stands for a face name and style, found with
// fontconfig (substitution, then matching). Platform face names without an
// installed font go to metric-compatible or sans-serif fonts. False when no
// font at all can be found. Answers are cached for the life of the program.
struct FontFace {
    std::string path;
    int index = 0;          // face index within the file
    std::string family;     // the family that fontconfig chose
    bool embolden = false;  // bold asked for, the file is not bold
    bool oblique = false;   // italic asked for, the file is upright
};
bool ResolveFontFace(const std::string& faceName, bool bold, bool italic, FontFace& out);

}  // namespace win
