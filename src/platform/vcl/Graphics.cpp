// Colours, fonts, the software canvas and bitmaps.
//
// The canvas follows the platform's drawing rules, on which the paving's
// pixels depend: a rectangle's corners are ordered first, its right and
// bottom edges are excluded, the pen draws the outline on the rectangle's own
// outer pixels (a wider pen draws a wider band inside), the brush fills what
// is inside the outline. Everything is clipped to the surface. The pen's mix
// mode applies to the outline and the fill of Rectangle, as the platform's
// does; FillRect, CopyRect and Draw copy.
//
// Bitmaps are read and written as Windows BMP files through the BMP codec
// (DecodeBmp, EncodeBmp) and the file helpers (ReadRegularFile,
// WriteFileReplacing), which keep an existing file whole when a save fails.
#include "Graphics.h"

#include "BmpReader.h"
#include "BmpWriter.h"
#include "Files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>

// ---- Colours -------------------------------------------------------------------

namespace {

constexpr TColor RGBColor(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The system colours of our light theme, by system colour index.
constexpr std::array<TColor, 31> kSystemColors = {
    RGBColor(200, 200, 200),  // 0 scroll bar
    RGBColor(0, 0, 0),        // 1 desktop
    RGBColor(153, 180, 209),  // 2 active caption
    RGBColor(191, 205, 219),  // 3 inactive caption
    RGBColor(240, 240, 240),  // 4 menu
    RGBColor(255, 255, 255),  // 5 window
    RGBColor(100, 100, 100),  // 6 window frame
    RGBColor(0, 0, 0),        // 7 menu text
    RGBColor(0, 0, 0),        // 8 window text
    RGBColor(0, 0, 0),        // 9 caption text
    RGBColor(180, 180, 180),  // 10 active border
    RGBColor(244, 247, 252),  // 11 inactive border
    RGBColor(171, 171, 171),  // 12 application workspace
    RGBColor(51, 153, 255),   // 13 highlight
    RGBColor(255, 255, 255),  // 14 highlight text
    RGBColor(240, 240, 240),  // 15 button face
    RGBColor(160, 160, 160),  // 16 button shadow
    RGBColor(109, 109, 109),  // 17 grey text
    RGBColor(0, 0, 0),        // 18 button text
    RGBColor(67, 78, 84),     // 19 inactive caption text
    RGBColor(255, 255, 255),  // 20 button highlight
    RGBColor(105, 105, 105),  // 21 3-D dark shadow
    RGBColor(227, 227, 227),  // 22 3-D light
    RGBColor(0, 0, 0),        // 23 tool-tip text
    RGBColor(255, 255, 225),  // 24 tool-tip background
    RGBColor(0, 0, 0),        // 25 (unused)
    RGBColor(0, 102, 204),    // 26 hot-tracked item
    RGBColor(185, 209, 234),  // 27 active caption gradient
    RGBColor(215, 228, 242),  // 28 inactive caption gradient
    RGBColor(51, 153, 255),   // 29 menu highlight
    RGBColor(240, 240, 240),  // 30 menu bar
};

constexpr std::uint32_t kSystemColorTag = 0xFFu;
constexpr int kColorTagShift = 24;
constexpr std::uint32_t kColorMask = 0xFFFFFFu;
constexpr std::uint32_t kSystemIndexMask = 0xFFu;

struct ColorName {
    TColor color;
    const char* ident;
};
constexpr std::array<ColorName, 23> kColorNames = {{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnHighlight, "clBtnHighlight"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clBtnText, "clBtnText"},
    {cl3DDkShadow, "cl3DDkShadow"},
}};

bool SameIdent(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

}  // namespace

TColor ColorToRGB(TColor color)
{
    const auto v = static_cast<std::uint32_t>(color);
    if ((v >> kColorTagShift) == kSystemColorTag) {
        const std::uint32_t index = v & kSystemIndexMask;
        return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
    }
    return static_cast<TColor>(v & kColorMask);
}

bool IdentToColor(const std::string& ident, TColor& color)
{
    for (const ColorName& n : kColorNames) {
        if (SameIdent(ident, n.ident)) {
            color = n.color;
            return true;
        }
    }
    return false;
}

bool ColorToIdent(TColor color, std::string& ident)
{
    for (const ColorName& n : kColorNames) {
        if (n.color == color) {
            ident = n.ident;
            return true;
        }
    }
    return false;
}

// ---- TFont ---------------------------------------------------------------------------

namespace {
constexpr int kPointsPerInch = 72;

// a * b / c rounded half away from zero, as the platform's MulDiv; -1 when c is 0.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long num = static_cast<long long>(a) * b;
    const long long den = c;
    const bool negative = (num < 0) != (den < 0);
    const long long an = num < 0 ? -num : num;
    const long long ad = den < 0 ? -den : den;
    const long long q = (an + ad / 2) / ad;
    const long long r = negative ? -q : q;
    return static_cast<int>(std::clamp<long long>(r, INT_MIN, INT_MAX));
}
}  // namespace

