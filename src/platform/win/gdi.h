// Device contexts, logical palettes over a modelled system palette, device
// capabilities and display-mode changes.
//
// Device contexts: a window whose class style holds CS_OWNDC keeps one
// device context for its whole life; GetDC returns it every time and
// ReleaseDC leaves it alone. Other windows get a fresh context from each
// GetDC that ReleaseDC frees. GetDC(null) gives a context for the screen.
//
// Palettes: the display this layer runs on is true-colour, so palettes do
// not change any pixel; but their bookkeeping is modelled as an indexed-colour
// display does it, so that programs written for one behave the same. The
// system palette has 256 entries; the first and last ten hold the twenty
// static colours, the 236 in between are given to logical palettes when they
// are realised. Realising in the foreground (a palette selected with
// force_background FALSE into a context of a window inside the active
// top-level window) first frees every non-static entry; a background
// realisation may only use free entries. A colour already present is shared.
// RealizePalette returns the number of system-palette entries it changed;
// when that is not zero, WM_PALETTECHANGED is posted to every top-level window
// with wParam = the window of the realising context (0 for the screen).
#pragma once

#include "win/types.h"

namespace win {

// ---- Device contexts -------------------------------------------------------

HDC GetDC(HWND hwnd);
// Returns 1 when the context was released (an own-DC window's context counts
// as released and stays valid), 0 when it is not a context of that window.
int ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);

// ---- GDI objects -----------------------------------------------------------

inline constexpr int DEFAULT_PALETTE = 15;

HGDIOBJ GetStockObject(int which);
// Deleting a stock object succeeds and does nothing. A palette still
// selected into a context is deselected there (the context gets the default
// palette back); so is a font (the context then has none).
BOOL DeleteObject(HGDIOBJ object);
// For a palette: writes its entry count as a WORD when size >= 2 and returns
// the size written (or needed when `buffer` is null); 0 on failure. For a
// font (win/font.h): copies the first `size` bytes of its LOGFONT, at most
// all 60, and returns how many (60 when `buffer` is null).
int GetObject(HGDIOBJ object, int size, void* buffer);

// ---- Palettes --------------------------------------------------------------

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
    friend constexpr bool operator==(const PALETTEENTRY&, const PALETTEENTRY&) = default;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// A palette description: a header followed by palNumEntries entries. The
// record holds the first entry; a description of n entries occupies
// 8 + 4 * (n - 1) bytes at least (callers often allocate 8 + 4n).
struct LOGPALETTE {
    WORD palVersion = 0;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);

inline constexpr WORD PALETTE_VERSION = 0x300;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
inline constexpr int SYSTEM_PALETTE_SIZE = 256;
inline constexpr int STATIC_COLOR_COUNT = 20;

// Needs palVersion 0x300 and 1 to 1024 entries; ERROR_INVALID_PARAMETER
// otherwise.
HPALETTE CreatePalette(const LOGPALETTE* description);
// Selects the palette into the context and returns the one selected before.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL force_background);
// Number of system-palette entries changed, or GDI_ERROR.
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);

// ---- Device capabilities ---------------------------------------------------

inline constexpr int HORZSIZE = 4;  // millimetres
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;  // pixels
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;  // bits per pixel of the screen's pixmap format
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;  // Xft.dpi when the server has it, else 96
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int RC_PALETTE = 0x0100;

int GetDeviceCaps(HDC hdc, int index);

// ---- Display modes ---------------------------------------------------------

inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_RESTART = 1;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;
inline constexpr LONG DISP_CHANGE_NOTUPDATED = -3;
inline constexpr LONG DISP_CHANGE_BADFLAGS = -4;
inline constexpr LONG DISP_CHANGE_BADPARAM = -5;

inline constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
inline constexpr DWORD CDS_TEST = 0x00000002;
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;

// A display mode: 156 bytes in the customary layout.
struct DEVMODE {
    char dmDeviceName[32] = {};
    WORD dmSpecVersion = 0;
    WORD dmDriverVersion = 0;
    WORD dmSize = 0;
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    std::int16_t dmOrientation = 0;
    std::int16_t dmPaperSize = 0;
    std::int16_t dmPaperLength = 0;
    std::int16_t dmPaperWidth = 0;
    std::int16_t dmScale = 0;
    std::int16_t dmCopies = 0;
    std::int16_t dmDefaultSource = 0;
    std::int16_t dmPrintQuality = 0;
    std::int16_t dmColor = 0;
    std::int16_t dmDuplex = 0;
    std::int16_t dmYResolution = 0;
    std::int16_t dmTTOption = 0;
    std::int16_t dmCollate = 0;
    char dmFormName[32] = {};
    WORD dmLogPixels = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFlags = 0;
    DWORD dmDisplayFrequency = 0;
    DWORD dmICMMethod = 0;
    DWORD dmICMIntent = 0;
    DWORD dmMediaType = 0;
    DWORD dmDitherType = 0;
    DWORD dmReserved1 = 0;
    DWORD dmReserved2 = 0;
    DWORD dmPanningWidth = 0;
    DWORD dmPanningHeight = 0;
};
static_assert(sizeof(DEVMODE) == 156);

// X cannot change the colour depth, the resolution or the refresh rate of a
// running server, so only the current mode is accepted:
// DISP_CHANGE_SUCCESSFUL when every field named in dmFields (bits per pixel,
// width, height) equals the current value (a null mode, going back to the
// stored settings, too); DISP_CHANGE_BADMODE otherwise; DISP_CHANGE_BADFLAGS
// for unknown flags; DISP_CHANGE_BADPARAM for a dmSize that is too small;
// DISP_CHANGE_FAILED without a display.
LONG ChangeDisplaySettings(const DEVMODE* mode, DWORD flags);

}  // namespace win
