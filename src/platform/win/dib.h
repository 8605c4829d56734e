// Device-independent bitmaps, printer device contexts and StretchDIBits.
//
// A device-independent bitmap (DIB) is a BITMAPINFO header with its colour
// table, followed in a separate buffer by the pixel rows: bottom-up when the
// header's height is positive, top-down when negative, each row padded to a
// multiple of four bytes. Uncompressed (BI_RGB) bitmaps of 1, 4, 8, 16 (5-5-5),
// 24 and 32 bits per pixel are understood.
//
// A printer device context draws on a cairo context whose user space is the
// printer's pixel grid (the printer object sets that up); it answers
// GetDeviceCaps with the page's geometry. An information context (no cairo
// context) answers GetDeviceCaps only.
#pragma once

#include <cstddef>

#include "win/types.h"

typedef struct _cairo cairo_t;

namespace win {

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;
inline constexpr DWORD SRCCOPY = 0x00CC0020;

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// The header followed by its colour table; the record holds the first
// entry, a header with n colours occupies 40 + 4n bytes.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Entries of the colour table that a header implies: biClrUsed, or for 1, 4
// and 8 bits per pixel 2^bits when biClrUsed is 0; none above 8 bits.
std::size_t DibColorTableEntries(const BITMAPINFOHEADER& header);
// Bytes of one padded row, and of all rows (0 when the sizes are invalid or
// overflow).
std::size_t DibRowBytes(LONG width, WORD bit_count);
std::size_t DibImageBytes(LONG width, LONG height, WORD bit_count);

// ---- Printer device contexts ----------------------------------------------

// Device capabilities only a printer answers.
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int RC_STRETCHDIB = 0x2000;

// The page a printer context draws on. Sizes are in printer pixels; `cr`,
// borrowed, is null for an information context. As on a printer, the
// context's origin is the corner of the printable area, which lies
// (offset_x, offset_y) from the sheet's top-left corner and is width x
// height large (HORZRES, VERTRES); the whole sheet is physical_width x
// physical_height (PHYSICALWIDTH, PHYSICALHEIGHT; 0 means the printable
// size: a sheet printable to its edges).
struct PrinterPage {
    cairo_t* cr = nullptr;
    int dpi_x = 0;
    int dpi_y = 0;
    int width = 0;
    int height = 0;
    int offset_x = 0;
    int offset_y = 0;
    int physical_width = 0;
    int physical_height = 0;
};

// Null with ERROR_INVALID_PARAMETER when a resolution or size is not
// positive, an offset negative, or the printable area beyond the sheet.
HDC CreatePrinterDC(const PrinterPage& page);
// Releases a context made by CreatePrinterDC; FALSE for any other handle.
BOOL DeleteDC(HDC hdc);

// Draws the source rectangle of a DIB, scaled to the destination rectangle
// (nearest neighbour: each source pixel becomes a sharp block), on a printer
// context's page. Negative destination extents mirror the image; a zero
// extent draws nothing. Only DIB_RGB_COLORS and SRCCOPY are supported.
// Returns the number of source rows drawn, 0 on failure (last error set).
int StretchDIBits(HDC hdc, int x_dest, int y_dest, int dest_width, int dest_height, int x_src, int y_src, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// ---- Memory for DIB buffers -------------------------------------------------

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;

// A block of memory, zeroed with LMEM_ZEROINIT; null (ERROR_NOT_ENOUGH_MEMORY)
// when it cannot be had. Released by LocalFree, which accepts null.
void* LocalAlloc(UINT flags, std::size_t bytes);
void LocalFree(void* block);

}  // namespace win
