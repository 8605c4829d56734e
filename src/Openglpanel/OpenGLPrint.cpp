// Printing and saving what the panel shows. Both render a fresh frame through
// the panel's paint handler into an offscreen frame and read it into a
// temporary bitmap, so the image is what the panel draws however its window
// lies on the screen; printing places it on the current printer's page
// through StretchDIBits, saving writes it as a BMP file.
#include "Openglpanel.h"

#include "BitmapDib.h"
#include "Forms.h"
#include "Printers.h"

#include "win/dib.h"
#include "win/error.h"
#include "win/gdi.h"

#include <memory>
#include <string>

namespace {

const char* const kPrintMallocError = "Print: Malloc Error";
constexpr int kDefaultPixelsPerInch = 96;
// The margin, in inches: the double nearest 0.18, multiplied in extended
// precision, so that resolutions that are multiples of 50 get one pixel less
// than the decimal product (600 dpi gives 107).
constexpr double kMarginInches = 0.18;

struct LocalFreeDeleter {
    void operator()(void* block) const { win::LocalFree(block); }
};
using LocalBlock = std::unique_ptr<void, LocalFreeDeleter>;

int Margin(int dpi)
{
    return static_cast<int>(static_cast<long double>(dpi) * static_cast<long double>(kMarginInches));
}

// The bitmap format of the display's pixels.
TPixelFormat DisplayPixelFormat()
{
    const win::HDC screen = win::GetDC(nullptr);
    const int bits = screen ? win::GetDeviceCaps(screen, win::BITSPIXEL) : 0;
    if (screen)
        win::ReleaseDC(nullptr, screen);
    switch (bits) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 15:
        return pf15bit;
    case 16:
        return pf16bit;
    case 24:
        return pf24bit;
    case 32:
        return pf32bit;
    default:
        return pfDevice;
    }
}

}  // namespace

namespace Openglpanel {

PrintPlacement PlacePrint(TOpenGLPrintScale scale, int pixelsPerInch, int dpiX, int dpiY, int pageWidth, int pageHeight,
                          int bw, int bh)
{
    PrintPlacement p;
    p.left = Margin(dpiX);
    p.top = Margin(dpiY);
    switch (scale) {
    case pglPrintToFit: {
        // Only the page's shape decides which side the image fills.
        const int w = pageWidth - 2 * p.left;
        const int h = pageHeight - 2 * p.top;
        if (h < w) {
            p.width = bh > 0 ? (h / bh) * bw : 0;
            p.height = h;
        } else {
            p.width = w;
            p.height = bw > 0 ? (w / bw) * bh : 0;
        }
        break;
    }
    case pglProportional:
        p.width = static_cast<int>(static_cast<long double>(bw) / pixelsPerInch * dpiX);
        p.height = static_cast<int>(static_cast<long double>(bh) / pixelsPerInch * dpiY);
        break;
    default:
        p.width = bw;
        p.height = bh;
        break;
    }
    return p;
}

}  // namespace Openglpanel

std::unique_ptr<TBitmap> TOpenGLPanel::CapturePanelImage()
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetHeight(Height());
    bitmap->SetWidth(Width());
    bitmap->PixelFormat = DisplayPixelFormat();

    // A fresh frame through the panel's own paint handler, read from
    // OpenGL before anything is shown: the screen's pixels would hold other
    // windows wherever they cover the panel, and nothing where it lies off
    // the screen.
    if (bitmap->Empty())
        return bitmap;
    if (!PaintFrame(bitmap.get()))
        throw Exception("The panel's image cannot be rendered for saving or printing (error " + LastErrorCode() + ")");
    return bitmap;
}

void TOpenGLPanel::PrintOpenGLPanel()
{
    std::unique_ptr<TBitmap> bitmap = CapturePanelImage();
    const int bw = bitmap->Width(), bh = bitmap->Height();

    TPrinter& printer = *Printer();
    const int dpiX = win::GetDeviceCaps(printer.Handle(), win::LOGPIXELSX);
    const int dpiY = win::GetDeviceCaps(printer.Handle(), win::LOGPIXELSY);
    if (printScale_ == pglProportional && pixelsPerInch_ < 1)
        SetOpenGLPixelsPerInch(kDefaultPixelsPerInch);
    const Openglpanel::PrintPlacement place = Openglpanel::PlacePrint(
        printScale_, pixelsPerInch_, dpiX, dpiY, printer.PageWidth(), printer.PageHeight(), bw, bh);

    std::size_t headerSize = 0, imageSize = 0;
    GetDIBSizes(*bitmap, headerSize, imageSize);
    LocalBlock header(win::LocalAlloc(win::LMEM_FIXED, headerSize));
    LocalBlock bits(header ? win::LocalAlloc(win::LMEM_FIXED, imageSize) : nullptr);
    if (!header || !bits) {
        ShowMessage(kPrintMallocError);
        return;
    }

    printer.BeginDoc();
    try {
        GetDIB(*bitmap, header.get(), bits.get());
        const int rows = win::StretchDIBits(printer.Handle(), place.left, place.top, place.width, place.height, 0, 0,
                                            bw, bh, bits.get(), static_cast<const win::BITMAPINFO*>(header.get()),
                                            win::DIB_RGB_COLORS, win::SRCCOPY);
        // A page without the image is not printed as if it had it.
        if (rows == 0)
            throw EPrinter("The panel's image cannot be put on the page (error " + LastErrorCode() + ")");
    } catch (...) {
        printer.Abort();
        throw;
    }
    bits.reset();
    header.reset();
    printer.EndDoc();
}

void TOpenGLPanel::SaveOpenGLPanelToFile(const AnsiString& fileName)
{
    std::unique_ptr<TBitmap> bitmap = CapturePanelImage();
    bitmap->SaveToFile(fileName);
}
