// The panel without a window: initial and stored-default property values,
// the PFDFlags set rule, the requested descriptor, window-creation
// parameters, the floating-point masks, the palette ramp's odd layouts, and
// registration with stored form definitions. Needs no X server.
#include "panel_test_util.h"

#include "FormDef.h"

#include "win/fpu.h"
#include "win/window.h"
#include "win/gdi.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace paneltest;

namespace {

// The enumerations must stay one byte each; a changed underlying type stops the build here instead
// of failing a test.
static_assert(sizeof(TPFDPixelTypes) == 1 && sizeof(TPFDFlags) == 1 && sizeof(TOpenGLSwapBuffers) == 1 &&
              sizeof(TOpenGLPrintScale) == 1 && sizeof(TFont3DFormat) == 1);
// Member values double as bit positions in TPFDFlagSet: member n is bit 1 << n. Reordering the
// flags would therefore shift every set expected below, and the last member, 10, fixes the 0x07FF
// mask tested further down.
static_assert(f_PFD_TYPE_COLORINDEX == 1 && f_PFD_SWAP_LAYER_BUFFERS == 10 && f_PFD_DOUBLEBUFFER == 8 &&
              f_PFD_SUPPORT_GDI == 2 && Manual == 1 && pglProportional == 2 && f_WGL_FONT_POLYGONS == 1);
// The same 40 is expected in nSize of the requested descriptor.
static_assert(sizeof(win::PIXELFORMATDESCRIPTOR) == 40);

TEST(PanelProperties, ConstructorSetsTheInitialValues)
{
    TestPanel p(nullptr);
    EXPECT_STREQ(p.ClassName(), "TOpenGLPanel");
    EXPECT_EQ(p.PixelType(), f_PFD_TYPE_RGBA);
    // Members 0, 3 and 8 give 1 + 8 + 256 = 265.
    EXPECT_EQ(p.PFDFlags().Bits(), (1u << 0) | (1u << 3) | (1u << 8));  // window, OpenGL, double buffer
    EXPECT_EQ(p.cColorBits(), 32);
    EXPECT_EQ(p.cDepthBits(), 32);
    EXPECT_EQ(p.GLSwapBuffers, Auto);
    EXPECT_EQ(p.PixelsPerInch(), 96);
    EXPECT_EQ(p.PrintScale(), pglProportional);
    EXPECT_FALSE(p.Font3D_Enabled);
    EXPECT_FALSE(p.Font2D_Enabled);
    for (TFont* f : {p.Font3D_Type(), p.Font2D_Type()}) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Name, "Arial");
        EXPECT_EQ(f->Height, -9);
        EXPECT_EQ(f->Charset, 0);
        EXPECT_EQ(f->Style, TFontStyles{fsBold});
    }
    // Two separate font objects are needed, or a change to the 3D font would show up in the 2D one
    // as well.
    EXPECT_NE(p.Font3D_Type(), p.Font2D_Type());
    EXPECT_EQ(p.Font3D_FirstGylph, 32);
    EXPECT_EQ(p.Font3D_NumGylph, 96);
    EXPECT_EQ(p.Font3D_MaxDeviation, 0.0f);
    // Compared as a bit pattern, the float nearest to 0.1, so that even a difference in the last
    // bit is noticed.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(p.Font3D_Extrustion), 0x3DCCCCCDu);
    EXPECT_EQ(p.Font3D_Format(), f_WGL_FONT_POLYGONS);
    EXPECT_EQ(p.Font2D_FirstGylph, 32);
    EXPECT_EQ(p.Font2D_NumGylph, 96);
    // An event with no handler converts to false, so a single true operand in this chain means
    // that something was assigned during construction.
    EXPECT_FALSE(p.OnInit || p.OnPreInit || p.OnResize || p.OnPaint);
    EXPECT_FALSE(p.DeviceContext || p.RenderingContext || p.GLPalette);
    EXPECT_FALSE(p.GLDoubleBuffer);
}

// The source font lives only in the inner block. The checks run after its destruction, so a setter
// that kept the pointer instead of copying Name and Height could not pass the pointer comparison.
TEST(PanelProperties, FontSettersCopyAttributesAndKeepTheirOwnFont)
{
    TestPanel p(nullptr);
    TFont* own3D = p.Font3D_Type();
    {
        TFont other;
        other.Name = "Courier New";
        other.Height = -20;
        p.SetFont3DType(&other);
        p.SetFont(&other);
    }
    EXPECT_EQ(p.Font3D_Type(), own3D);
    EXPECT_EQ(p.Font3D_Type()->Name, "Courier New");
    EXPECT_EQ(p.Font2D_Type()->Height, -20);
}

