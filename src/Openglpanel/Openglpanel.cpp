// TOpenGLPanel: construction and properties, the pixel format and the
// rendering context's life, painting, resizing, the message dispatch, the
// palette for formats that need one, the display queries, and Register.
#include "Openglpanel.h"

#include "Forms.h"
#include "PropHelpers.h"

#include "win/error.h"
#include "win/fpu.h"
#include "win/gl_frame.h"
#include "win/window.h"

#include <GL/gl.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// What the panel shows when its window gets no rendering context.
constexpr const char* kContextCreateFailed = "Open GL Context Create Failed";
constexpr const char* kDeleteObjectFailed = "DeleteObject: Failed";
constexpr const char* kReleaseDCFailed = "ReleaseDC: Failed";
constexpr const char* kPaletteMallocFailure = "ConstructPalette: Malloc failure";

constexpr win::WORD kDescriptorSize = sizeof(win::PIXELFORMATDESCRIPTOR);  // 40
constexpr win::WORD kDescriptorVersion = 1;
constexpr win::WORD kDevModeSize = sizeof(win::DEVMODE);  // 156

// The initial font of both font properties.
constexpr const char* kPanelFontFace = "Arial";
constexpr int kPanelFontHeight = -9;

// Members of PFDFlags and the descriptor flag each one requests. The
// f_PFD_SUPPORT_GDI / f_PFD_DOUBLEBUFFER pair is handled apart: the set rule
// keeps exactly one of them, and GDI support decides.
struct FlagBit {
    TPFDFlags member;
    win::DWORD flag;
};
constexpr FlagBit kFlagBits[] = {
    {f_PFD_DRAW_TO_WINDOW, win::PFD_DRAW_TO_WINDOW},
    {f_PFD_DRAW_TO_BITMAP, win::PFD_DRAW_TO_BITMAP},
    {f_PFD_SUPPORT_OPENGL, win::PFD_SUPPORT_OPENGL},
    {f_PFD_GENERIC_ACCELERATED, win::PFD_GENERIC_ACCELERATED},
    {f_PFD_GENERIC_FORMAT, win::PFD_GENERIC_FORMAT},
    {f_PFD_NEED_PALETTE, win::PFD_NEED_PALETTE},
    {f_PFD_NEED_SYSTEM_PALETTE, win::PFD_NEED_SYSTEM_PALETTE},
    {f_PFD_STEREO, win::PFD_STEREO},
    {f_PFD_SWAP_LAYER_BUFFERS, win::PFD_SWAP_LAYER_BUFFERS},
};

void InitPanelFont(TFont& font)
{
    font.Name = kPanelFontFace;
    font.Style.insert(fsBold);
    font.Height = kPanelFontHeight;
    font.Charset = ANSI_CHARSET;
}

// One channel of a palette entry: the channel's bit field of the pixel value
// spread evenly over 0..255. A channel without bits has no intensity (0), so
// its ramp never divides by a zero mask; widths and shifts past the 32 bits a
// pixel value can have are taken as they are without overflowing.
win::BYTE PaletteChannel(std::uint32_t index, win::BYTE bits, win::BYTE shift)
{
    if (bits == 0)
        return 0;
    constexpr unsigned kValueBits = 32;
    const std::uint64_t mask = bits >= kValueBits ? 0xFFFFFFFFull : (std::uint64_t{1} << bits) - 1;
    const std::uint64_t field = shift >= kValueBits ? 0 : (std::uint64_t{index} >> shift) & mask;
    return static_cast<win::BYTE>(field * 255 / mask);
}

}  // namespace

// ---- Font records --------------------------------------------------------------

OpenGLFont3D::~OpenGLFont3D()
{
    if (numGlyphs > 0)
        glDeleteLists(listBase, numGlyphs);
    delete[] glyphMetrics;
}

OpenGLFont2D::~OpenGLFont2D()
{
    if (numGlyphs > 0)
        glDeleteLists(listBase, numGlyphs);
}

// ---- Construction ----------------------------------------------------------------

