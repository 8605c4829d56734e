// Parts of the windowing layer that work without any X server: text
// conversion, floating-point masks, palettes as objects, the fault switch,
// the record layouts, and failing cleanly when there is no display.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "win/fault.h"
#include "win/win.h"

namespace {

using namespace win;

// Layouts other code relies on byte for byte.
static_assert(offsetof(PIXELFORMATDESCRIPTOR, dwFlags) == 4);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, iPixelType) == 8);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, cColorBits) == 9);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, cRedShift) == 11);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, cBlueShift) == 15);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, cDepthBits) == 23);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, dwLayerMask) == 28);
// These offsets come from a 32-byte device name followed by two WORD fields, which puts dmSize at
// 36. A wide-character name would double the first part and shift everything after it.
static_assert(offsetof(DEVMODE, dmSize) == 36);
static_assert(offsetof(DEVMODE, dmFields) == 40);
static_assert(offsetof(DEVMODE, dmBitsPerPel) == 104);
// The two WORD header fields take four bytes and the entries follow without padding. The
// description() helper below sizes its raw buffer on this.
static_assert(offsetof(LOGPALETTE, palPalEntry) == 4);
// A palette handle goes wherever an object handle does, not the reverse;
// handles of different kinds never mix.
static_assert(std::is_convertible_v<HPALETTE, HGDIOBJ>);
static_assert(!std::is_convertible_v<HGDIOBJ, HPALETTE>);
static_assert(!std::is_convertible_v<HWND, HDC>);
// Each coordinate travels as 16 bits, so -20 is packed as 0xFFEC. Reading it back without sign
// extension would give 65516, which is why a negative value is tried here.
static_assert(GET_X_LPARAM(MAKELPARAM(-20, 7)) == -20 && GET_Y_LPARAM(MAKELPARAM(-20, 7)) == 7);

// The program never has a display in this executable.
class NoDisplay : public ::testing::Environment {
public:
    // Runs before the first test, so a DISPLAY inherited from a desktop session cannot let a
    // connection succeed.
    void SetUp() override { unsetenv("DISPLAY"); }
};
// Registration happens during static initialization, ahead of RUN_ALL_TESTS. GoogleTest takes
// ownership of the object, so nothing here deletes it.
const auto* const no_display = ::testing::AddGlobalTestEnvironment(new NoDisplay);

// ---- Text ----------------------------------------------------------------------

TEST(Text, Windows1252ConvertsToUtf8AndLatin1)
{
    struct Case {
        const char* cp1252;
        const char* utf8;
        const char* latin1;
    };
    // The third row holds characters above U+00FF, such as the euro sign U+20AC: three bytes in
    // UTF-8, but '?' in Latin-1, which has no place for them. In the fourth row, 0x81 becomes
    // U+0081, hence C2 81 in UTF-8 and the unchanged byte in Latin-1.
    const Case cases[] = {
        {"alpha = -180\xB0", "alpha = -180\xC2\xB0", "alpha = -180\xB0"},
        {"Mise \xE0 jour", "Mise \xC3\xA0 jour", "Mise \xE0 jour"},
        {"\x80 \x85 \x99 \x9F", "\xE2\x82\xAC \xE2\x80\xA6 \xE2\x84\xA2 \xC5\xB8", "? ? ? ?"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",  // undefined: C1 controls
         "\x81\x8D\x8F\x90\x9D"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(Cp1252ToLatin1(c.cp1252), c.latin1) << c.cp1252;
    }
}

TEST(Text, Windows1252DecodesToCodePoints)
{
    struct Case {
        unsigned char byte;
        char32_t cp;
    };
    const Case cases[] = {
        {'A', U'A'},
        {0xB0, U'\u00B0'},  // degree sign
        {0xE0, U'\u00E0'},
        {0xA0, U'\u00A0'},
        {0x80, U'\u20AC'},
        {0x92, U'\u2019'},
        {0x9F, U'\u0178'},
        // The bytes the code page leaves undefined stand for the C1 control of
        // the same number, so that no byte is lost on the way to Unicode.
        {0x81, U'\u0081'},
        {0x8D, U'\u008D'},
        {0x8F, U'\u008F'},
        {0x90, U'\u0090'},
        {0x9D, U'\u009D'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToCodePoint(c.byte), c.cp) << "byte " << int(c.byte);
        // No case expects 0, so a conversion that reports success without storing a byte fails the
        // comparison below.
        unsigned char back = 0;
        EXPECT_TRUE(CodePointToCp1252(c.cp, back)) << "byte " << int(c.byte);
        EXPECT_EQ(back, c.byte);
    }
}

TEST(Text, EveryByteRoundTripsAndOtherCharactersHaveNoByte)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) {
        unsigned char back = 0;
        ASSERT_TRUE(CodePointToCp1252(Cp1252ToCodePoint(static_cast<unsigned char>(b)), back)) << "byte " << b;
        EXPECT_EQ(back, b);
        EXPECT_EQ(CodePointToCp1252(Cp1252ToCodePoint(static_cast<unsigned char>(b))), b) << "byte " << b;
    }
    // U+0080 and U+009F have no byte although U+0081 has one: the code page gives 0x80 to the euro
    // sign and 0x9F to U+0178. The one-argument form answers '?', itself a valid character, so
    // only the bool result tells a failure from a real question mark.
    for (char32_t cp : {U'\u4E2D', U'\u202F', U'\uFFFD', U'\u0080', U'\u009F'}) {
        unsigned char back = 0;
        EXPECT_FALSE(CodePointToCp1252(cp, back)) << std::hex << static_cast<unsigned>(cp);
        EXPECT_EQ(CodePointToCp1252(cp), '?');
    }
}