TEST(PanelProperties, FPExceptionsAreAllMaskedByConstruction)
{
#if defined(__x86_64__) || defined(__i386__)
    // Unmask all six in both units, then build a panel.
    unsigned short cw = 0;
    // The x87 control word holds one mask bit per exception in its low six bits. A set bit masks
    // the exception, so clearing all six turns the traps on.
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>(cw & ~win::FP_ALL_EXCEPTIONS);
    __asm__ __volatile__("fldcw %0" : : "m"(cw));
    unsigned mxcsr = 0;
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
    // MXCSR keeps the same six mask bits at positions 7 to 12, hence the shift by 7.
    mxcsr &= ~(win::FP_ALL_EXCEPTIONS << 7);
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
    // Without this precondition the final comparison could succeed merely because the masks were
    // already set before the panel existed. From here until the constructor masks them again, even
    // an inexact floating-point result would trap.
    ASSERT_EQ(win::MaskedFloatingPointExceptions(), 0u);
#endif
    auto* p = new TestPanel(nullptr);
    // Read while the panel is alive and kept in a local, so that nothing done by the destructor or
    // by the test macros can affect the value compared.
    const unsigned masked = win::MaskedFloatingPointExceptions();
    delete p;
    EXPECT_EQ(masked, win::FP_ALL_EXCEPTIONS);
    // Traps are off: these give IEEE results.
    volatile double zero = 0.0;
    // The volatile operand forces both divisions to happen at run time; folded by the compiler,
    // they would never meet the masks. 1/0 raises divide-by-zero and 0/0 raises invalid operation.
    EXPECT_TRUE(std::isinf(1.0 / zero));
    EXPECT_TRUE(std::isnan(zero / zero));
}

// The set rule: GDI support and double buffering exclude each other, and one
// of them is always there.
TEST(PanelProperties, SetPFDFlagsKeepsExactlyOneOfGdiAndDoubleBuffer)
{
    const TPFDFlagSet gdi{f_PFD_SUPPORT_GDI};
    const TPFDFlagSet dbl{f_PFD_DOUBLEBUFFER};
    const TPFDFlagSet both{f_PFD_SUPPORT_GDI, f_PFD_DOUBLEBUFFER};
    const TPFDFlagSet none{};
    // The outcome depends on the set already in place as well as on the one requested, so each row
    // names both along with the expected result.
    struct Row {
        TPFDFlagSet current, requested, stored;
    };
    const Row rows[] = {
        {dbl, both, gdi},  // GDI just added: it wins
        {gdi, both, dbl},  // double buffering just added: it wins
        {dbl, none, gdi},  // double buffering removed: switch to GDI
        {gdi, none, dbl},  // GDI removed: switch to double buffering
        {dbl, gdi, gdi},   // one of them: stored as asked
        {gdi, dbl, dbl},
    };
    for (const Row& r : rows) {
        // A fresh panel per row keeps the result of one row from becoming the starting set of the
        // next.
        TestPanel p(nullptr);
        p.SetPFDFlags(r.current);
        // Each starting set holds exactly one of the two flags, so the rule must store it
        // unchanged; otherwise the row would test a different transition.
        ASSERT_EQ(p.PFDFlags(), r.current);
        const TPFDFlagSet extra{f_PFD_DRAW_TO_WINDOW, f_PFD_STEREO, f_PFD_SWAP_LAYER_BUFFERS};
        // Three flags outside the rule ride along and must come through untouched. In the first
        // row double buffering (0x100) is current, both are requested (0x104 plus the extras), and
        // 0x004 plus the extras is stored.
        p.SetPFDFlags(TPFDFlagSet::FromBits(r.requested.Bits() | extra.Bits()));
        SCOPED_TRACE(testing::Message() << "current " << r.current.Bits() << " requested " << r.requested.Bits());
        EXPECT_EQ(p.PFDFlags().Bits(), r.stored.Bits() | extra.Bits());
    }
    // Eleven members, 0 to 10, leave eleven valid bits; FromBits drops the upper five of the
    // sixteen given.
    EXPECT_EQ(TPFDFlagSet::FromBits(0xFFFF).Bits(), 0x07FF);
}