TOpenGLPanel::TOpenGLPanel(TComponent* Owner) : TCustomPanel(Owner)
{
    // From here on the thread computes in IEEE arithmetic without traps.
    win::MaskAllFloatingPointExceptions();

    pfdFlags_ = TPFDFlagSet{f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_OPENGL, f_PFD_DOUBLEBUFFER};
    SetPFDPixelType(f_PFD_TYPE_RGBA);
    colorBits_ = 32;
    depthBits_ = 32;
    GLSwapBuffers = Auto;
    printScale_ = pglProportional;
    pixelsPerInch_ = 96;
    Font3D_Enabled = false;

    font3DType_ = std::make_unique<TFont>();
    InitPanelFont(*font3DType_);
    Font3D_FirstGylph = 32;
    Font3D_NumGylph = 96;
    Font3D_MaxDeviation = 0.0f;
    Font3D_Extrustion = 0.1f;
    SetFont3DFormat(f_WGL_FONT_POLYGONS);
    PanelFont3D = nullptr;

    Font2D_Enabled = false;
    font2DType_ = std::make_unique<TFont>();
    InitPanelFont(*font2DType_);
    Font2D_FirstGylph = 32;
    Font2D_NumGylph = 96;
    PanelFont2D = nullptr;
}

TOpenGLPanel::~TOpenGLPanel()
{
    font3DType_.reset();
    font2DType_.reset();
    // The base destructor would destroy the window, but by then this object
    // is no longer a TOpenGLPanel and WM_DESTROY would miss DestroyGLContext;
    // so the window goes here, as the last step of this class.
    DestroyHandle();
}

// ---- Properties ----------------------------------------------------------------

void TOpenGLPanel::SetPFDPixelType(TPFDPixelTypes value)
{
    pixelType_ = value;
    pixelTypeCode_ = value == f_PFD_TYPE_COLORINDEX ? win::PFD_TYPE_COLORINDEX : win::PFD_TYPE_RGBA;
}

void TOpenGLPanel::SetPFDFlags(TPFDFlagSet value)
{
    const bool gdiNow = pfdFlags_.Contains(f_PFD_SUPPORT_GDI);
    const bool gdi = value.Contains(f_PFD_SUPPORT_GDI);
    const bool dbl = value.Contains(f_PFD_DOUBLEBUFFER);
    if (gdi && dbl) {
        // The member just added wins.
        if (gdiNow)
            value >> f_PFD_SUPPORT_GDI;
        else
            value >> f_PFD_DOUBLEBUFFER;
    } else if (!gdi && !dbl) {
        // Removing one switches to the other.
        if (gdiNow)
            value << f_PFD_DOUBLEBUFFER;
        else
            value << f_PFD_SUPPORT_GDI;
    }
    pfdFlags_ = value;
}

void TOpenGLPanel::SetPFDNumColorBits(std::uint8_t value) { colorBits_ = value; }
void TOpenGLPanel::SetPFDNumDepthBits(std::uint8_t value) { depthBits_ = value; }
void TOpenGLPanel::SetOpenGLPixelsPerInch(int value) { pixelsPerInch_ = value; }
void TOpenGLPanel::SetOpenGLPrintScale(TOpenGLPrintScale value) { printScale_ = value; }

void TOpenGLPanel::SetFont3DType(TFont* font)
{
    if (font && font3DType_)
        font3DType_->Assign(*font);
}

void TOpenGLPanel::SetFont(TFont* font)
{
    if (font && font2DType_)
        font2DType_->Assign(*font);
}

void TOpenGLPanel::SetFont3DFormat(TFont3DFormat value)
{
    font3DFormat_ = value;
    font3DFormatCode_ = value == f_WGL_FONT_LINES ? 0 : 1;
}

// ---- Window creation --------------------------------------------------------------

void TOpenGLPanel::CreateParams(TCreateParams& params)
{
    // First of all, so that the handler can still change the pixel-format
    // properties for the window about to be created.
    if (OnPreInit)
        OnPreInit(this);
    TCustomPanel::CreateParams(params);
    params.Style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // One private device context for the window's whole life.
    params.WindowClassStyle |= CS_OWNDC;
}

