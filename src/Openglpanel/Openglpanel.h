// TOpenGLPanel: a windowed panel that owns one OpenGL rendering context bound
// to its own window. It builds the pixel format and the context when its
// window is created (and a logical palette when the format needs one), raises
// OnInit, OnPaint and OnResize with the context current and nothing current
// afterwards, swaps the buffers after each paint, and reports failing platform
// calls in a message box. Also here: the display-list font records the panel
// keeps, the texture loader member, extension and display-depth queries, and
// the unit's Register, which makes the panel known to stored form definitions.
#pragma once

#include "BMPTexture.h"
#include "Controls.h"
#include "Graphics.h"

#include "win/gdi.h"
#include "win/wgl.h"
#include "win/wgl_font.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

// ---- Enumerations (one byte each; ordinals as fixed by the component) -------

enum TPFDPixelTypes : std::uint8_t { f_PFD_TYPE_RGBA = 0, f_PFD_TYPE_COLORINDEX = 1 };

enum TPFDFlags : std::uint8_t {
    f_PFD_DRAW_TO_WINDOW = 0,
    f_PFD_DRAW_TO_BITMAP = 1,
    f_PFD_SUPPORT_GDI = 2,
    f_PFD_SUPPORT_OPENGL = 3,
    f_PFD_GENERIC_ACCELERATED = 4,
    f_PFD_GENERIC_FORMAT = 5,
    f_PFD_NEED_PALETTE = 6,
    f_PFD_NEED_SYSTEM_PALETTE = 7,
    f_PFD_DOUBLEBUFFER = 8,
    f_PFD_STEREO = 9,
    f_PFD_SWAP_LAYER_BUFFERS = 10,
};

enum TOpenGLSwapBuffers : std::uint8_t { Auto = 0, Manual = 1 };

enum TOpenGLPrintScale : std::uint8_t { pglNone = 0, pglPrintToFit = 1, pglProportional = 2 };

enum TFont3DFormat : std::uint8_t { f_WGL_FONT_LINES = 0, f_WGL_FONT_POLYGONS = 1 };

// A set over TPFDFlags in two bytes: bit n of the 16-bit value is member n.
class TPFDFlagSet {
public:
    static constexpr int kMembers = f_PFD_SWAP_LAYER_BUFFERS + 1;
    static constexpr std::uint16_t kMemberBits = (1u << kMembers) - 1;

    constexpr TPFDFlagSet() = default;
    constexpr TPFDFlagSet(std::initializer_list<TPFDFlags> members)
    {
        for (TPFDFlags m : members)
            *this << m;
    }
    // Bits above member 10 are not members and are dropped.
    static constexpr TPFDFlagSet FromBits(std::uint16_t bits)
    {
        TPFDFlagSet s;
        s.bits_ = static_cast<std::uint16_t>(bits & kMemberBits);
        return s;
    }

    constexpr std::uint16_t Bits() const { return bits_; }
    constexpr bool Contains(TPFDFlags m) const { return (bits_ >> m) & 1u; }
    constexpr bool Empty() const { return bits_ == 0; }
    // Adds or removes a member, as the component library's sets do.
    constexpr TPFDFlagSet& operator<<(TPFDFlags m)
    {
        bits_ = static_cast<std::uint16_t>(bits_ | (1u << m));
        return *this;
    }
    constexpr TPFDFlagSet& operator>>(TPFDFlags m)
    {
        bits_ = static_cast<std::uint16_t>(bits_ & ~(1u << m));
        return *this;
    }
    friend constexpr bool operator==(const TPFDFlagSet&, const TPFDFlagSet&) = default;

private:
    std::uint16_t bits_ = 0;
};
static_assert(sizeof(TPFDFlagSet) == 2);

// ---- Display-list font records (built by the font operations) -------------