int TFont::Size() const { return -MulDiv(Height, kPointsPerInch, PixelsPerInch); }

void TFont::SetSize(int points) { Height = -MulDiv(points, PixelsPerInch, kPointsPerInch); }

void TFont::Assign(const TFont& other)
{
    Name = other.Name;
    Height = other.Height;
    Charset = other.Charset;
    Color = other.Color;
    Style = other.Style;
    PixelsPerInch = other.PixelsPerInch;
}

bool TFont::operator==(const TFont& other) const
{
    return Name == other.Name && Height == other.Height && Charset == other.Charset && Color == other.Color &&
           Style == other.Style && PixelsPerInch == other.PixelsPerInch;
}

// The record behind a font handle is made and released by the window-system
// side of the layer (Desktop.cpp); the font only owns it.
TFont::HandleOwner::Made::~Made() = default;

// A copy of a font makes its own handle when it needs one.
TFont::HandleOwner::HandleOwner() = default;
TFont::HandleOwner::HandleOwner(const HandleOwner&) {}
TFont::HandleOwner& TFont::HandleOwner::operator=(const HandleOwner&) { return *this; }
TFont::HandleOwner::~HandleOwner() = default;

// ---- Canvas drawing helpers -------------------------------------------------------------

namespace {

// The platform's cosmetic pen patterns, in pixels: on, off, on, off, ...
struct DashPattern {
    std::array<int, 6> runs;
    int count;
};
constexpr DashPattern kDash{{18, 6}, 2};
constexpr DashPattern kDot{{3, 3}, 2};
constexpr DashPattern kDashDot{{9, 6, 3, 6}, 4};
constexpr DashPattern kDashDotDot{{9, 3, 3, 3, 3, 3}, 6};

const DashPattern* PatternOf(TPenStyle style)
{
    switch (style) {
    case psDash:
        return &kDash;
    case psDot:
        return &kDot;
    case psDashDot:
        return &kDashDot;
    case psDashDotDot:
        return &kDashDotDot;
    default:
        return nullptr;
    }
}

// Whether the k-th pixel along a patterned line is drawn with the pen.
bool PatternOn(const DashPattern& p, long long k)
{
    int period = 0;
    for (int i = 0; i < p.count; ++i)
        period += p.runs[static_cast<std::size_t>(i)];
    long long pos = k % period;
    for (int i = 0; i < p.count; ++i) {
        if (pos < p.runs[static_cast<std::size_t>(i)])
            return i % 2 == 0;
        pos -= p.runs[static_cast<std::size_t>(i)];
    }
    return true;
}

// Hatch brushes repeat every 8 pixels from the surface's origin.
constexpr int kHatchMask = 7;

bool HatchAt(TBrushStyle style, long long x, long long y)
{
    const bool h = (y & kHatchMask) == 0;
    const bool v = (x & kHatchMask) == 0;
    const bool f = ((x - y) & kHatchMask) == 0;  // "\": down to the right
    const bool b = ((x + y) & kHatchMask) == 0;  // "/": up to the right
    switch (style) {
    case bsHorizontal:
        return h;
    case bsVertical:
        return v;
    case bsFDiagonal:
        return f;
    case bsBDiagonal:
        return b;
    case bsCross:
        return h || v;
    case bsDiagCross:
        return f || b;
    default:
        return true;
    }
}

// Writes one pixel with the pen's mix mode.
inline void Mix(std::uint32_t& dst, std::uint32_t src, TPenMode mode)
{
    switch (mode) {
    case pmNot:
        dst = ~dst & kColorMask;
        break;
    case pmXor:
        dst = (dst ^ src) & kColorMask;
        break;
    default:
        dst = src;
        break;
    }
}

// Fills [x0, x1) x [y0, y1), clipped, with one pixel value.
void FillBlock(PixelSurface& s, long long x0, long long y0, long long x1, long long y1, std::uint32_t pixel,
               TPenMode mode)
{
    x0 = std::max(0LL, x0);
    y0 = std::max(0LL, y0);
    x1 = std::min<long long>(s.width, x1);
    y1 = std::min<long long>(s.height, y1);
    for (long long y = y0; y < y1; ++y) {
        std::uint32_t* row = s.Row(static_cast<int>(y));
        if (mode == pmCopy && x0 < x1) {
            std::fill(row + x0, row + x1, pixel);
            continue;
        }
        for (long long x = x0; x < x1; ++x)
            Mix(row[x], pixel, mode);
    }
}

// Fills [x0, x1) x [y0, y1), clipped, with the brush (solid or hatched).
void FillBrush(PixelSurface& s, long long x0, long long y0, long long x1, long long y1, const TBrush& brush,
               TPenMode mode)
{
    if (brush.Style == bsClear)
        return;
    x0 = std::max(0LL, x0);
    y0 = std::max(0LL, y0);
    x1 = std::min<long long>(s.width, x1);
    y1 = std::min<long long>(s.height, y1);
    const std::uint32_t pixel = ColorToPixel(ColorToRGB(brush.Color));
    if (brush.Style == bsSolid) {
        FillBlock(s, x0, y0, x1, y1, pixel, mode);
        return;
    }
    for (long long y = y0; y < y1; ++y) {
        std::uint32_t* row = s.Row(static_cast<int>(y));
        for (long long x = x0; x < x1; ++x) {
            if (brush.Style == bsSolid || HatchAt(brush.Style, x, y))
                Mix(row[x], pixel, mode);
        }
    }
}

// One side of a patterned one-pixel outline: `length` pixels from (x, y) in
// direction (dx, dy), the first being pixel number k0 of the outline. Pixels
// off the pattern get the background (when there is one).
struct PatternedPen {
    const DashPattern& pattern;
    std::uint32_t pen;
    bool opaque;
    std::uint32_t background;
    TPenMode mode;
};

void PatternedSide(PixelSurface& s, long long x, long long y, int dx, int dy, long long length, long long k0,
                   const PatternedPen& p)
{
    if (length <= 0)
        return;
    // Restrict i to the pixels on the surface.
    long long lo = 0;
    long long hi = length;  // exclusive
    auto clip = [&](long long start, int d, long long size) {
        if (d == 0) {
            if (start < 0 || start >= size)
                hi = lo;
        } else if (d > 0) {
            lo = std::max(lo, -start);
            hi = std::min(hi, size - start);
        } else {
            lo = std::max(lo, start - (size - 1));
            hi = std::min(hi, start + 1);
        }
    };
    clip(x, dx, s.width);
    clip(y, dy, s.height);
    for (long long i = lo; i < hi; ++i) {
        std::uint32_t& px = s.Row(static_cast<int>(y + i * dy))[x + i * dx];
        if (PatternOn(p.pattern, k0 + i))
            Mix(px, p.pen, p.mode);
        else if (p.opaque)
            Mix(px, p.background, p.mode);
    }
}

}  // namespace