// ---- Floating point ------------------------------------------------------------

TEST(FloatingPoint, MaskingAllExceptionsIncludingDenormalLetsArithmeticRunOn)
{
    feclearexcept(FE_ALL_EXCEPT);  // a pending flag would trap as soon as it is unmasked
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
#if defined(__x86_64__) || defined(__i386__)
    constexpr unsigned kDenormalMask = 0x0100;  // MXCSR DM
    // A set bit masks an exception, so clearing it arms the trap. The standard fenv names have
    // none for denormals, and SSE and x87 keep separate masks, so both registers are changed by
    // hand.
    _mm_setcsr(_mm_getcsr() & ~kDenormalMask);
    unsigned short cw = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>(cw & ~0x0002);  // x87 DM
    __asm__ __volatile__("fldcw %0" : : "m"(cw));
#endif
    const unsigned before = MaskedFloatingPointExceptions();
    // Shows that the traps really are armed; otherwise the arithmetic below would pass even if
    // masking did nothing.
    EXPECT_EQ(before & (FP_ZERODIVIDE | FP_INVALID | FP_OVERFLOW), 0u);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(before & FP_DENORMAL, 0u);
#endif

    MaskAllFloatingPointExceptions();
    EXPECT_EQ(MaskedFloatingPointExceptions(), FP_ALL_EXCEPTIONS);

    // With traps these would end the process.
    volatile double zero = 0.0, one = 1.0, big = 1e308, tiny = 4.9e-324;
    // The volatile operands force the arithmetic to happen at run time. The lines provoke, in
    // turn, a division by zero, an invalid operation, an overflow and a denormal operand.
    EXPECT_TRUE(std::isinf(one / zero));
    EXPECT_TRUE(std::isnan(zero / zero));
    EXPECT_TRUE(std::isinf(big * big));
    // 4.9e-324 is the smallest subnormal double. Half of it lies midway between zero and that
    // value, and round-to-nearest-even picks zero.
    EXPECT_EQ(tiny * 0.5, 0.0);
    // On x86-64, double arithmetic uses SSE while long double uses the x87 unit, so this division
    // tests the other mask.
    volatile long double x87_zero = 0.0L;
    EXPECT_TRUE(std::isinf(1.0L / x87_zero));
}

// ---- Palettes as objects ---------------------------------------------------------

std::vector<unsigned char> description(WORD version, WORD count)
{
    // Four bytes of header plus one declared entry make the 8, so even a count of 0 leaves room
    // for the whole structure.
    std::vector<unsigned char> buffer(8 + 4 * static_cast<std::size_t>(count));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = version;
    lp->palNumEntries = count;
    // Red rises as blue falls, so an entry reveals its index: number 200 is {200, 0, 55, 0}. Past
    // 255 the casts wrap and the values repeat.
    for (int i = 0; i < count; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 0};
    return buffer;
}