// A 3D font: glyph g (0 <= g < numGlyphs) is character firstGlyph + g, drawn
// by display list listBase + g; characters are unsigned bytes. Its glyphs are
// in units of the font's em square. Destroying the record deletes its lists
// (in the context current then) and its metrics array.
struct OpenGLFont3D {
    std::int32_t firstGlyph = 0;
    std::int32_t numGlyphs = 0;
    std::uint32_t listBase = 0;
    float extrusion = 0;
    win::GLYPHMETRICSFLOAT* glyphMetrics = nullptr;  // numGlyphs entries, new[]-allocated, owned

    OpenGLFont3D() = default;
    ~OpenGLFont3D();
    OpenGLFont3D(const OpenGLFont3D&) = delete;
    OpenGLFont3D& operator=(const OpenGLFont3D&) = delete;
};

// A 2D (bitmap) font: as the 3D one, without metrics.
struct OpenGLFont2D {
    std::int32_t firstGlyph = 0;
    std::int32_t numGlyphs = 0;
    std::uint32_t listBase = 0;

    OpenGLFont2D() = default;
    ~OpenGLFont2D();
    OpenGLFont2D(const OpenGLFont2D&) = delete;
    OpenGLFont2D& operator=(const OpenGLFont2D&) = delete;
};

// ---- Republished properties our component layer does not have ---------------
// They are kept and stored with the form; nothing in this layer acts on them.

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TDragMode : std::uint8_t { dmManual, dmAutomatic };
enum TDragState : std::uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
using TCursor = int;
constexpr TCursor crDrag = -12;

class TDragObject;
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>;                     // Sender, Source, X, Y
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, TDragState, bool&>;  // ..., State, Accept
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;                      // Sender, Target, X, Y
using TStartDragEvent = TEvent<TObject*, TDragObject*&>;

// ---- The panel ---------------------------------------------------------------

class TOpenGLPanel : public TCustomPanel {
public:
    explicit TOpenGLPanel(TComponent* Owner);
    ~TOpenGLPanel() override;
    const char* ClassName() const override { return "TOpenGLPanel"; }

    // Routes WM_CREATE, WM_DESTROY, WM_ERASEBKGND, WM_QUERYNEWPALETTE and
    // WM_PALETTECHANGED (a TMessage*) to the panel's handlers, every other
    // message to the base.
    void Dispatch(void* message) override;

    // -- Published properties, in their published order --
    TPFDPixelTypes PixelType() const { return pixelType_; }
    void SetPFDPixelType(TPFDPixelTypes value);
    TPFDFlagSet PFDFlags() const { return pfdFlags_; }
    // f_PFD_SUPPORT_GDI and f_PFD_DOUBLEBUFFER exclude each other and one of
    // them is always present: asking for both keeps the one that was not set
    // before, asking for neither switches to the one that was not set before.
    void SetPFDFlags(TPFDFlagSet value);
    std::uint8_t cColorBits() const { return colorBits_; }
    void SetPFDNumColorBits(std::uint8_t value);
    std::uint8_t cDepthBits() const { return depthBits_; }
    void SetPFDNumDepthBits(std::uint8_t value);
    // Auto: Paint swaps after OnPaint; Manual: the application calls SwapBuffers.
    TOpenGLSwapBuffers GLSwapBuffers = Auto;
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetOpenGLPixelsPerInch(int value);
    TOpenGLPrintScale PrintScale() const { return printScale_; }
    void SetOpenGLPrintScale(TOpenGLPrintScale value);

    bool Font3D_Enabled = false;
    TFont* Font3D_Type() const { return font3DType_.get(); }
    // Copies the font's attributes into the panel's own font (null: no change).
    void SetFont3DType(TFont* font);
    int Font3D_FirstGylph = 32;
    int Font3D_NumGylph = 96;
    float Font3D_MaxDeviation = 0.0f;
    float Font3D_Extrustion = 0.1f;
    TFont3DFormat Font3D_Format() const { return font3DFormat_; }
    void SetFont3DFormat(TFont3DFormat value);

    bool Font2D_Enabled = false;
    TFont* Font2D_Type() const { return font2DType_.get(); }
    void SetFont(TFont* font);
    int Font2D_FirstGylph = 32;
    int Font2D_NumGylph = 96;