// ---- TCanvas -------------------------------------------------------------------------------

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    PixelSurface* s = Surface();
    if (!s)
        return;
    const long long l = std::min(x1, x2);
    const long long r = std::max(x1, x2);
    const long long t = std::min(y1, y2);
    const long long b = std::max(y1, y2);
    if (l == r || t == b)
        return;
    const TPenMode mode = pen_.Mode;
    const bool outline = pen_.Style != psClear;
    const long long w = outline ? std::max(1, pen_.Width) : 0;

    // The interior: what the outline leaves.
    if (l + w < r - w && t + w < b - w)
        FillBrush(*s, l + w, t + w, r - w, b - w, brush_, mode);
    if (!outline)
        return;

    const std::uint32_t pen = ColorToPixel(ColorToRGB(pen_.Color));
    const DashPattern* pattern = w == 1 ? PatternOf(pen_.Style) : nullptr;
    if (!pattern) {
        // Four bands of width w inside the rectangle, none overlapping.
        const long long topEnd = std::min(t + w, b);
        const long long bottomStart = std::max(b - w, topEnd);
        FillBlock(*s, l, t, r, topEnd, pen, mode);
        FillBlock(*s, l, bottomStart, r, b, pen, mode);
        const long long leftEnd = std::min(l + w, r);
        const long long rightStart = std::max(r - w, leftEnd);
        FillBlock(*s, l, topEnd, leftEnd, bottomStart, pen, mode);
        FillBlock(*s, rightStart, topEnd, r, bottomStart, pen, mode);
        return;
    }
    // A patterned one-pixel outline, clockwise from the top-left pixel. Its
    // gaps show the brush colour when the brush is solid (the platform draws
    // the background of styled lines then), and nothing otherwise.
    const PatternedPen p{*pattern, pen, brush_.Style == bsSolid, ColorToPixel(ColorToRGB(brush_.Color)), mode};
    const long long width = r - l;
    const long long height = b - t;
    long long k = 0;
    PatternedSide(*s, l, t, 1, 0, width, k, p);  // top, left to right
    k += width;
    PatternedSide(*s, r - 1, t + 1, 0, 1, height - 1, k, p);  // right, downwards
    k += height - 1;
    if (height > 1) {
        PatternedSide(*s, r - 2, b - 1, -1, 0, width - 1, k, p);  // bottom, right to left
        k += width - 1;
    }
    if (width > 1)
        PatternedSide(*s, l, b - 2, 0, -1, height - 2, k, p);  // left, upwards
}

