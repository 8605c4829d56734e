// Colours, brushes, pens, fonts, bitmaps and the software canvas.
//
// Every canvas draws into a 32-bit pixel buffer in memory (a PixelSurface);
// controls on screen present such buffers, so everything drawn here can be
// checked pixel by pixel without a display.
#pragma once

#include "PixelSurface.h"
#include "SysUtils.h"
#include "TextDrawing.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

// A colour: 24 bits in blue-green-red order (red in the low byte), or a
// system colour (high byte 0xFF) resolved by ColorToRGB.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colours, resolved to fixed values of our light theme.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor cl3DDkShadow = clSystemColor | 21;

// Resolves system colours; plain colours come back unchanged (masked to 24 bits).
TColor ColorToRGB(TColor color);
// Looks a colour up by its identifier ("clRed", "clBtnFace"); false if unknown.
bool IdentToColor(const std::string& ident, TColor& color);
bool ColorToIdent(TColor color, std::string& ident);

// Pixels of a PixelSurface are 0x00RRGGBB, the order of a 32-bit BMP row and
// of a 24-bit TrueColor X visual.
constexpr std::uint32_t ColorToPixel(TColor c)
{
    const std::uint32_t v = static_cast<std::uint32_t>(c);
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}
constexpr TColor PixelToColor(std::uint32_t p)
{
    return static_cast<TColor>(((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu));
}

struct TPoint {
    int x = 0;
    int y = 0;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmCopy, pmNot, pmXor };

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = std::set<TFontStyle>;
using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;

class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

namespace win {
template <class Tag>
class Handle;
namespace handle_tag {
struct Font;
}
}  // namespace win

// A font description. Height below zero is the character height in pixels
// (without internal leading); above zero, the cell height.
class TFont {
public:
    AnsiString Name = "MS Sans Serif";
    int Height = -11;
    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    TFontStyles Style;
    int PixelsPerInch = 96;

    // Point size derived from Height at PixelsPerInch; setting it sets Height.
    int Size() const;
    void SetSize(int points);
    // Copies every attribute of another font.
    void Assign(const TFont& other);
    bool operator==(const TFont& other) const;
    // What text drawing needs of the font: face, height and styles.
    textrender::FontSpec Spec() const
    {
        return {Name,
                Height,
                Style.count(fsBold) != 0,
                Style.count(fsItalic) != 0,
                Style.count(fsUnderline) != 0,
                Style.count(fsStrikeOut) != 0};
    }

    // A font handle of the window layer for the current name, height,
    // weight (bold), italic, underline, strike-out and charset. The font owns
    // it: made on first use, made anew when an attribute has changed since,
    // released with the font. A copy of the font makes its own.
    win::Handle<win::handle_tag::Font> Handle() const;

private:
    // The handle and the description it was made from: a record that the
    // window-system side of the layer makes and releases (win/font.h).
    class HandleOwner {
    public:
        struct Made {
            virtual ~Made();
        };
        HandleOwner();
        HandleOwner(const HandleOwner&);
        HandleOwner& operator=(const HandleOwner&);
        ~HandleOwner();
        std::unique_ptr<Made> made;
    };
    mutable HandleOwner handle_;
};

class TBitmap;

// Draws with brush, pen and font into a pixel surface.
class TCanvas {
public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush* Brush() { return &brush_; }
    TPen* Pen() { return &pen_; }
    TFont* Font() { return &font_; }

    // Outline with the pen, interior with the brush. The corners are ordered
    // first; the right and bottom edges are excluded; a one-pixel pen draws
    // the outline on the rectangle's own outer pixels. Clipped to the surface.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // Fills with the brush, no outline; right and bottom edges excluded.
    void FillRect(const TRect& r);
    // Pixel read and write; reading outside the surface gives -1.
    TColor Pixels(int x, int y);
    void SetPixel(int x, int y, TColor color);
    // Copies (with stretching when sizes differ) a rectangle of another canvas.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);
    // Draws a bitmap with its top-left corner at (x, y).
    void Draw(int x, int y, const TBitmap& bitmap);
    // Text in the canvas font, anti-aliased, with the top-left corner of its
    // cell at (x, y); a solid brush fills the text cell first (other brush
    // styles leave the background as it is). Text is Windows-1252 bytes.
    void TextOut(int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);

    // The surface drawn on, created on demand by the owner of the canvas.
    // Null when there is nothing to draw on.
    virtual PixelSurface* Surface() = 0;

private:
    TBrush brush_;
    TPen pen_;
    TFont font_;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// A bitmap in memory with its own canvas. Written and read as Windows BMP files.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return surface_.width; }
    int Height() const { return surface_.height; }
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, surface_.height); }
    void SetHeight(int height) { SetSize(surface_.width, height); }
    bool Empty() const { return surface_.width == 0 || surface_.height == 0; }

    // Pixel format the bitmap is written in: pf15bit and pf16bit as 16-bit
    // pixels (5-5-5 and 5-6-5), pf32bit as 32 bits, every other as 24 bits.
    TPixelFormat PixelFormat = pf24bit;

    TCanvas* Canvas();
    PixelSurface& Surface() { return surface_; }
    const PixelSurface& Surface() const { return surface_; }
    std::uint32_t* ScanLine(int y) { return surface_.Row(y); }

    // Writes a Windows BMP file. A file that cannot be written raises
    // EFCreateError and leaves any file already at that path untouched.
    void SaveToFile(const AnsiString& fileName) const;
    // Encodes the bitmap as a BMP file in memory.
    std::vector<std::uint8_t> SaveToBytes() const;
    // Reads a Windows BMP file; raises EFOpenError when the file is missing
    // or is not a bitmap the reader accepts. The bitmap is unchanged then.
    void LoadFromFile(const AnsiString& fileName);
    void LoadFromBytes(const std::uint8_t* data, std::size_t size);

private:
    class BitmapCanvas;
    PixelSurface surface_;
    std::unique_ptr<BitmapCanvas> canvas_;
};