    // Raised with the panel as sender. OnPreInit before each window creation;
    // the others with the panel's context current.
    TNotifyEvent OnInit;
    TNotifyEvent OnPreInit;
    TNotifyEvent OnResize;
    TNotifyEvent OnPaint;

    // Republished from the base panel; kept with the form, not acted on here.
    TAlignment Alignment = taCenter;
    TAlign Align = alNone;
    TCursor DragCursor = crDrag;
    TDragMode DragMode = dmManual;
    bool ParentShowHint = true;
    TComponent* PopupMenu = nullptr;  // a component of the same form, by name
    bool ShowHint = false;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TStartDragEvent OnStartDrag;

    // -- Operations --
    // Brackets OpenGL calls made outside the panel's events.
    void MakeOpenGLPanelCurrent();
    void MakeOpenGLPanelNotCurrent();
    // Shows the back buffer when the context was made double-buffered,
    // whatever GLSwapBuffers says; nothing otherwise.
    void SwapBuffers();
    // Lets `other`'s context share this panel's display lists and textures.
    // Only a context that has never been current can be made to share (one
    // made without an OnInit handler, before any event or explicit
    // MakeOpenGLPanelCurrent used it): otherwise false, with the last-error
    // code ERROR_BUSY, and `other` keeps its context and all its state.
    bool PanelShareLists(TOpenGLPanel* other);
    // Reads a BMP file as texture pixels; null when it cannot be read.
    BMPTexture* LoadBMPTexture(const AnsiString& fileName, bool alpha);
    // Whether the current context's implementation lists the extension as a
    // whole token; false with no context current.
    bool QueryOpenGLExtention(const AnsiString& extension);
    // Bits per pixel of the screen.
    int GetDisplayBPP();
    // Changes the display's colour depth for the session; true on success.
    bool SetDisplayBPP(int bitsPerPixel);
    // Prints what the panel shows, one page on the current printer, placed
    // and scaled by PrintScale (and PixelsPerInch). Printer errors raise
    // EPrinter; when the print buffers cannot be had, shows
    // "Print: Malloc Error" and starts no job.
    void PrintOpenGLPanel();
    // Writes what the panel shows to a BMP file in the display's pixel
    // format. A file that cannot be written raises EFCreateError and leaves
    // any file already there as it was.
    void SaveOpenGLPanelToFile(const AnsiString& fileName);

    // -- Display-list fonts: OpenGL calls, to be made with the panel's
    // context current. Texts are Windows-1252 bytes, read up to their first
    // zero byte. --
    // A new font (the caller's) of `count` characters from `first` on, built
    // from the font's outlines as polygons (format 1) or lines (format 0),
    // extruded by `extrusion` along -z, curves within `deviation` (em units;
    // 0: one design unit). Null for a null font, when no list names can be
    // had (no context current), or when the glyphs cannot be built (a font
    // without outlines, an unknown format): then no list is kept.
    OpenGLFont3D* Create3DFont(TFont* font, int first, int count, float deviation, float extrusion, int format);
    // Rebuilds the panel's own 3D font from the Font3D_ properties (null
    // when that fails).
    void Create3DFont();
    // A new bitmap font (the caller's), drawn at the raster position; null
    // as for the 3D font when nothing can be built.
    OpenGLFont2D* Create2DFont(TFont* font, int first, int count);
    // Rebuilds the panel's own 2D font from the Font2D_ properties.
    void Create2DFont();
    // Draws the text from the model-view origin on; the front-face winding
    // is as before afterwards. Nothing for a null font, an empty text or a
    // text holding any character the font lacks.
    void Draw3DText(OpenGLFont3D* font, const AnsiString& text);
    void Draw3DText(const AnsiString& text);
    // Draws the text at the raster position, as Draw3DText otherwise.
    void Draw2DText(OpenGLFont2D* font, const AnsiString& text);
    void Draw2DText(const AnsiString& text);
    // Width, height and depth of the text, in the font's units, into
    // size[0..2]: the advances of all characters but the last plus the
    // black box of the last, and the extrusion. Zeros when a character is
    // outside the font; untouched for a null font or size, or an empty text.
    void Get3DTextSize(OpenGLFont3D* font, const AnsiString& text, double* size);
    void Get3DTextSize(const AnsiString& text, double* size);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void Resize() override;