void TCanvas::FillRect(const TRect& r)
{
    PixelSurface* s = Surface();
    if (!s)
        return;
    FillBrush(*s, r.Left, r.Top, r.Right, r.Bottom, brush_, pmCopy);
}

TColor TCanvas::Pixels(int x, int y)
{
    PixelSurface* s = Surface();
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height)
        return -1;
    return PixelToColor(s->Row(y)[x]);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    PixelSurface* s = Surface();
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height)
        return;
    s->Row(y)[x] = ColorToPixel(ColorToRGB(color));
}

namespace {

// One axis of a stretched copy: the destination span [d0, d0 + dn) takes
// source pixels of [s0, s0 + sn), mirrored when `flip`.
struct StretchAxis {
    long long d0, dn, s0, sn;
    bool flip;
};

StretchAxis MakeAxis(long long dA, long long dB, long long sA, long long sB)
{
    const long long dw = dB - dA;
    const long long sw = sB - sA;
    return {std::min(dA, dB), dw < 0 ? -dw : dw, std::min(sA, sB), sw < 0 ? -sw : sw, (dw < 0) != (sw < 0)};
}

// The source coordinate of destination pixel i (0-based in the span):
// nearest neighbour, sampling the centre of the destination pixel.
long long SourceOf(const StretchAxis& a, long long i)
{
    const long long j = a.flip ? a.dn - 1 - i : i;
    return a.s0 + (2 * j + 1) * a.sn / (2 * a.dn);
}

void StretchCopy(PixelSurface& dst, const PixelSurface& src, const StretchAxis& ax, const StretchAxis& ay)
{
    if (ax.dn == 0 || ay.dn == 0 || ax.sn == 0 || ay.sn == 0)
        return;
    const long long x0 = std::max(0LL, ax.d0);
    const long long x1 = std::min<long long>(dst.width, ax.d0 + ax.dn);
    const long long y0 = std::max(0LL, ay.d0);
    const long long y1 = std::min<long long>(dst.height, ay.d0 + ay.dn);
    if (x0 >= x1 || y0 >= y1)
        return;
    std::vector<long long> columns(static_cast<std::size_t>(x1 - x0));
    for (long long x = x0; x < x1; ++x)
        columns[static_cast<std::size_t>(x - x0)] = SourceOf(ax, x - ax.d0);
    for (long long y = y0; y < y1; ++y) {
        const long long sy = SourceOf(ay, y - ay.d0);
        if (sy < 0 || sy >= src.height)
            continue;  // outside the source: left as it is
        const std::uint32_t* in = src.Row(static_cast<int>(sy));
        std::uint32_t* out = dst.Row(static_cast<int>(y));
        for (long long x = x0; x < x1; ++x) {
            const long long sx = columns[static_cast<std::size_t>(x - x0)];
            if (sx >= 0 && sx < src.width)
                out[x] = in[sx];
        }
    }
}

}  // namespace

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src)
{
    PixelSurface* d = Surface();
    PixelSurface* s = &source == this ? d : source.Surface();
    if (!d || !s)
        return;
    // Copying within one surface reads from a snapshot, so overlapping
    // rectangles copy what was there before.
    PixelSurface snapshot;
    if (s == d) {
        snapshot = *d;
        s = &snapshot;
    }
    StretchCopy(*d, *s, MakeAxis(dest.Left, dest.Right, src.Left, src.Right),
                MakeAxis(dest.Top, dest.Bottom, src.Top, src.Bottom));
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap)
{
    PixelSurface* d = Surface();
    if (!d || bitmap.Empty())
        return;
    const PixelSurface* s = &bitmap.Surface();
    PixelSurface snapshot;
    if (s == d) {
        snapshot = *d;
        s = &snapshot;
    }
    const long long w = s->width;
    const long long h = s->height;
    StretchCopy(*d, *s, MakeAxis(x, x + w, 0, w), MakeAxis(y, y + h, 0, h));
}