TEST(PanelDescriptor, FlagsAndFieldsFollowTheProperties)
{
    TestPanel p(nullptr);
    win::PIXELFORMATDESCRIPTOR pfd = p.RequestedDescriptor();
    EXPECT_EQ(pfd.nSize, 40);
    EXPECT_EQ(pfd.nVersion, 1);
    EXPECT_EQ(pfd.dwFlags, 0x4u | 0x20u | 0x1u);
    EXPECT_EQ(pfd.iPixelType, 0);
    EXPECT_EQ(pfd.cColorBits, 32);
    EXPECT_EQ(pfd.cDepthBits, 32);
    // Everything else is zero.
    win::PIXELFORMATDESCRIPTOR rest = pfd;
    // The fields checked above are cleared in a copy, and the whole structure is then compared
    // with zeros, so a stray value in a field not named here is caught too. iPixelType needs no
    // clearing, as it is expected to be 0 already.
    rest.nSize = rest.nVersion = 0;
    rest.dwFlags = 0;
    rest.cColorBits = rest.cDepthBits = 0;
    const win::PIXELFORMATDESCRIPTOR zero{};
    EXPECT_EQ(std::memcmp(&rest, &zero, sizeof zero), 0);

    struct Row {
        TPFDFlags member;
        win::DWORD flag;
    };
    // The descriptor's bits do not follow the member numbers: f_PFD_SWAP_LAYER_BUFFERS is member
    // 10 but maps to 0x800, which is bit 11. Each flag therefore needs its own row.
    const Row rows[] = {
        {f_PFD_DRAW_TO_WINDOW, 0x4},         {f_PFD_DRAW_TO_BITMAP, 0x8},  {f_PFD_SUPPORT_OPENGL, 0x20},
        {f_PFD_GENERIC_ACCELERATED, 0x1000}, {f_PFD_GENERIC_FORMAT, 0x40}, {f_PFD_NEED_PALETTE, 0x80},
        {f_PFD_NEED_SYSTEM_PALETTE, 0x100},  {f_PFD_STEREO, 0x2},          {f_PFD_SWAP_LAYER_BUFFERS, 0x800},
    };
    for (const Row& r : rows) {
        // Double buffering is requested with every member because the set rule would otherwise add
        // one of the exclusive pair by itself. That is why 0x1 is part of each expected value:
        // stereo, for example, gives 0x2 | 0x1 = 0x3.
        p.SetPFDFlags(TPFDFlagSet{r.member, f_PFD_DOUBLEBUFFER});
        EXPECT_EQ(p.RequestedDescriptor().dwFlags, r.flag | 0x1u) << int(r.member);
    }
    // GDI support cannot be a row above, since asking for it together with double buffering would
    // drop one of the two. Alone it gives 0x10 with the 0x1 bit clear.
    p.SetPFDFlags(TPFDFlagSet{f_PFD_SUPPORT_GDI});
    EXPECT_EQ(p.RequestedDescriptor().dwFlags, 0x10u);

    p.SetPFDPixelType(f_PFD_TYPE_COLORINDEX);
    p.SetPFDNumColorBits(8);
    p.SetPFDNumDepthBits(16);
    pfd = p.RequestedDescriptor();
    EXPECT_EQ(pfd.iPixelType, 1);
    EXPECT_EQ(pfd.cColorBits, 8);
    EXPECT_EQ(pfd.cDepthBits, 16);
}