win::PIXELFORMATDESCRIPTOR TOpenGLPanel::RequestedDescriptor() const
{
    win::PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = kDescriptorSize;
    pfd.nVersion = kDescriptorVersion;
    pfd.iPixelType = pixelTypeCode_;
    pfd.cColorBits = colorBits_;
    pfd.cDepthBits = depthBits_;
    pfd.iLayerType = win::PFD_MAIN_PLANE;
    for (const FlagBit& fb : kFlagBits)
        if (pfdFlags_.Contains(fb.member))
            pfd.dwFlags |= fb.flag;
    // f_PFD_DOUBLEBUFFER itself is not consulted: by the set rule it is
    // present exactly when GDI support is absent.
    pfd.dwFlags |= pfdFlags_.Contains(f_PFD_SUPPORT_GDI) ? win::PFD_SUPPORT_GDI : win::PFD_DOUBLEBUFFER;
    return pfd;
}

bool TOpenGLPanel::CreateGLContext()
{
    win::PIXELFORMATDESCRIPTOR pfd = RequestedDescriptor();
    GLWindow = win::HWND(Handle());
    DeviceContext = win::GetDC(GLWindow);

    // Every failure below lets DestroyGLContext release what was obtained.
    const int format = win::ChoosePixelFormat(DeviceContext, &pfd);
    if (format == 0) {
        ReportLastError("ChoosePixelFormat:");
        DestroyGLContext();
        return false;
    }
    if (win::SetPixelFormat(DeviceContext, format, &pfd) != win::TRUE) {
        ReportLastError("SetPixelFormat:");
        DestroyGLContext();
        return false;
    }
    GLDoubleBuffer = (pfd.dwFlags & win::PFD_DOUBLEBUFFER) != 0;

    // From here on the descriptor describes the format actually chosen.
    win::DescribePixelFormat(DeviceContext, format, kDescriptorSize, &pfd);
    if (pfd.dwFlags & win::PFD_NEED_PALETTE) {
        if (!ConstructPalette(pfd)) {
            DestroyGLContext();
            return false;
        }
    } else {
        GLPalette = nullptr;
    }

    RenderingContext = win::wglCreateContext(DeviceContext);
    if (RenderingContext)
        return true;

    ReportLastError("wglRenderingContext:");
    // The stock palette takes the place of the one about to be deleted.
    if (GLPalette)
        win::SelectPalette(DeviceContext, win::HPALETTE(win::GetStockObject(win::DEFAULT_PALETTE)), win::FALSE);
    DestroyGLContext();
    return false;
}

namespace {
// The end of an event raised with the panel's context current: the palette
// selected for the frame (if any) goes back into the device context as a
// background palette, and no context stays current. It runs however the
// event ends, also when its handler throws.
struct EventEnd {
    win::HDC dc;
    win::HPALETTE previous;
    ~EventEnd()
    {
        if (previous)
            win::SelectPalette(dc, previous, win::TRUE);
        win::wglMakeCurrent(nullptr, nullptr);
    }
};
}  // namespace

void TOpenGLPanel::WMCreate(TMessage&)
{
    if (!CreateGLContext()) {
        ShowMessage(kContextCreateFailed);
        return;
    }
    if (!OnInit)
        return;
    if (!win::wglMakeCurrent(DeviceContext, RenderingContext))
        ReportLastError("wglMakeCurrent:");
    EventEnd end{DeviceContext, nullptr};
    // The panel's own fonts, in this window's new context.
    if (Font3D_Enabled)
        Create3DFont();
    if (Font2D_Enabled)
        Create2DFont();
    OnInit(this);
}

// ---- Window destruction -----------------------------------------------------------

void TOpenGLPanel::WMDestroy(TMessage&) { DestroyGLContext(); }