namespace {
TextEngine* installedTextEngine = nullptr;

// The installed text engine; canvases cannot measure or draw text without one.
TextEngine& TheTextEngine()
{
    if (!installedTextEngine)
        throw Exception("no text engine is installed: canvases cannot draw text");
    return *installedTextEngine;
}
}  // namespace

void SetTextEngine(TextEngine* engine) { installedTextEngine = engine; }

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    PixelSurface* s = Surface();
    if (!s)
        return;
    TextEngine& engine = TheTextEngine();
    const textrender::FontSpec spec = font_.Spec();
    if (brush_.Style == bsSolid) {
        const long long w = engine.TextWidth(spec, text);
        const long long h = engine.TextHeight(spec);
        FillBlock(*s, x, y, x + w, y + h, ColorToPixel(ColorToRGB(brush_.Color)), pmCopy);
    }
    const textrender::PixelTarget target{s->pixels.data(), s->width, s->height, s->width};
    engine.DrawText(target, x, y, spec, ColorToPixel(ColorToRGB(font_.Color)), text);
}

int TCanvas::TextWidth(const AnsiString& text) { return TheTextEngine().TextWidth(font_.Spec(), text); }

int TCanvas::TextHeight(const AnsiString& /*text*/) { return TheTextEngine().TextHeight(font_.Spec()); }