// OnPreInit comes first: what it changes is what the parameters get.
TEST(PanelWindowParameters, PreInitFirstThenClippingStylesAndOwnDC)
{
    TestPanel p(nullptr);
    p.SetBounds(3, 4, 50, 60);
    // The event binds an object and one of its methods, so the handler has to be a TObject that
    // outlives the CreateParams call.
    struct Handler : TObject {
        TestPanel* panel = nullptr;
        int calls = 0;
        void PreInit(TObject* sender)
        {
            EXPECT_EQ(sender, panel);
            ++calls;
            // Width goes from 50 to 77 inside the event. If CreateParams copied the bounds before
            // raising it, the parameters would still say 50.
            panel->SetWidth(77);
        }
    } h;
    h.panel = &p;
    p.OnPreInit = TNotifyEvent(&h, &Handler::PreInit);
    TCreateParams params;
    p.CreateParams(params);
    EXPECT_EQ(h.calls, 1);
    EXPECT_EQ(params.Width, 77);
    EXPECT_EQ(params.Height, 60);
    // Masking with the two bits first ignores whatever other styles are set, while still requiring
    // both of these.
    EXPECT_EQ(params.Style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_TRUE(params.WindowClassStyle & CS_OWNDC);
    EXPECT_TRUE(params.Style & WS_VISIBLE);  // filled as the base does
}

TEST(PanelMessages, EraseAnswersOneAndOtherMessagesReachTheBase)
{
    TestPanel p(nullptr);
    TMessage erase{win::WM_ERASEBKGND, 0, 0, 0};
    p.Dispatch(&erase);
    EXPECT_EQ(erase.Result, 1);
    // WM_ERASEBKGND at the base would also answer 1; a message the panel does
    // not handle gets the base's default handling (DefWindowProc: 0).
    TMessage other{win::WM_USER + 7, 1, 2, 42};
    p.Dispatch(&other);
    EXPECT_EQ(other.Result, 0);
}

// The layouts the palette's description leaves open.
TEST(PanelPalette, ChannelsWithoutBitsAreZeroAndWideDepthsAreRefused)
{
    MessageRecorder messages;
    TestPanel p(nullptr);
    win::PIXELFORMATDESCRIPTOR pfd{};
    pfd.cColorBits = 6;
    pfd.cRedBits = 3;
    pfd.cRedShift = 0;
    pfd.cGreenBits = 3;
    pfd.cGreenShift = 3;
    pfd.cBlueBits = 0;    // no blue at all
    pfd.cBlueShift = 40;  // past any pixel value: harmless
    ASSERT_TRUE(p.ConstructPalette(pfd));
    // Six colour bits make 2^6 = 64 entries, one for each pixel value.
    std::vector<win::PALETTEENTRY> e(64);
    ASSERT_EQ(win::GetPaletteEntries(p.GLPalette, 0, 64, e.data()), 64u);
    for (const auto& entry : e)
        EXPECT_EQ(entry.peBlue, 0);
    EXPECT_EQ(e[63].peRed, 255);
    EXPECT_EQ(e[63].peGreen, 255);
    // Pixel value 9 is 001001 in binary, so red and green are both 1 out of 7, and 1 * 255 / 7 is
    // 36 as an integer. Value 63 has both at 7, which gives the full 255.
    EXPECT_EQ(e[9].peRed, 36);
    EXPECT_EQ(e[9].peGreen, 36);
    EXPECT_TRUE(win::DeleteObject(p.GLPalette));
    // The handle is cleared after deletion so that the later check for a null GLPalette shows the
    // refused call created nothing, rather than seeing the old handle.
    p.GLPalette = nullptr;
    EXPECT_TRUE(messages.texts.empty());

    // 2^16 entries do not fit the 16-bit count: no palette.
    pfd.cColorBits = 16;
    pfd.cBlueBits = 10;
    pfd.cBlueShift = 6;
    EXPECT_FALSE(p.ConstructPalette(pfd));
    EXPECT_FALSE(p.GLPalette);
    // An extreme depth: 2^255 fits no integer type, so the refusal has to come from the bit count
    // and not from a computed number of entries.
    pfd.cColorBits = 255;
    EXPECT_FALSE(p.ConstructPalette(pfd));
    // One message for each refused call and none from the successful one.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"CreatePalette:87", "CreatePalette:87"}));
}

// The member hands over to the texture loader (tested in tests/bmp).
TEST(PanelExtensions, OnlyWholeTokensOfTheListMatch)
{
    struct Case {
        const char* list;
        const char* name;
        bool listed;
    };
    // A name matches only if it equals the complete text between two separators. An empty name is
    // therefore found only where the list holds an empty token, and an empty list holds no token
    // at all, not even an empty one.
    const Case cases[] = {
        {"GL_ARB_one XGL_two GL_three", "GL_ARB_one", true},
        {"GL_ARB_one XGL_two GL_three", "XGL_two", true},
        {"GL_ARB_one XGL_two GL_three", "GL_two", false},     // the token has one more leading character
        {"GL_ARB_one XGL_two GL_three", "GL_ARB_on", false},  // only the beginning of a token
        {"GL_ARB_one XGL_two GL_three", "GL_ARB_one_", false},
        {"GL_ARB_one XGL_two GL_three", "GL_three", true},  // the last token
        {"GL_ARB_one XGL_two GL_three", "ARB_one", false},
        {"GL_ARB_one XGL_two GL_three", "GL_ARB_one XGL_two", false},
        {"GL_ARB_one XGL_two GL_three", "", false},
        {"GL_a  GL_b", "", true},  // two adjacent spaces hold an empty token
        {" GL_a", "", true},       // so does a leading space
        {" GL_a", "GL_a", true},
        {"", "GL_a", false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestPanel::ExtensionListed(c.list, c.name), c.listed) << '"' << c.list << "\" / \"" << c.name << '"';
}

// A missing file yields null and not an exception. For a real file the test fixes the memory
// layout: four bytes per pixel in red, green, blue, alpha order, with the bottom row first.
TEST(PanelTextures, LoadBMPTextureReadsAFileOrGivesNull)
{
    TestPanel p(nullptr);
    EXPECT_EQ(p.LoadBMPTexture("no-such-file.bmp", true), nullptr);

    const std::string path = testing::TempDir() + "panel_texture_test.bmp";
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    bitmap.Canvas()->SetPixel(0, 0, clRed);  // top left
    bitmap.Canvas()->SetPixel(1, 0, clWhite);
    bitmap.Canvas()->SetPixel(0, 1, clBlue);  // bottom left
    bitmap.Canvas()->SetPixel(1, 1, clWhite);
    bitmap.SaveToFile(path);
    // The caller owns the returned texture, so it goes straight into a unique_ptr.
    std::unique_ptr<BMPTexture> t(p.LoadBMPTexture(path, true));
    // Removed before the assertions, so a failing one leaves no file behind. The texture must not
    // depend on the file any more by now.
    std::remove(path.c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->components, 4);
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->height, 2);
    const unsigned char blueFirst[] = {0, 0, 255, 255};
    const unsigned char redAt8[] = {255, 0, 0, 255};
    // Two pixels of four bytes make a row of 8 bytes. Offset 0 is the bottom left pixel, blue, and
    // offset 8 starts the upper row with the red one.
    EXPECT_EQ(std::memcmp(t->pixels, blueFirst, 4), 0);
    EXPECT_EQ(std::memcmp(t->pixels + 8, redAt8, 4), 0);
}

// ---- Registration and stored definitions ---------------------------------------------

const char* const kDefinition = R"(Form: TPanelTestForm {
  Width = 400
  OpenGLPanel1: TOpenGLPanel {
    Left = 8
    Top = 16
    Width = 369
    Height = 337
    PFDFlags = [f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_GDI, f_PFD_SUPPORT_OPENGL]
    cColorBits = 16
    Font3D_Type.Name = "Courier New"
    Font2D_NumGylph = 64
    Font3D_MaxDeviation = 0.25
    Align = alClient
    ShowHint = true
    OnInit = PanelInit
    OnPaint = PanelPaint
  }
}
)";