    // The descriptor asked of ChoosePixelFormat, from the pixel-format properties.
    win::PIXELFORMATDESCRIPTOR RequestedDescriptor() const;
    bool CreateGLContext();
    void DestroyGLContext();
    bool ConstructPalette(win::PIXELFORMATDESCRIPTOR& pfd);
    // Whether the space-separated extension list holds `name` (up to its
    // first zero byte) as a whole token; an empty name matches an empty token.
    static bool ExtensionListed(const char* list, const char* name);

    void WMCreate(TMessage& message);
    void WMDestroy(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
    void WMQueryNewPalette(TMessage& message);
    void WMPaletteChanged(TMessage& message);

    // Internal state: zero or null while no window exists.
    win::HDC DeviceContext;
    win::HGLRC RenderingContext;
    win::HPALETTE GLPalette;
    bool GLDoubleBuffer = false;
    OpenGLFont3D* PanelFont3D = nullptr;
    OpenGLFont2D* PanelFont2D = nullptr;
    // The window DeviceContext was obtained from, kept for its release: by the
    // time WM_DESTROY arrives the control may already have dropped its handle.
    win::HWND GLWindow;

private:
    // Paint's steps (palette, make current, OnPaint, automatic swap,
    // release). With `capture`, the frame is rendered instead into an
    // offscreen frame of the panel's size, with the panel's own context and
    // state, and read into `capture` (sized to the panel) in place of the
    // swap; false, after a message when a platform call failed, when no
    // frame could be rendered or read.
    bool PaintFrame(TBitmap* capture);
    // A fresh frame of the panel, rendered through OnPaint off the screen,
    // in a bitmap of the display's pixel format: exactly what the panel
    // draws, whether it is covered, partly off the screen or not shown.
    std::unique_ptr<TBitmap> CapturePanelImage();

    // Shows "<call>:<last-error code>".
    static void ReportLastError(const char* call);
    // The last-error code as the panel's messages write it: signed, so that
    // a code with the high bit set reads as the negative number it stands for.
    static std::string LastErrorCode();

    TPFDPixelTypes pixelType_ = f_PFD_TYPE_RGBA;
    std::uint8_t pixelTypeCode_ = win::PFD_TYPE_RGBA;
    TPFDFlagSet pfdFlags_;
    std::uint8_t colorBits_ = 32;
    std::uint8_t depthBits_ = 32;
    int pixelsPerInch_ = 96;
    TOpenGLPrintScale printScale_ = pglProportional;
    std::unique_ptr<TFont> font3DType_;
    std::unique_ptr<TFont> font2DType_;
    TFont3DFormat font3DFormat_ = f_WGL_FONT_POLYGONS;
    int font3DFormatCode_ = 1;
    // Set while a frame is rendered for saving or printing: the frame is
    // not shown, so SwapBuffers (which OnPaint calls in Manual mode) does
    // nothing then.
    bool capturing_ = false;
};

namespace Openglpanel {
// Registers TOpenGLPanel (and the standard controls it builds on) with the
// class registry, so that stored form definitions can create it by class
// name and set its published properties and events. Safe to call repeatedly.
void Register();

// Where PrintOpenGLPanel puts a bw x bh image on a page of pageWidth x
// pageHeight printer pixels at dpiX x dpiY: inside margins of 0.18 inch,
// scaled by `scale` (pixelsPerInch, at least 1, for pglProportional).
struct PrintPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
PrintPlacement PlacePrint(TOpenGLPrintScale scale, int pixelsPerInch, int dpiX, int dpiY, int pageWidth, int pageHeight,
                          int bw, int bh);
}  // namespace Openglpanel