// Releases each handle the panel holds, whichever of them it finds: the
// fonts, the rendering context, the palette and the device context. It ends
// the window's context and also undoes a context creation that failed half
// way. A failure to release one is reported and the others still go.
void TOpenGLPanel::DestroyGLContext()
{
    // The fonts' display lists live in the panel's context (and in those
    // sharing its lists): they are deleted there, not in whichever context
    // happens to be current.
    if ((PanelFont3D || PanelFont2D) && RenderingContext)
        win::wglMakeCurrent(DeviceContext, RenderingContext);
    delete PanelFont3D;
    PanelFont3D = nullptr;
    delete PanelFont2D;
    PanelFont2D = nullptr;

    win::wglMakeCurrent(nullptr, nullptr);

    if (RenderingContext) {
        if (!win::wglDeleteContext(RenderingContext))
            ReportLastError("wglDeleteContext:");
        RenderingContext = nullptr;
    }

    if (GLPalette) {
        if (!win::DeleteObject(GLPalette))
            ShowMessage(kDeleteObjectFailed);
        GLPalette = nullptr;
    }

    if (DeviceContext) {
        if (win::ReleaseDC(GLWindow, DeviceContext) == 0)
            ShowMessage(kReleaseDCFailed);
        DeviceContext = nullptr;
    }
    GLWindow = nullptr;
}

// ---- Painting and resizing ------------------------------------------------------

void TOpenGLPanel::Paint() { PaintFrame(nullptr); }

bool TOpenGLPanel::PaintFrame(TBitmap* capture)
{
    // The base panel's bevel and caption are not drawn: the window shows
    // only what OpenGL renders.
    if (!OnPaint && !capture)
        return false;

    win::HPALETTE previous;
    if (GLPalette) {
        previous = win::SelectPalette(DeviceContext, GLPalette, win::FALSE);
        if (win::RealizePalette(DeviceContext) == win::GDI_ERROR) {
            ReportLastError("RealizePalette:");
            return false;
        }
    }
    if (!win::wglMakeCurrent(DeviceContext, RenderingContext)) {
        ReportLastError("wglMakeCurrent:");
        return false;
    }
    EventEnd end{DeviceContext, previous};
    if (!capture) {
        OnPaint(this);
        if (GLSwapBuffers == Auto && GLDoubleBuffer)
            win::SwapBuffers(DeviceContext);
        return true;
    }

    // The frame for saving or printing: drawn by the same handler with the
    // same context, into buffers of the window's pixel format that no other
    // window and no screen edge can take pixels from. It is not shown.
    win::PIXELFORMATDESCRIPTOR format{};
    win::DescribePixelFormat(DeviceContext, win::GetPixelFormat(DeviceContext), sizeof format, &format);
    std::unique_ptr<win::OffscreenFrame> frame =
        win::OffscreenFrame::Create(format, capture->Width(), capture->Height());
    if (!frame)
        return false;
    frame->Bind();
    struct Capturing {
        bool& flag;
        explicit Capturing(bool& f) : flag(f) { flag = true; }
        ~Capturing() { flag = false; }
    } capturing{capturing_};
    if (OnPaint)
        OnPaint(this);
    return frame->Read(capture->ScanLine(0), static_cast<std::size_t>(capture->Width()) * sizeof(std::uint32_t)) !=
           win::FALSE;
}

void TOpenGLPanel::Resize()
{
    TCustomPanel::Resize();
    if (!OnResize)
        return;
    if (!win::wglMakeCurrent(DeviceContext, RenderingContext)) {
        ReportLastError("wglMakeCurrent:");
        return;
    }
    EventEnd end{DeviceContext, nullptr};
    OnResize(this);
}

void TOpenGLPanel::WMEraseBkgnd(TMessage& message)
{
    if (ComponentState().count(csDesigning)) {
        TCanvas& canvas = *Canvas();
        const TColor saved = canvas.Brush()->Color;
        canvas.Brush()->Color = clBtnFace;
        canvas.FillRect(ClientRect());
        canvas.Brush()->Color = saved;
    }
    // Never let the system wipe the OpenGL image before a paint.
    message.Result = 1;
}

// ---- Message dispatch ------------------------------------------------------------