TEST(PanelRegistration, ADefinitionCreatesThePanelByClassName)
{
    // Loading looks classes up by name in the registry, so registration has to precede form.Load.
    // A second call must leave the entry usable.
    Openglpanel::Register();
    Openglpanel::Register();  // harmless again
    const ClassInfo* ci = ClassRegistry::Instance().Find("TOpenGLPanel");
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->parent, "TCustomPanel");

    TestForm form;
    form.Load(kDefinition);
    auto* panel = dynamic_cast<TOpenGLPanel*>(form.FindComponent("OpenGLPanel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Parent(), &form);
    // The stored width is kept even though the definition also says Align = alClient and the form
    // is 400 wide.
    EXPECT_EQ(panel->Width(), 369);
    // The stored set names GDI support without double buffering, so it replaces the constructor's
    // double-buffered set as it stands.
    EXPECT_EQ(panel->PFDFlags(), (TPFDFlagSet{f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_GDI, f_PFD_SUPPORT_OPENGL}));
    EXPECT_EQ(panel->cColorBits(), 16);
    EXPECT_EQ(panel->Font3D_Type()->Name, "Courier New");
    EXPECT_EQ(panel->Font2D_NumGylph, 64);
    EXPECT_EQ(panel->Font3D_MaxDeviation, 0.25f);
    EXPECT_EQ(panel->Align, alClient);
    EXPECT_TRUE(panel->ShowHint);
    ASSERT_TRUE(panel->OnInit);
    // Calling the event reaches the form's method that the definition gave only by name. A count
    // of exactly 1 also shows that loading did not raise the event itself.
    panel->OnInit(panel);
    EXPECT_EQ(form.inits, 1);
    EXPECT_EQ(panel->OnPaint.MethodName(), "PanelPaint");

    // Set members go through the rule: asking for both keeps the new one.
    SetPropertyByName(*panel, "PFDFlags", IdentSet{"f_PFD_SUPPORT_GDI", "f_PFD_DOUBLEBUFFER"});
    // The loaded set had GDI support, so double buffering is the newly added one and wins. The
    // result also shows that assignment by name runs through the setter.
    EXPECT_EQ(panel->PFDFlags(), TPFDFlagSet{f_PFD_DOUBLEBUFFER});
    EXPECT_THROW(SetPropertyByName(*panel, "PFDFlags", IdentSet{"f_PFD_BOGUS"}), EReadError);
    // The first value past the byte range 0 to 255 must raise an error instead of wrapping to 0.
    EXPECT_THROW(SetPropertyByName(*panel, "cColorBits", std::int64_t{256}), EReadError);
    EXPECT_THROW(SetPropertyByName(*panel, "PopupMenu", Ident{"NoSuchMenu"}, nullptr, &form), EReadError);
    // The property is spelled Font3D_FirstGylph, so this spelling counts as unknown. Renaming the
    // property would make stored definitions that use the present spelling unreadable.
    EXPECT_THROW(form.Load("Form: TPanelTestForm {\n P: TOpenGLPanel {\n  Font3D_FirstGlyph = 1\n }\n}\n"), EReadError);
}

TEST(PanelRegistration, WritingLeavesOutStoredDefaults)
{
    // Registered here as well, so the test also works when it is run alone or in another order.
    Openglpanel::Register();
    // The definition sets no panel property, so whatever is written for the panel comes from its
    // constructor.
    const std::string panelOnly = "Form: TPanelTestForm {\n  OpenGLPanel1: TOpenGLPanel {\n  }\n}\n";
    TestForm form;
    form.Load(panelOnly);
    const std::string text = WriteComponent(form);
    const auto start = text.find("OpenGLPanel1: TOpenGLPanel {");
    ASSERT_NE(start, std::string::npos) << text;
    // Cut at the panel so that properties the form writes before it, such as its own Visible or
    // Enabled, cannot match. The searches below are plain substring searches: "Enabled" would also
    // find Font3D_Enabled, and "Align =" carries its equals sign to stay distinct from Alignment.
    const std::string written = text.substr(start);

    // Stored defaults equal to the initial values: left out.
    for (const char* prop :
         {"PixelType",     "cColorBits",     "cDepthBits",        "GLSwapBuffers",   "PixelsPerInch",
          "PrintScale",    "Font3D_Enabled", "Font3D_FirstGylph", "Font3D_NumGylph", "Font3D_MaxDeviation",
          "Font3D_Format", "Font2D_Enabled", "Font2D_FirstGylph", "Font2D_NumGylph", "OnInit",
          "OnPreInit",     "OnResize",       "OnPaint",           "Alignment",       "Align =",
          "DragCursor",    "DragMode",       "ParentShowHint",    "PopupMenu",       "ShowHint",
          "OnDragDrop",    "OnStartDrag",    "TabOrder",          "TabStop",         "Enabled",
          "Visible"})
        EXPECT_EQ(written.find(prop), std::string::npos) << prop << " written in\n" << written;
    // Stored defaults that differ from the initial values, and the fonts
    // (which have none): written.
    EXPECT_NE(written.find("PFDFlags = [f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_OPENGL, f_PFD_DOUBLEBUFFER]"),
              std::string::npos)
        << written;
    // Nine significant digits are enough to restore any float exactly; a shorter 0.1 would hide
    // whether the writer keeps that precision.
    EXPECT_NE(written.find("Font3D_Extrustion = 0.100000001"), std::string::npos) << written;
    EXPECT_NE(written.find("Font3D_Type.Name = \"Arial\""), std::string::npos) << written;
    EXPECT_NE(written.find("Font2D_Type.Height = -9"), std::string::npos) << written;
    EXPECT_NE(written.find("Font2D_Type.Style = [fsBold]"), std::string::npos) << written;

    // What is written reads back to the same panel, bit for bit.
    TestForm again;
    again.Load(text);
    auto* panel = dynamic_cast<TOpenGLPanel*>(again.FindComponent("OpenGLPanel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(panel->Font3D_Extrustion), 0x3DCCCCCDu);
    // A second write must reproduce the first text exactly, which covers the written properties
    // that are not compared one by one.
    EXPECT_EQ(WriteComponent(again), text);
}

}  // namespace