// ---- TBitmap ----------------------------------------------------------------------------------

class TBitmap::BitmapCanvas : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap& owner) : owner_(owner) {}
    PixelSurface* Surface() override { return &owner_.surface_; }

private:
    TBitmap& owner_;
};

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) { surface_.Resize(width, height); }

TCanvas* TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<BitmapCanvas>(*this);
    return canvas_.get();
}

namespace {

// The pixel format that a BMP file's bit depth stands for, the way the
// platform reports a loaded bitmap's format.
TPixelFormat FormatOfBmp(const BmpImageInfo& info)
{
    switch (info.bitsPerPixel) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        return info.bitFields ? pf16bit : pf15bit;
    case 32:
        return pf32bit;
    default:
        return pf24bit;
    }
}

// How a bitmap of `format` is written: high-colour formats as 16-bit
// pixels, 5-5-5 as the plain 16-bit layout (which is 5-5-5 by definition,
// so the file reads back as pf15bit) and 5-6-5 with its colour masks;
// 32 bits for pf32bit; 24 bits for every other format.
BmpPixelLayout LayoutOf(TPixelFormat format)
{
    switch (format) {
    case pf15bit:
        return BmpPixelLayout::Rgb555;
    case pf16bit:
        return BmpPixelLayout::Rgb565;
    case pf32bit:
        return BmpPixelLayout::Rgb8888;
    default:
        return BmpPixelLayout::Rgb888;
    }
}

std::string CreateErrorText(const AnsiString& fileName, int err)
{
    return "Cannot create file \"" + fileName + "\". " + std::strerror(err);
}

std::string OpenErrorText(const AnsiString& fileName, const std::string& reason)
{
    return "Cannot open file \"" + fileName + "\". " + reason;
}

}  // namespace

std::vector<std::uint8_t> TBitmap::SaveToBytes() const
{
    std::vector<std::uint8_t> out;
    if (!EncodeBmp(surface_, LayoutOf(PixelFormat), out))
        throw EFCreateError("Bitmap of " + std::to_string(surface_.width) + " x " + std::to_string(surface_.height) +
                            " pixels is too large for a BMP file");
    return out;
}

void TBitmap::SaveToFile(const AnsiString& fileName) const
{
    const std::vector<std::uint8_t> bytes = SaveToBytes();
    if (int err = WriteFileReplacing(fileName, bytes.data(), bytes.size()))
        throw EFCreateError(CreateErrorText(fileName, err));
}

void TBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    PixelSurface decoded;
    BmpImageInfo info;
    std::string error;
    if (!data || !DecodeBmp(data, size, decoded, &error, &info))
        throw EFOpenError("Bitmap image is not valid: " + (data ? error : std::string("no data")));
    surface_ = std::move(decoded);
    PixelFormat = FormatOfBmp(info);
}

void TBitmap::LoadFromFile(const AnsiString& fileName)
{
    std::vector<std::uint8_t> data;
    const FileReadResult read = ReadRegularFile(fileName, kBmpMaxFileBytes, data);
    if (read.error == FileReadError::TooLarge)
        throw EFOpenError(OpenErrorText(fileName, "Bitmap image is not valid: the file is too large"));
    if (!read)
        throw EFOpenError(OpenErrorText(fileName, read.Reason()));
    PixelSurface decoded;
    BmpImageInfo info;
    std::string error;
    if (!DecodeBmp(data.data(), data.size(), decoded, &error, &info))
        throw EFOpenError(OpenErrorText(fileName, "Bitmap image is not valid: " + error));
    surface_ = std::move(decoded);
    PixelFormat = FormatOfBmp(info);
}