void TOpenGLPanel::Dispatch(void* message)
{
    TMessage& m = *static_cast<TMessage*>(message);
    switch (m.Msg) {
    case win::WM_CREATE:
        WMCreate(m);
        return;
    case win::WM_DESTROY:
        WMDestroy(m);
        return;
    case win::WM_ERASEBKGND:
        WMEraseBkgnd(m);
        return;
    case win::WM_QUERYNEWPALETTE:
        WMQueryNewPalette(m);
        return;
    case win::WM_PALETTECHANGED:
        WMPaletteChanged(m);
        return;
    default:
        TCustomPanel::Dispatch(message);
        return;
    }
}

// ---- Current context and buffers -------------------------------------------------

void TOpenGLPanel::MakeOpenGLPanelCurrent()
{
    if (!win::wglMakeCurrent(DeviceContext, RenderingContext))
        ReportLastError("wglMakeCurrent:");
}

void TOpenGLPanel::MakeOpenGLPanelNotCurrent() { win::wglMakeCurrent(nullptr, nullptr); }

void TOpenGLPanel::SwapBuffers()
{
    if (GLDoubleBuffer && !capturing_)
        win::SwapBuffers(DeviceContext);
}

bool TOpenGLPanel::PanelShareLists(TOpenGLPanel* other)
{
    if (!other)
        return false;
    return win::wglShareLists(RenderingContext, other->RenderingContext) != win::FALSE;
}

// ---- Palette ----------------------------------------------------------

bool TOpenGLPanel::ConstructPalette(win::PIXELFORMATDESCRIPTOR& pfd)
{
    // 2^cColorBits entries in a 16-bit count: from 16 bits on the count does
    // not fit and wraps to 0, a description that CreatePalette refuses.
    constexpr unsigned kCountBits = 16;
    const win::WORD count = pfd.cColorBits >= kCountBits ? 0 : static_cast<win::WORD>(1u << pfd.cColorBits);

    const std::size_t size = sizeof(win::LOGPALETTE) + sizeof(win::PALETTEENTRY) * count;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size]);
    if (!buffer) {
        ShowMessage(kPaletteMallocFailure);
        return false;
    }
    std::memset(buffer.get(), 0, size);
    auto* description = reinterpret_cast<win::LOGPALETTE*>(buffer.get());
    description->palVersion = win::PALETTE_VERSION;
    description->palNumEntries = count;
    win::PALETTEENTRY* entries = description->palPalEntry;
    for (std::uint32_t i = 0; i < count; ++i) {
        entries[i].peRed = PaletteChannel(i, pfd.cRedBits, pfd.cRedShift);
        entries[i].peGreen = PaletteChannel(i, pfd.cGreenBits, pfd.cGreenShift);
        entries[i].peBlue = PaletteChannel(i, pfd.cBlueBits, pfd.cBlueShift);
        entries[i].peFlags = 0;
    }

    GLPalette = win::CreatePalette(description);
    buffer.reset();
    if (!GLPalette) {
        ReportLastError("CreatePalette:");
        return false;
    }
    return true;
}

void TOpenGLPanel::WMQueryNewPalette(TMessage& message)
{
    const win::HPALETTE previous = win::SelectPalette(DeviceContext, GLPalette, win::FALSE);
    const win::UINT realized = win::RealizePalette(DeviceContext);
    if (realized == win::GDI_ERROR) {
        ReportLastError("RealizePalette:");
        return;
    }
    if (!win::wglMakeCurrent(DeviceContext, RenderingContext)) {
        message.Result = 0;
        return;
    }
    win::wglMakeCurrent(nullptr, nullptr);
    win::SelectPalette(DeviceContext, previous, win::TRUE);
    if (realized != 0)
        win::InvalidateRect(win::HWND(Handle()), nullptr, win::TRUE);
    message.Result = static_cast<std::intptr_t>(realized);
}

void TOpenGLPanel::WMPaletteChanged(TMessage& message)
{
    // A change the panel caused itself needs no answer.
    if (win::HWND(message.WParam) == win::HWND(Handle()))
        return;
    TMessage scratch{win::WM_QUERYNEWPALETTE, 0, 0, 0};
    WMQueryNewPalette(scratch);
}