TEST(Palette, CreatedPalettesKeepTheirEntriesUntilDeleted)
{
    const auto good = description(0x300, 256);
    const HPALETTE p = CreatePalette(reinterpret_cast<const LOGPALETTE*>(good.data()));
    ASSERT_TRUE(p);
    std::vector<PALETTEENTRY> entries(256);
    EXPECT_EQ(GetPaletteEntries(p, 0, 256, entries.data()), 256u);
    EXPECT_EQ(entries[0], (PALETTEENTRY{0, 0, 255, 0}));
    EXPECT_EQ(entries[200], (PALETTEENTRY{200, 0, 55, 0}));
    // A range running past the end is cut short: from 250, only 6 of the 100 requested entries
    // exist among 256.
    EXPECT_EQ(GetPaletteEntries(p, 250, 100, entries.data()), 6u);
    WORD count = 0;
    // For a palette, GetObject yields just the entry count as a WORD, and returns the 2 bytes
    // stored.
    EXPECT_EQ(GetObject(p, sizeof count, &count), 2);
    EXPECT_EQ(count, 256);

    EXPECT_TRUE(DeleteObject(p));
    EXPECT_EQ(GetPaletteEntries(p, 0, 1, entries.data()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DeleteObject(p));
}

TEST(Palette, BadDescriptionsAreRefused)
{
    for (auto [version, count] : {std::pair<WORD, WORD>{0x200, 16}, {0x300, 0}, {0x300, 2000}}) {
        const auto d = description(version, count);
        // Resetting the code keeps a value left by the previous case from satisfying the check.
        SetLastError(0);
        EXPECT_FALSE(CreatePalette(reinterpret_cast<const LOGPALETTE*>(d.data()))) << version << " " << count;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(CreatePalette(nullptr));
}

TEST(Palette, TheStockPaletteHoldsTheStaticColoursAndCannotBeDeleted)
{
    const HPALETTE stock(GetStockObject(DEFAULT_PALETTE));
    ASSERT_TRUE(stock);
    std::vector<PALETTEENTRY> entries(STATIC_COLOR_COUNT);
    ASSERT_EQ(GetPaletteEntries(stock, 0, STATIC_COLOR_COUNT, entries.data()), 20u);
    EXPECT_EQ(entries.front(), (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(entries.back(), (PALETTEENTRY{255, 255, 255, 0}));
    // Deleting a stock object reports success but has no effect: the entries stay readable and the
    // same handle is returned again.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(GetPaletteEntries(stock, 0, 1, entries.data()), 1u);
    EXPECT_EQ(HPALETTE(GetStockObject(DEFAULT_PALETTE)), stock);
    EXPECT_FALSE(GetStockObject(12345));
}

// ---- Fault switch ----------------------------------------------------------------

TEST(Fault, NamedCallFailsOnceOrUntilCleared)
{
    fault::Scope scope;
    const auto d = description(0x300, 4);
    const auto* lp = reinterpret_cast<const LOGPALETTE*>(d.data());

    EXPECT_FALSE(fault::FailCall("CreatePalete", 8));  // misspelt: refused
    // Without a third argument the fault is used up by one call, so the second CreatePalette
    // succeeds.
    ASSERT_TRUE(fault::FailCall("CreatePalette", 8));
    EXPECT_FALSE(CreatePalette(lp));
    EXPECT_EQ(GetLastError(), 8u);
    const HPALETTE p = CreatePalette(lp);
    EXPECT_TRUE(p);

    ASSERT_TRUE(fault::FailCall("DeleteObject", 5, fault::Times::EveryCall));
    // The injected failure leaves the palette alive, which is why the deletion after Clear() can
    // still succeed.
    EXPECT_FALSE(DeleteObject(p));
    EXPECT_FALSE(DeleteObject(p));
    EXPECT_EQ(GetLastError(), 5u);
    fault::Clear();
    EXPECT_TRUE(DeleteObject(p));

    // The flags of a display-mode change are noted, refused or not.
    EXPECT_FALSE(fault::LastChangeDisplaySettingsFlags());
    ChangeDisplaySettings(nullptr, CDS_TEST);
    EXPECT_EQ(fault::LastChangeDisplaySettingsFlags(), std::optional<DWORD>(CDS_TEST));
    ChangeDisplaySettings(nullptr, 0);
    // The optional separates a call made with flags 0 from no call at all.
    EXPECT_EQ(fault::LastChangeDisplaySettingsFlags(), std::optional<DWORD>(0));
    fault::Clear();
    EXPECT_FALSE(fault::LastChangeDisplaySettingsFlags());
}

// ---- Without a display ---------------------------------------------------------

TEST(NoDisplay, EveryCallFailsCleanly)
{
    EXPECT_FALSE(OpenDisplay());
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_AVAILABLE);
    WindowSpec spec;
    spec.width = spec.height = 10;
    // OpenDisplay has just set the same code, so it is reset to prove that CreateWindow sets it
    // too.
    SetLastError(0);
    EXPECT_FALSE(CreateWindow(spec));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_AVAILABLE);
    EXPECT_FALSE(GetDC(nullptr));
    EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_FAILED);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(wglGetCurrentContext());
    EXPECT_EQ(GetScreenWidth(), 0);

    // Nothing to wait for: the loop ends at once instead of hanging.
    MSG msg;
    // GetMessage has three outcomes: -1 for an error, 0 for quit, positive for a message. A loop
    // testing only for nonzero would keep running on -1.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), -1);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    PostMessage(nullptr, WM_USER, 5, 0);
    // The quit request does not overtake the message posted before it: WM_USER comes out first,
    // then 0 with the exit code 3 in wParam.
    PostQuitMessage(3);
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3u);
    CloseDisplay();
}

}  // namespace