// ---- Textures ---------------------------------------------------------

BMPTexture* TOpenGLPanel::LoadBMPTexture(const AnsiString& fileName, bool alpha)
{
    return LoadBMPTextureFile(fileName, alpha);
}

// ---- Display queries --------------------------------------------------

bool TOpenGLPanel::QueryOpenGLExtention(const AnsiString& extension)
{
    // Null while no context is current.
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return list && ExtensionListed(list, extension.c_str());
}

bool TOpenGLPanel::ExtensionListed(const char* list, const char* name)
{
    const std::size_t n = std::strlen(name);
    const char* end = list + std::strlen(list);
    for (const char* p = list; p < end;) {
        const char* space = static_cast<const char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
        const char* tokenEnd = space ? space : end;
        const auto length = static_cast<std::size_t>(tokenEnd - p);
        if (length == n && std::memcmp(p, name, n) == 0)
            return true;
        p = tokenEnd + 1;  // past the token and the one space after it
    }
    return false;
}

int TOpenGLPanel::GetDisplayBPP()
{
    const win::HDC screen = win::GetDC(nullptr);
    const int bpp = win::GetDeviceCaps(screen, win::BITSPIXEL);
    win::ReleaseDC(nullptr, screen);
    return bpp;
}

bool TOpenGLPanel::SetDisplayBPP(int bitsPerPixel)
{
    win::DEVMODE mode{};
    mode.dmSize = kDevModeSize;
    mode.dmBitsPerPel = static_cast<win::DWORD>(bitsPerPixel);
    mode.dmFields = win::DM_BITSPERPEL;
    return win::ChangeDisplaySettings(&mode, 0) == win::DISP_CHANGE_SUCCESSFUL;
}

// ---- Error reporting ---------------------------------------------------------------

std::string TOpenGLPanel::LastErrorCode() { return std::to_string(static_cast<std::int32_t>(win::GetLastError())); }

void TOpenGLPanel::ReportLastError(const char* call) { ShowMessage(AnsiString(call) + LastErrorCode()); }

// ---- Registration ------------------------------------------------------------------

namespace {

TOpenGLPanel* Panel(TComponent* c) { return static_cast<TOpenGLPanel*>(c); }

// An unsigned 8-bit property.
PropInfo ByteProp(std::uint8_t (TOpenGLPanel::*get)() const, void (TOpenGLPanel::*set)(std::uint8_t),
                  std::uint8_t storedDefault)
{
    return IntProp<TOpenGLPanel>([get](TOpenGLPanel* p) { return static_cast<int>((p->*get)()); },
                                 [set](TOpenGLPanel* p, int v) {
                                     if (v < 0 || v > 255)
                                         throw EReadError("value out of range 0..255");
                                     (p->*set)(static_cast<std::uint8_t>(v));
                                 },
                                 storedDefault);
}

const std::vector<std::string> kPFDFlagNames = {
    "f_PFD_DRAW_TO_WINDOW",      "f_PFD_DRAW_TO_BITMAP", "f_PFD_SUPPORT_GDI",        "f_PFD_SUPPORT_OPENGL",
    "f_PFD_GENERIC_ACCELERATED", "f_PFD_GENERIC_FORMAT", "f_PFD_NEED_PALETTE",       "f_PFD_NEED_SYSTEM_PALETTE",
    "f_PFD_DOUBLEBUFFER",        "f_PFD_STEREO",         "f_PFD_SWAP_LAYER_BUFFERS",
};

// PFDFlags as a set of member names; assigning it goes through SetPFDFlags.
PropInfo PFDFlagsProp()
{
    PropInfo p;
    p.set = [](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
        TPFDFlagSet flags;
        for (const std::string& name : PropSet(v, "PFDFlags")) {
            std::size_t i = 0;
            while (i < kPFDFlagNames.size() && kPFDFlagNames[i] != name)
                ++i;
            if (i == kPFDFlagNames.size())
                throw EReadError("unknown PFDFlags member " + name);
            flags << static_cast<TPFDFlags>(i);
        }
        Panel(c)->SetPFDFlags(flags);
    };
    p.get = [](TComponent* c) -> PropValue {
        IdentSet names;
        const TPFDFlagSet flags = Panel(c)->PFDFlags();
        for (std::size_t i = 0; i < kPFDFlagNames.size(); ++i)
            if (flags.Contains(static_cast<TPFDFlags>(i)))
                names.push_back(kPFDFlagNames[i]);
        return names;
    };
    p.storedDefault = IdentSet{};
    return p;
}

// PopupMenu: a component of the form being loaded, named; none by default.
PropInfo PopupMenuProp()
{
    PropInfo p;
    p.set = [](TComponent* c, const PropValue& v, const MethodTable*, TObject* owner) {
        const std::string& name = PropIdent(v, "PopupMenu");
        TComponent* menu = nullptr;
        if (!name.empty()) {
            auto* form = dynamic_cast<TComponent*>(owner);
            menu = form ? form->FindComponent(name) : nullptr;
            if (!menu)
                throw EReadError("no component named " + name);
        }
        Panel(c)->PopupMenu = menu;
    };
    p.get = [](TComponent* c) -> PropValue {
        const TComponent* menu = Panel(c)->PopupMenu;
        return Ident{menu ? menu->Name() : std::string()};
    };
    p.storedDefault = Ident{""};
    return p;
}

template <class E>
PropInfo PanelEnumProp(std::vector<std::string> names, E TOpenGLPanel::*field, E storedDefault)
{
    return EnumProp<TOpenGLPanel, E>(
        std::move(names), [field](TOpenGLPanel* p) { return p->*field; },
        [field](TOpenGLPanel* p, E v) { p->*field = v; }, storedDefault);
}

void RegisterPanel()
{
    RegisterStandardControls();
    ClassRegistry& reg = ClassRegistry::Instance();

    ClassInfo ci{
        "TOpenGLPanel", "TCustomPanel", [](TComponent* owner) -> TComponent* { return new TOpenGLPanel(owner); }, {}};
    auto add = [&ci](const char* name, PropInfo info) { ci.properties.emplace_back(name, std::move(info)); };

    add("PixelType", EnumProp<TOpenGLPanel, TPFDPixelTypes>(
                         {"f_PFD_TYPE_RGBA", "f_PFD_TYPE_COLORINDEX"}, [](TOpenGLPanel* p) { return p->PixelType(); },
                         [](TOpenGLPanel* p, TPFDPixelTypes v) { p->SetPFDPixelType(v); }, f_PFD_TYPE_RGBA));
    add("PFDFlags", PFDFlagsProp());
    add("cColorBits", ByteProp(&TOpenGLPanel::cColorBits, &TOpenGLPanel::SetPFDNumColorBits, 32));
    add("cDepthBits", ByteProp(&TOpenGLPanel::cDepthBits, &TOpenGLPanel::SetPFDNumDepthBits, 32));
    add("GLSwapBuffers", PanelEnumProp<TOpenGLSwapBuffers>({"Auto", "Manual"}, &TOpenGLPanel::GLSwapBuffers, Auto));
    add("PixelsPerInch",
        IntProp<TOpenGLPanel>(&TOpenGLPanel::PixelsPerInch, &TOpenGLPanel::SetOpenGLPixelsPerInch, 96));
    add("PrintScale",
        EnumProp<TOpenGLPanel, TOpenGLPrintScale>(
            {"pglNone", "pglPrintToFit", "pglProportional"}, [](TOpenGLPanel* p) { return p->PrintScale(); },
            [](TOpenGLPanel* p, TOpenGLPrintScale v) { p->SetOpenGLPrintScale(v); }, pglProportional));
    add("Font3D_Enabled", FieldBoolProp<TOpenGLPanel>(&TOpenGLPanel::Font3D_Enabled, false));
    AddFontProperties(ci, "Font3D_Type", [](TComponent* c) { return Panel(c)->Font3D_Type(); });
    add("Font3D_FirstGylph", FieldIntProp<TOpenGLPanel>(&TOpenGLPanel::Font3D_FirstGylph, 32));
    add("Font3D_NumGylph", FieldIntProp<TOpenGLPanel>(&TOpenGLPanel::Font3D_NumGylph, 96));
    add("Font3D_MaxDeviation", FieldFloatProp<TOpenGLPanel>(&TOpenGLPanel::Font3D_MaxDeviation, 0.0f));
    add("Font3D_Extrustion", FieldFloatProp<TOpenGLPanel>(&TOpenGLPanel::Font3D_Extrustion, 0.0f));
    add("Font3D_Format",
        EnumProp<TOpenGLPanel, TFont3DFormat>(
            {"f_WGL_FONT_LINES", "f_WGL_FONT_POLYGONS"}, [](TOpenGLPanel* p) { return p->Font3D_Format(); },
            [](TOpenGLPanel* p, TFont3DFormat v) { p->SetFont3DFormat(v); }, f_WGL_FONT_POLYGONS));
    add("Font2D_Enabled", FieldBoolProp<TOpenGLPanel>(&TOpenGLPanel::Font2D_Enabled, false));
    AddFontProperties(ci, "Font2D_Type", [](TComponent* c) { return Panel(c)->Font2D_Type(); });
    add("Font2D_FirstGylph", FieldIntProp<TOpenGLPanel>(&TOpenGLPanel::Font2D_FirstGylph, 32));
    add("Font2D_NumGylph", FieldIntProp<TOpenGLPanel>(&TOpenGLPanel::Font2D_NumGylph, 96));
    add("OnInit", EventProp(&TOpenGLPanel::OnInit));
    add("OnPreInit", EventProp(&TOpenGLPanel::OnPreInit));
    add("OnResize", EventProp(&TOpenGLPanel::OnResize));
    add("OnPaint", EventProp(&TOpenGLPanel::OnPaint));

    // Republished from the base panel. Those our controls publish already are
    // taken over unchanged; the others are the panel's own fields.
    add("Alignment",
        PanelEnumProp<TAlignment>({"taLeftJustify", "taRightJustify", "taCenter"}, &TOpenGLPanel::Alignment, taCenter));
    add("Align", PanelEnumProp<TAlign>({"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"},
                                       &TOpenGLPanel::Align, alNone));
    add("DragCursor", FieldIntProp<TOpenGLPanel>(&TOpenGLPanel::DragCursor, crDrag));
    add("DragMode", PanelEnumProp<TDragMode>({"dmManual", "dmAutomatic"}, &TOpenGLPanel::DragMode, dmManual));
    add("ParentShowHint", FieldBoolProp<TOpenGLPanel>(&TOpenGLPanel::ParentShowHint, true));
    add("PopupMenu", PopupMenuProp());
    add("ShowHint", FieldBoolProp<TOpenGLPanel>(&TOpenGLPanel::ShowHint, false));
    add("OnDragDrop", EventProp(&TOpenGLPanel::OnDragDrop));
    add("OnDragOver", EventProp(&TOpenGLPanel::OnDragOver));
    add("OnEndDrag", EventProp(&TOpenGLPanel::OnEndDrag));
    add("OnEnter", EventProp(&TOpenGLPanel::OnEnter));
    add("OnExit", EventProp(&TOpenGLPanel::OnExit));
    add("OnStartDrag", EventProp(&TOpenGLPanel::OnStartDrag));
    for (const char* name : {"Enabled", "ParentFont", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick",
                             "OnMouseDown", "OnMouseMove", "OnMouseUp"}) {
        const PropInfo* base = reg.FindProperty("TCustomPanel", name);
        if (base)
            add(name, *base);
    }
    reg.Register(std::move(ci));
}

}  // namespace

namespace Openglpanel {

void Register()
{
    static std::once_flag once;
    std::call_once(once, RegisterPanel);
}

}  // namespace Openglpanel
