// The BMP reader: every depth, header kind and row order it accepts, RLE,
// its colour-table policies, and a table of malformed files that must all be
// refused quickly with the output left alone.
#include "BmpReader.h"
#include "BmpTestWriter.h"
#include "PixelSurface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using bmptest::BmpSpec;
using bmptest::Build;
using bmptest::PackRows;

namespace {

using Bytes = std::vector<std::uint8_t>;
using ColourAt = std::function<std::uint32_t(int x, int y)>;

// A colour that differs for every index, with all three channels in play.
std::uint32_t PaletteEntry(std::uint32_t i)
{
    // Each multiplier is odd, so over 0 to 255 no channel value repeats; index 256 would give
    // entry 0 again. Entry 0 is 0x0B03C8, not black, which lets the tests tell "palette entry 0"
    // from "no colour at all". The top byte stays zero, as in decoded pixels.
    return ((i * 37u + 11u) & 0xFF) << 16 | ((i * 91u + 3u) & 0xFF) << 8 | ((i * 53u + 200u) & 0xFF);
}

std::vector<std::uint32_t> MakePalette(std::size_t n)
{
    std::vector<std::uint32_t> p(n);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = PaletteEntry(static_cast<std::uint32_t>(i));
    return p;
}

// A pattern of indices below `n` that differs along both axes.
std::uint32_t IndexAt(int x, int y, std::uint32_t n) { return static_cast<std::uint32_t>(x * 3 + y * 5 + x * y) % n; }

::testing::AssertionResult SurfaceIs(const PixelSurface& s, int w, int h, const ColourAt& expected)
{
    // The size is compared before any pixel, so a wrong shape is reported as such and not as a
    // colour mismatch.
    if (s.width != w || s.height != h)
        return ::testing::AssertionFailure() << "size " << s.width << "x" << s.height << ", expected " << w << "x" << h;
    // The loops below index up to w * h - 1, so the pixel count has to match first. The cast makes
    // the product a size_t and not an int.
    if (s.pixels.size() != static_cast<std::size_t>(w) * h)
        return ::testing::AssertionFailure() << "pixel count " << s.pixels.size();
    // Row 0 is the top row of the picture whatever order the file stored its rows in. The check
    // stops at the first mismatch. The coordinates are streamed before std::hex, so they stay
    // decimal while both colours print in hex.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (s.pixels[static_cast<std::size_t>(y) * w + x] != expected(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex
                       << s.pixels[static_cast<std::size_t>(y) * w + x] << ", expected " << expected(x, y);
    return ::testing::AssertionSuccess();
}

// Decodes and checks the result against `expected`.
::testing::AssertionResult DecodesTo(const Bytes& file, int w, int h, const ColourAt& expected)
{
    PixelSurface s;
    std::string error;
    // The reader's own reason goes into the failure message, so an unexpected refusal explains
    // itself in the test log.
    if (!DecodeBmp(file.data(), file.size(), s, &error))
        return ::testing::AssertionFailure() << "rejected: " << error;
    return SurfaceIs(s, w, h, expected);
}

// Expands an n-bit channel value to 8 bits by bit replication.
std::uint32_t Expand(std::uint32_t v, int bits)
{
    // The value is shifted to the top of the byte, then copied again and again further down until
    // the low bits are filled. For 5 bits, 16 gives 16 << 3 = 128, then 16 >> 2 = 4, together 132
    // (0x84); 31 gives 248 | 7 = 255. The width must be at least 1, since with 0 the loop variable
    // would never move.
    std::uint32_t r = 0;
    for (int s = 8 - bits; s > -bits; s -= bits)
        r |= s >= 0 ? v << s : v >> -s;
    return r & 0xFF;
}

// ---------------------------------------------------------------------------
// Indexed depths.

struct IndexedCase {
    int bpp;
    int width;
    std::uint32_t headerSize;
    // True stores the rows top first, which the file signals with a negative height.
    bool topDown;
};

// Holds no state; it only ties the parameter type to the test below.
class IndexedDepths : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(IndexedDepths, DecodeEveryPixelThroughTheColourTable)
{
    const IndexedCase c = GetParam();
    const int h = 3;
    // One palette entry for every value a pixel of this depth can hold, 2, 16 or 256, so no index
    // falls outside the table.
    const std::uint32_t n = 1u << c.bpp;
    BmpSpec s;
    s.headerSize = c.headerSize;
    s.width = c.width;
    // The sign of the height and the flag passed to PackRows must agree. If only one of them
    // changed, the picture would come out upside down.
    s.height = c.topDown ? -h : h;
    s.bpp = static_cast<std::uint16_t>(c.bpp);
    s.palette = MakePalette(n);
    s.pixelData = PackRows(c.width, h, c.bpp, c.topDown, [n](int x, int y) { return IndexAt(x, y, n); });
    EXPECT_TRUE(DecodesTo(Build(s), c.width, h, [n](int x, int y) { return PaletteEntry(IndexAt(x, y, n)); }));
}

// Widths are chosen around the four-byte row padding. At 1 bit, 13 pixels need 2 bytes and are
// padded to 4, while 32 pixels fill 4 exactly. At 4 bits, 5 pixels end in half a byte and 8 fill
// the row. At 8 bits, 7 needs one pad byte and 4 needs none. The 12-byte core header is used
// bottom-up only, because its height is an unsigned 16-bit field.
INSTANTIATE_TEST_SUITE_P(Bmp, IndexedDepths,
                         ::testing::Values(IndexedCase{1, 13, 40, false}, IndexedCase{1, 13, 40, true},
                                           IndexedCase{1, 32, 40, false}, IndexedCase{1, 13, 12, false},
                                           IndexedCase{4, 5, 40, false}, IndexedCase{4, 5, 40, true},
                                           IndexedCase{4, 8, 124, false}, IndexedCase{4, 5, 12, false},
                                           IndexedCase{8, 7, 40, false}, IndexedCase{8, 7, 40, true},
                                           IndexedCase{8, 7, 108, true}, IndexedCase{8, 4, 12, false}),
                         [](const ::testing::TestParamInfo<IndexedCase>& i) {
                             // All four parameters go into the name, since GoogleTest needs the
                             // names within a suite to be unique. The first case becomes
                             // 1bpp_w13_hdr40_bottomup.
                             return std::to_string(i.param.bpp) + "bpp_w" + std::to_string(i.param.width) + "_hdr" +
                                    std::to_string(i.param.headerSize) + (i.param.topDown ? "_topdown" : "_bottomup");
                         });

TEST(BmpReader, IndexBeyondASmallColourTableIsBlack)
{
    BmpSpec s;
    s.width = 6;
    s.height = 1;
    s.bpp = 8;
    // Indices 3, 4 and 5 have no entry. The policy is to draw them black and still accept the
    // file.
    s.clrUsed = 3;
    s.palette = MakePalette(3);
    s.pixelData = PackRows(6, 1, 8, false, [](int x, int) { return static_cast<std::uint32_t>(x); });
    EXPECT_TRUE(DecodesTo(Build(s), 6, 1, [](int x, int) { return x < 3 ? PaletteEntry(x) : 0u; }));
}

TEST(BmpReader, ColourTableCutShortByThePixelOffsetKeepsWhatFits)
{
    // clrUsed 0 claims 256 entries, but the pixels start after 4.
    BmpSpec s;
    // The indices x + y run from 0 to 6, so 4, 5 and 6 lie past the entries that fit. Cutting the
    // table short is accepted only while something of it remains: BadFiles has offsets that leave
    // less than one entry, and those are refused.
    s.width = 6;
    s.height = 2;
    s.bpp = 8;
    s.palette = MakePalette(4);
    s.pixelData = PackRows(6, 2, 8, false, [](int x, int y) { return static_cast<std::uint32_t>(x + y); });
    EXPECT_TRUE(DecodesTo(Build(s), 6, 2, [](int x, int y) { return x + y < 4 ? PaletteEntry(x + y) : 0u; }));
}

TEST(BmpReader, GapBetweenColourTableAndPixelsIsSkipped)
{
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bpp = 1;
    s.clrUsed = 2;
    s.palette = {0xFF0000, 0x00FF00};
    // 14 bytes of file header, 40 of info header and two 4-byte entries end at 62; 37 more bytes
    // put the pixels at 99. A reader that took the pixels from the end of the table would start in
    // the gap.
    s.offBits = 14 + 40 + 8 + 37;
    // The leftmost pixel is the highest bit: 0x40 is 01 followed by six unused bits. Three zero
    // bytes pad the row to four.
    s.pixelData = {0x40, 0, 0, 0};  // pixel 0 index 0, pixel 1 index 1
    EXPECT_TRUE(DecodesTo(Build(s), 2, 1, [](int x, int) { return x == 0 ? 0xFF0000u : 0x00FF00u; }));
}

// ---------------------------------------------------------------------------
// Direct colour.

std::uint32_t Rgb24At(int x, int y) { return PaletteEntry(static_cast<std::uint32_t>(x * 7 + y * 13)); }

TEST(BmpReader, TwentyFourBitsBottomUpAndTopDownWithRowPadding)
{
    for (bool topDown : {false, true}) {
        BmpSpec s;
        s.width = 3;  // 9 bytes a row, padded to 12
        s.height = topDown ? -4 : 4;
        s.bpp = 24;
        s.pixelData = PackRows(3, 4, 24, topDown, Rgb24At);
        EXPECT_TRUE(DecodesTo(Build(s), 3, 4, Rgb24At)) << "topDown " << topDown;
    }
}

TEST(BmpReader, TwentyFourBitsUnderACoreHeader)
{
    // Five pixels take 15 bytes, so each row has one pad byte here.
    BmpSpec s;
    s.headerSize = 12;
    s.width = 5;
    s.height = 2;
    s.bpp = 24;
    s.pixelData = PackRows(5, 2, 24, false, Rgb24At);
    EXPECT_TRUE(DecodesTo(Build(s), 5, 2, Rgb24At));
}

TEST(BmpReader, ThirtyTwoBitsPlainIgnoresTheTopByte)
{
    // The same pixels must come out the same under all three header sizes, so the larger headers
    // add nothing to a plain 32-bit picture.
    for (std::uint32_t headerSize : {40u, 108u, 124u}) {
        BmpSpec s;
        s.headerSize = headerSize;
        s.width = 3;
        s.height = -2;
        s.bpp = 32;
        // Masks in a V4/V5 header are ignored for BI_RGB.
        s.masks[0] = 0xFF;
        // Together these masks put red in the lowest byte, the reverse of the plain layout, so a
        // reader that applied them would swap red and blue.
        s.masks[1] = 0xFF00;
        s.masks[2] = 0xFF0000;
        s.masks[3] = 0xFF000000;
        // The non-zero top byte must not appear in the result, as SurfaceIs compares all 32 bits.
        s.pixelData = PackRows(3, 2, 32, true, [](int x, int y) { return 0xA5000000u | Rgb24At(x, y); });
        EXPECT_TRUE(DecodesTo(Build(s), 3, 2, Rgb24At)) << "header " << headerSize;
    }
}

TEST(BmpReader, SixteenBitsPlainIs555)
{
    // Bit 15 is set in every pixel although 5-5-5 does not use it. The expected colours below
    // never look at it, so a reader that let it leak into red would fail.
    auto raw = [](int x, int y) { return static_cast<std::uint32_t>(0x8000 | ((x * 4567 + y * 1237) & 0x7FFF)); };
    BmpSpec s;
    s.width = 3;  // 6 bytes a row, padded to 8
    s.height = 3;
    s.bpp = 16;
    s.pixelData = PackRows(3, 3, 16, false, raw);
    EXPECT_TRUE(DecodesTo(Build(s), 3, 3, [&](int x, int y) {
        const std::uint32_t v = raw(x, y);
        return Expand((v >> 10) & 31, 5) << 16 | Expand((v >> 5) & 31, 5) << 8 | Expand(v & 31, 5);
    }));
}

struct FieldsCase {
    const char* name;
    std::uint32_t headerSize;
    // 3 is BI_BITFIELDS, with three masks; 6 is BI_ALPHABITFIELDS, which adds a fourth for alpha.
    std::uint32_t compression;
    int bpp;
    // In the order red, green, blue, alpha; an alpha of 0 means there is none.
    std::uint32_t masks[4];
    bool topDown;
};

class BitFieldCases : public ::testing::TestWithParam<FieldsCase> {};

// Reference extraction, written independently of the reader's.
std::uint32_t ChannelOf(std::uint32_t v, std::uint32_t mask)
{
    // Finds the lowest set bit, then counts the run of ones above it: 0x07E0 gives shift 5 and 6
    // bits. The mask must not be zero, or the first loop would find no bit to stop at.
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    // The range test comes first because shifting a 32-bit value by 32 is undefined. A mask such
    // as 0xFF000000 reaches that limit, with shift 24 and 8 bits.
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
        ++bits;
    const std::uint32_t c = (v & mask) >> shift;
    // Channels of 8 bits or more keep their top 8, so a 10-bit 0x3FF becomes 0x3FF >> 2 = 255.
    // Narrower ones are widened by Expand.
    return bits >= 8 ? c >> (bits - 8) : Expand(c, bits);
}

TEST_P(BitFieldCases, DecodeThroughTheMasks)
{
    const FieldsCase c = GetParam();
    const int w = 5, h = 3;
    // Keeps the generated values within one pixel, so that the value the masks are applied to
    // below is the same one that fits in the file.
    const std::uint32_t limit = c.bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    auto raw = [&](int x, int y) {
        // The unsigned constants turn both products into unsigned arithmetic, which wraps instead
        // of overflowing. The result spreads bits over the whole pixel, including those no mask
        // covers.
        return (static_cast<std::uint32_t>(x * 2654435761u) ^ (y * 40503u + 0x9E37u)) & limit;
    };
    BmpSpec s;
    s.headerSize = c.headerSize;
    s.compression = c.compression;
    s.width = w;
    s.height = c.topDown ? -h : h;
    s.bpp = static_cast<std::uint16_t>(c.bpp);
    for (int i = 0; i < 4; ++i)
        s.masks[i] = c.masks[i];
    s.pixelData = PackRows(w, h, c.bpp, c.topDown, raw);
    // The alpha mask takes no part in the expected colour: alpha is accepted in the file and then
    // dropped.
    EXPECT_TRUE(DecodesTo(Build(s), w, h, [&](int x, int y) {
        const std::uint32_t v = raw(x, y);
        return ChannelOf(v, c.masks[0]) << 16 | ChannelOf(v, c.masks[1]) << 8 | ChannelOf(v, c.masks[2]);
    }));
}

// With a 40-byte header the masks follow the header; from 52 bytes up they are fields inside it,
// so both places are covered. Some cases reverse the channel order, some have a mask that reaches
// bit 31, and the last two have channels wider than 8 bits: 10 bits each in xrgb2101010, and 3, 6
// and 16 bits in odd_widths_32.
INSTANTIATE_TEST_SUITE_P(
    Bmp, BitFieldCases,
    ::testing::Values(FieldsCase{"rgb565", 40, 3, 16, {0xF800, 0x07E0, 0x001F, 0}, false},
                      FieldsCase{"rgb565_topdown", 40, 3, 16, {0xF800, 0x07E0, 0x001F, 0}, true},
                      FieldsCase{"rgb555", 40, 3, 16, {0x7C00, 0x03E0, 0x001F, 0}, false},
                      FieldsCase{"argb4444_alphabitfields", 40, 6, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, false},
                      FieldsCase{"rgb565_v2", 52, 3, 16, {0xF800, 0x07E0, 0x001F, 0}, false},
                      FieldsCase{"rgb555_v3", 56, 3, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, true},
                      FieldsCase{"rgb565_v4", 108, 3, 16, {0xF800, 0x07E0, 0x001F, 0}, false},
                      FieldsCase{"bgr565_v5", 124, 3, 16, {0x001F, 0x07E0, 0xF800, 0}, false},
                      FieldsCase{"xrgb8888", 40, 3, 32, {0xFF0000, 0xFF00, 0xFF, 0}, false},
                      FieldsCase{"rgba8888_v5", 124, 3, 32, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, true},
                      FieldsCase{"abgr8888_v4", 108, 3, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, false},
                      FieldsCase{"argb8888_alphabitfields", 40, 6, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false},
                      FieldsCase{"xrgb2101010", 40, 3, 32, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}, false},
                      FieldsCase{"odd_widths_32", 124, 3, 32, {0x7, 0x1F8, 0x1FFFE00, 0}, false}),
    [](const ::testing::TestParamInfo<FieldsCase>& i) { return std::string(i.param.name); });

TEST(BmpReader, MaskScalingMapsExtremesToZeroAnd255)
{
    BmpSpec s;
    s.compression = 3;
    s.width = 2;
    s.height = 1;
    s.bpp = 16;
    s.masks[0] = 0xF800;
    s.masks[1] = 0x07E0;
    s.masks[2] = 0x001F;
    // All ones must reach 255 in each channel, which a plain shift would miss (31 << 3 is 248).
    // For the second pixel, 16 of 5 bits gives 128 | 4 = 0x84 and 32 of 6 bits gives 128 | 2 =
    // 0x82.
    s.pixelData = PackRows(2, 1, 16, false, [](int x, int) { return x == 0 ? 0xFFFFu : 0x8410u; });
    // 0x8410: red 16 of 31, green 32 of 63, blue 16 of 31.
    EXPECT_TRUE(DecodesTo(Build(s), 2, 1, [](int x, int) { return x == 0 ? 0xFFFFFFu : 0x848284u; }));
}

// ---------------------------------------------------------------------------
// RLE.

const std::vector<std::uint32_t> kRlePalette = MakePalette(16);

// 6 x 4, RLE8: runs, an odd absolute block (padded), a delta, line ends.
Bytes Rle8File()
{
    BmpSpec s;
    s.width = 6;
    s.height = 4;
    s.bpp = 8;
    s.compression = 1;
    s.palette = kRlePalette;
    // Codes come in byte pairs. A non-zero first byte is a run length followed by its index. A
    // zero first byte is an escape: 0 ends the line, 1 ends the bitmap, 2 moves by the two bytes
    // after it, and 3 or more is that many literal pixels, padded to an even number of bytes. Rows
    // go from the bottom up.
    s.pixelData = {
        3, 1, 0, 3, 2, 3, 1, 0, 0, 0,  // bottom row: 1 1 1, absolute 2 3 1 (+pad), end of line
        2, 2, 0, 2, 2, 1,              // row 1: 2 2, delta right 2 up 1 (to x 4 of row 2)
        2, 3, 0, 0,                    // row 2: 3 3 at x 4, 5; end of line
        0, 4, 1, 1, 2, 3, 2, 1,        // top row: absolute 1 1 2 3 (even, no pad), run of 1 1
        0, 1,                          // end of bitmap
    };
    return Build(s);
}

TEST(BmpReader, Rle8)
{
    // Skipped pixels need a marker of their own because index 0 is a real colour in kRlePalette.
    // Filling them with entry 0 instead of black would fail the test.
    const int K = -1;  // skipped: black
    // Listed from the top row down, so the first row of the stream is the last one here.
    const int image[4][6] = {{1, 1, 2, 3, 1, 1}, {K, K, K, K, 3, 3}, {2, 2, K, K, K, K}, {1, 1, 1, 2, 3, 1}};
    EXPECT_TRUE(
        DecodesTo(Rle8File(), 6, 4, [&](int x, int y) { return image[y][x] < 0 ? 0u : kRlePalette[image[y][x]]; }));
}

// 7 x 2, RLE4: alternating runs, absolute blocks of odd nibble counts.
Bytes Rle4File()
{
    BmpSpec s;
    s.width = 7;
    s.height = 2;
    s.bpp = 4;
    s.compression = 2;
    s.palette = kRlePalette;
    // A run alternates the two halves of its byte, high half first, so 4, 0x12 is 1 2 1 2. Counts
    // are in pixels, not bytes: 3 literal pixels take 2 bytes and need no pad, while 5 take 3
    // bytes and need one.
    s.pixelData = {
        4, 0x12, 0,    3,    0x34, 0x50, 0, 0,  // bottom: 1 2 1 2, absolute 3 4 5 (2 bytes), end of line
        0, 5,    0x67, 0x89, 0xA0, 0,           // top: absolute 6 7 8 9 10 (3 bytes + pad)
        2, 0xBC,                                // run: 11 12
        0, 1,                                   // end of bitmap
    };
    return Build(s);
}

TEST(BmpReader, Rle4)
{
    const int image[2][7] = {{6, 7, 8, 9, 10, 11, 12}, {1, 2, 1, 2, 3, 4, 5}};
    EXPECT_TRUE(DecodesTo(Rle4File(), 7, 2, [&](int x, int y) { return kRlePalette[image[y][x]]; }));
}

TEST(BmpReader, RleWithoutEndMarkIsAcceptedOnceEveryRowIsDone)
{
    BmpSpec s;
    s.width = 2;
    s.height = 2;
    s.bpp = 8;
    s.compression = 1;
    s.palette = kRlePalette;
    // Both rows are closed by a line end, and that is what counts as done. A row that is merely
    // full does not: RleSizeImageBoundsTheData refuses a full row with nothing after it.
    s.pixelData = {2, 5, 0, 0, 2, 6, 0, 0};
    EXPECT_TRUE(DecodesTo(Build(s), 2, 2, [](int, int y) { return kRlePalette[y == 0 ? 6 : 5]; }));
}

TEST(BmpReader, RleEndOfBitmapLeavesTheRestBlack)
{
    BmpSpec s;
    s.width = 1024;
    s.height = 1024;  // kBmpRleMinPixels: allowed whatever the data size
    s.bpp = 8;
    s.compression = 1;
    s.palette = kRlePalette;
    // One pixel in the bottom left corner, then the end mark. Since rows are stored from the
    // bottom up, it lands at y 1023 of the picture.
    s.pixelData = {1, 7, 0, 1};
    EXPECT_TRUE(
        DecodesTo(Build(s), 1024, 1024, [](int x, int y) { return x == 0 && y == 1023 ? kRlePalette[7] : 0u; }));
}

TEST(BmpReader, RleSizeImageBoundsTheData)
{
    // sizeImage covers only the first run; the end mark lies beyond it.
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bpp = 8;
    s.compression = 1;
    s.palette = kRlePalette;
    s.pixelData = {2, 3, 0, 1};
    // The reader now sees just the pair 2, 3. It fills the only row, but with neither a line end
    // nor an end mark the picture is not finished.
    s.sizeImage = 2;
    const Bytes cut = Build(s);
    PixelSurface out;
    EXPECT_FALSE(DecodeBmp(cut.data(), cut.size(), out, nullptr));
    // Four bytes take in the end mark, and the same stream is accepted.
    s.sizeImage = 4;
    EXPECT_TRUE(DecodesTo(Build(s), 2, 1, [](int, int) { return kRlePalette[3]; }));
}

// ---------------------------------------------------------------------------
// Limits.

TEST(BmpReader, LongestSidesAreAccepted)
{
    for (bool wide : {true, false}) {
        // 65535 is the largest side allowed; BadFiles has 65536 refused in both directions. At 1
        // bit a pixel the files stay small: one row of 8192 bytes, or 65535 rows of 4.
        const int w = wide ? 65535 : 1, h = wide ? 1 : 65535;
        BmpSpec s;
        s.width = w;
        s.height = h;
        s.bpp = 1;
        s.clrUsed = 2;
        s.palette = {0x000000, 0xFFFFFF};
        s.pixelData = PackRows(w, h, 1, false, [](int x, int y) { return static_cast<std::uint32_t>((x + y) & 1); });
        EXPECT_TRUE(DecodesTo(Build(s), w, h, [](int x, int y) { return (x + y) & 1 ? 0xFFFFFFu : 0u; }));
    }
}

// ---------------------------------------------------------------------------
// Failures.

TEST(BmpReader, FailureLeavesTheOutputAndGivesAReason)
{
    PixelSurface out;
    // Recognisable old contents, so that a partial write to the size or the pixels shows up after
    // the failed call.
    out.width = 2;
    out.height = 1;
    out.pixels = {0x123456, 0x654321};
    Bytes file = Rle8File();
    // Takes away the end mark and the index byte of the last run. The damage is at the very end,
    // so the reader has already been through nearly all of the picture when it has to refuse it.
    file.resize(file.size() - 3);
    std::string error;
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 1);
    EXPECT_EQ(out.pixels, (std::vector<std::uint32_t>{0x123456, 0x654321}));
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), out, nullptr));  // no reason asked for
    // A null pointer is refused with a size of 0 and also with a size that claims 100 bytes.
    EXPECT_FALSE(DecodeBmp(nullptr, 0, out, &error));
    EXPECT_FALSE(DecodeBmp(nullptr, 100, out, &error));
}

TEST(BmpReader, SuccessReplacesTheOutput)
{
    PixelSurface out;
    // The old picture is larger than the new one, so the pixel array has to shrink from 2500 to 14
    // and not just be overwritten at the front.
    out.width = 50;
    out.height = 50;
    out.pixels.assign(2500, 0xABCDEF);
    const Bytes file = Rle4File();
    ASSERT_TRUE(DecodeBmp(file.data(), file.size(), out, nullptr));
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(out.pixels.size(), 14u);
}

// A valid 8-bit file with a full colour table: the base of most bad cases.
BmpSpec Base8()
{
    BmpSpec s;
    s.width = 4;
    s.height = 2;
    s.bpp = 8;
    s.palette = MakePalette(256);
    // Four one-byte pixels fill a row with no padding, which makes 8 bytes in all. Several
    // variants change the depth but keep these bytes.
    s.pixelData = PackRows(4, 2, 8, false, [](int x, int y) { return static_cast<std::uint32_t>(x + 4 * y); });
    return s;
}

BmpSpec Base24()
{
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bpp = 24;
    // Each row is 9 bytes padded to 12, so the pixel data is 24 bytes long. The truncation cases
    // in BadFiles count on these sizes.
    s.pixelData = PackRows(3, 2, 24, false, Rgb24At);
    return s;
}

BmpSpec BaseFields(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 0, int bpp = 16,
                   std::uint32_t headerSize = 40)
{
    BmpSpec s;
    s.headerSize = headerSize;
    s.width = 2;
    s.height = 2;
    s.bpp = static_cast<std::uint16_t>(bpp);
    // Asking for an alpha mask is what selects compression 6; without one it is 3.
    s.compression = a ? 6 : 3;
    s.masks[0] = r;
    s.masks[1] = g;
    s.masks[2] = b;
    s.masks[3] = a;
    // Two rows of two pixels: 4 bytes a row at 16 bits and 8 at 32, neither needing padding. The
    // callers test only whether the file is accepted, so one repeated byte will do.
    s.pixelData.assign(static_cast<std::size_t>(bpp == 16 ? 8 : 16), 0x55);
    return s;
}

BmpSpec BaseRle8(Bytes data, int w = 4, int h = 2)
{
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bpp = 8;
    s.compression = 1;
    s.palette = kRlePalette;
    // The stream is taken as it is, with no end mark added. The bad RLE streams are written for
    // the default size of 4 x 2.
    s.pixelData = std::move(data);
    return s;
}

BmpSpec BaseRle4(Bytes data, int w = 4, int h = 2)
{
    BmpSpec s = BaseRle8(std::move(data), w, h);
    s.bpp = 4;
    s.compression = 2;
    return s;
}

template <class F>
Bytes With(BmpSpec s, F change)
{
    // The description is changed before the file is built and is a copy, so the caller's one is
    // untouched. Patched32 does the opposite: it overwrites four bytes of a finished file and
    // leaves its layout as it was.
    change(s);
    return Build(s);
}

Bytes Truncated(Bytes b, std::size_t size)
{
    // The size has to be no larger than the file, since resize would otherwise append zeros.
    b.resize(size);
    return b;
}

Bytes Patched32(Bytes b, std::size_t at, std::uint32_t v)
{
    bmptest::Put32(b, at, v);
    return b;
}

struct BadCase {
    // Shown by SCOPED_TRACE when a case fails, as all cases run inside one test.
    std::string name;
    Bytes file;
};

std::vector<BadCase> BadFiles()
{
    std::vector<BadCase> c;
    const Bytes good8 = Build(Base8());
    const Bytes good24 = Build(Base24());

    // File and info headers.
    c.push_back({"empty", {}});
    c.push_back({"one_byte", {'B'}});
    c.push_back({"file_header_only", Truncated(good24, 14)});
    // Two of the four bytes of the header size field are left after the 14-byte file header.
    c.push_back({"header_size_cut", Truncated(good24, 16)});
    c.push_back({"info_header_cut", Truncated(good24, 14 + 20)});
    c.push_back({"core_header_cut", Truncated(With(Base24(), [](BmpSpec& s) { s.headerSize = 12; }), 14 + 10)});
    c.push_back({"v5_header_cut", Truncated(With(Base24(), [](BmpSpec& s) { s.headerSize = 124; }), 14 + 100)});
    {
        Bytes b = good24;
        b[0] = 'M';
        b[1] = 'B';
        c.push_back({"bad_signature", b});
    }
    // Byte 14 holds the header size. The list includes the direct neighbours of 40 and the value
    // just above 124, so sizes must match a known header and not merely lie in a range.
    for (std::uint32_t hs : {0u, 4u, 16u, 39u, 41u, 64u, 125u, 0xFFFFFFFFu})
        c.push_back({"header_size_" + std::to_string(hs), Patched32(good24, 14, hs)});
    c.push_back({"planes_0", With(Base24(), [](BmpSpec& s) { s.planes = 0; })});
    c.push_back({"planes_2", With(Base24(), [](BmpSpec& s) { s.planes = 2; })});
    c.push_back({"core_planes_3", With(Base24(), [](BmpSpec& s) {
                     s.headerSize = 12;
                     s.planes = 3;
                 })});

    // Depth and compression.
    for (int bpp : {0, 2, 3, 7, 12, 15, 48, 64, 0xFFFF})
        c.push_back({"bpp_" + std::to_string(bpp),
                     With(Base24(), [bpp](BmpSpec& s) { s.bpp = static_cast<std::uint16_t>(bpp); })});
    // Both depths are accepted under longer headers, but not under the core header.
    for (int bpp : {16, 32})
        c.push_back({"core_bpp_" + std::to_string(bpp), With(Base24(), [bpp](BmpSpec& s) {
                         s.headerSize = 12;
                         s.bpp = static_cast<std::uint16_t>(bpp);
                     })});
    for (std::uint32_t comp : {4u, 5u, 7u, 11u, 0xFFFFFFFFu})
        c.push_back(
            {"compression_" + std::to_string(comp), With(Base24(), [comp](BmpSpec& s) { s.compression = comp; })});
    // The stream is a lone end mark, so it ends properly and the clash between depth and
    // compression is what remains to refuse.
    c.push_back({"rle8_at_4bpp", With(BaseRle4({0, 1}), [](BmpSpec& s) { s.compression = 1; })});
    c.push_back({"rle4_at_8bpp", With(BaseRle8({0, 1}), [](BmpSpec& s) { s.compression = 2; })});
    c.push_back({"rle8_at_24bpp", With(Base24(), [](BmpSpec& s) { s.compression = 1; })});
    // RLE rows run from the bottom up only, so a negative height is refused here although it is
    // fine for uncompressed pictures.
    c.push_back({"rle8_top_down", With(BaseRle8({0, 1}), [](BmpSpec& s) { s.height = -2; })});
    c.push_back({"rle4_top_down", With(BaseRle4({0, 1}), [](BmpSpec& s) { s.height = -2; })});
    c.push_back({"bitfields_at_24bpp", With(BaseFields(0xFF0000, 0xFF00, 0xFF), [](BmpSpec& s) { s.bpp = 24; })});
    c.push_back({"bitfields_at_8bpp", With(BaseFields(0xE0, 0x1C, 0x3), [](BmpSpec& s) { s.bpp = 8; })});

    // Sizes.
    for (std::int32_t w : {0, -1, -3, 65536, INT_MAX, INT_MIN})
        c.push_back({"width_" + std::to_string(w), With(Base24(), [w](BmpSpec& s) { s.width = w; })});
    // A negative height is legal in itself, so its magnitude has to be limited too. INT_MIN is the
    // awkward one: it has no positive counterpart in a 32-bit int.
    for (std::int32_t h : {0, 65536, -65536, INT_MAX, INT_MIN})
        c.push_back({"height_" + std::to_string(h), With(Base24(), [h](BmpSpec& s) { s.height = h; })});
    c.push_back({"core_width_0", With(Base24(), [](BmpSpec& s) {
                     s.headerSize = 12;
                     s.width = 0;
                 })});
    c.push_back({"core_height_0", With(Base24(), [](BmpSpec& s) {
                     s.headerSize = 12;
                     s.height = 0;
                 })});
    // Each side is allowed alone, as LongestSidesAreAccepted shows, but the product is
    // 4,294,836,225, which no longer fits a signed 32-bit integer.
    c.push_back({"too_many_pixels_max_sides", With(Base24(), [](BmpSpec& s) {
                     s.width = 65535;
                     s.height = 65535;
                 })});
    c.push_back({"too_many_pixels_top_down", With(Base24(), [](BmpSpec& s) {
                     s.width = 65535;
                     s.height = -65535;
                 })});
    // One column more than 8192 x 8192, which is 67,108,864 pixels.
    c.push_back({"too_many_pixels_just", With(Base8(), [](BmpSpec& s) {
                     s.width = 8193;
                     s.height = 8192;
                 })});
    c.push_back({"too_many_pixels_1bpp", With(Base8(), [](BmpSpec& s) {
                     s.bpp = 1;
                     s.clrUsed = 2;
                     s.width = 40000;
                     s.height = 40000;
                 })});
    // The header asks for 4000 x 4000 x 3 = 48,000,000 bytes of pixels, and the file holds 24.
    c.push_back({"big_claim_small_file", With(Base24(), [](BmpSpec& s) {
                     s.width = 4000;
                     s.height = 4000;
                 })});
    // 1025 x 1024 is just 1024 pixels more than the size RleEndOfBitmapLeavesTheRestBlack accepts
    // with a similarly tiny stream.
    c.push_back({"big_claim_rle_tiny_data", With(BaseRle8({0, 1}), [](BmpSpec& s) {
                     s.width = 1025;
                     s.height = 1024;
                 })});
    c.push_back({"rle_claim_beyond_data_ratio", With(BaseRle8(Bytes(1000, 0)), [](BmpSpec& s) {
                     s.width = 2048;
                     s.height = 1024;
                     // Turns the final pair into an end mark. The 998 zeros before it are 499 line
                     // ends, fewer than the 1024 rows, so the codes themselves are in order and
                     // the refusal has to come from 1000 bytes claiming 2,097,152 pixels.
                     s.pixelData.back() = 1;
                 })});

    // Offsets and colour table.
    c.push_back({"offset_zero", Patched32(good24, 10, 0)});
    // Byte 10 holds the pixel offset. 13 is the last byte of the file header, and 14 + 39 in the
    // next case is the last byte of the info header.
    c.push_back({"offset_in_file_header", Patched32(good24, 10, 13)});
    c.push_back({"offset_in_info_header", Patched32(good24, 10, 14 + 39)});
    // The three masks occupy bytes 54 to 65, so an offset of 62 would start the pixels on the blue
    // mask.
    c.push_back(
        {"offset_in_masks", With(BaseFields(0xF800, 0x07E0, 0x1F), [](BmpSpec& s) { s.offBits = 14 + 40 + 8; })});
    c.push_back({"offset_past_end", Patched32(good24, 10, static_cast<std::uint32_t>(good24.size() + 1))});
    c.push_back({"offset_huge", Patched32(good24, 10, 0xFFFFFFFFu)});
    // Three bytes are less than one 4-byte entry. The core header case below leaves 2, as its
    // entries are 3 bytes long.
    c.push_back({"offset_leaves_no_colour_table", With(Base8(), [](BmpSpec& s) { s.offBits = 14 + 40 + 3; })});
    c.push_back({"core_offset_leaves_no_colour_table", With(Base8(), [](BmpSpec& s) {
                     s.headerSize = 12;
                     s.offBits = 14 + 12 + 2;
                 })});
    c.push_back({"clr_used_257_at_8bpp", With(Base8(), [](BmpSpec& s) { s.clrUsed = 257; })});
    c.push_back({"clr_used_3_at_1bpp", With(Base8(), [](BmpSpec& s) {
                     s.bpp = 1;
                     s.clrUsed = 3;
                 })});
    c.push_back({"clr_used_17_at_4bpp", With(Base8(), [](BmpSpec& s) {
                     s.bpp = 4;
                     s.clrUsed = 17;
                 })});
    c.push_back({"clr_used_huge", With(Base8(), [](BmpSpec& s) { s.clrUsed = 0xFFFFFFFFu; })});
    c.push_back({"colour_table_past_end", Truncated(good8, 14 + 40 + 100)});
    // 256 core entries take 768 bytes; the file ends one byte before the last entry is complete.
    c.push_back({"colour_table_past_end_core",
                 Truncated(With(Base8(), [](BmpSpec& s) { s.headerSize = 12; }), 14 + 12 + 3 * 256 - 1)});
    c.push_back({"no_colour_table_at_all", Truncated(good8, 14 + 40)});

    // Bit-field masks.
    c.push_back({"masks_cut", Truncated(Build(BaseFields(0xF800, 0x07E0, 0x1F)), 14 + 40 + 6)});
    // Four masks need 16 bytes, and 14 are there.
    c.push_back({"alpha_masks_cut", Truncated(Build(BaseFields(0xF00, 0xF0, 0xF, 0xF000)), 14 + 40 + 14)});
    c.push_back({"mask_red_zero", Build(BaseFields(0, 0x07E0, 0x1F))});
    c.push_back({"mask_green_zero", Build(BaseFields(0xF800, 0, 0x1F))});
    c.push_back({"mask_blue_zero", Build(BaseFields(0xF800, 0x07E0, 0))});
    c.push_back({"masks_all_zero_v5", Build(BaseFields(0, 0, 0, 0, 32, 124))});
    // Red and green share bit 10 (0x0400) here; in the next case green and blue share bit 4
    // (0x0010).
    c.push_back({"masks_overlap_rg", Build(BaseFields(0xFC00, 0x07E0, 0x1F))});
    c.push_back({"masks_overlap_gb", Build(BaseFields(0xF800, 0x07F0, 0x1F))});
    c.push_back({"masks_identical", Build(BaseFields(0xFF, 0xFF, 0xFF, 0, 32))});
    c.push_back({"mask_alpha_overlaps", Build(BaseFields(0xF00, 0xF0, 0xF, 0xF0F0))});
    // The alpha mask is one unbroken run, bits 16 to 24, but it covers all of red. Alpha is
    // checked against the colours even though its value is never used.
    c.push_back({"mask_alpha_overlaps_v5", Build(BaseFields(0xFF0000, 0xFF00, 0xFF, 0x01FF0000, 32, 124))});
    c.push_back({"mask_not_contiguous", Build(BaseFields(0xF100, 0x07E0, 0x1F))});
    // The mask is a proper run of five ones, but it lies wholly above the 16 bits that a pixel
    // has.
    c.push_back({"mask_beyond_16_bits", Build(BaseFields(0x1F0000, 0x07E0, 0x1F))});
    c.push_back({"mask_all_ones_16", Build(BaseFields(0xFFFFFFFF, 0x07E0, 0x1F))});
    c.push_back({"mask_all_ones_32", Build(BaseFields(0xFFFFFFFF, 0xFF00, 0xFF, 0, 32))});

    // Pixel data.
    c.push_back({"pixels_cut_by_one", Truncated(good24, good24.size() - 1)});
    c.push_back({"pixels_cut_by_a_row", Truncated(good24, good24.size() - 12)});
    c.push_back({"pixels_missing", Truncated(good24, good24.size() - 24)});
    // With the top row first, the byte removed belongs to the bottom row of the picture.
    c.push_back({"pixels_cut_top_down", [] {
                     Bytes b = With(Base8(), [](BmpSpec& s) { s.height = -2; });
                     b.pop_back();
                     return b;
                 }()});
    c.push_back(
        {"pixels_cut_fields_32", Truncated(Build(BaseFields(0xFF0000, 0xFF00, 0xFF, 0, 32)), 14 + 40 + 12 + 15)});

    // RLE.
    c.push_back({"rle8_run_past_row", Build(BaseRle8({5, 1, 0, 1}))});
    // Each run fits the row of 4 by itself; only 3 + 2 together go past it, so the check has to
    // start from the current column.
    c.push_back({"rle8_second_run_past_row", Build(BaseRle8({3, 1, 2, 1, 0, 1}))});
    c.push_back({"rle4_run_past_row", Build(BaseRle4({5, 0x11, 0, 1}))});
    c.push_back({"rle8_absolute_past_row", Build(BaseRle8({0, 5, 1, 2, 3, 4, 5, 0, 0, 1}))});
    c.push_back({"rle4_absolute_past_row", Build(BaseRle4({0, 5, 0x12, 0x34, 0x50, 0, 0, 1}))});
    c.push_back({"rle8_absolute_truncated", Build(BaseRle8({0, 4, 1, 2}))});
    // All three literal pixels are present, but the pad byte that an odd count needs is not.
    c.push_back({"rle8_absolute_pad_missing", Build(BaseRle8({0, 3, 1, 2, 3}))});
    c.push_back({"rle4_absolute_truncated", Build(BaseRle4({0, 8, 0x12, 0x34}))});
    c.push_back({"rle8_delta_past_right", Build(BaseRle8({0, 2, 5, 0, 0, 1}))});
    c.push_back({"rle8_delta_past_top", Build(BaseRle8({0, 2, 0, 3, 0, 1}))});
    c.push_back({"rle8_delta_truncated", Build(BaseRle8({0, 2, 1}))});
    c.push_back({"rle8_pixels_above_top", Build(BaseRle8({0, 0, 0, 0, 1, 1, 0, 1}))});
    // The move ends on row 2, just above the two rows of the picture, and the run after it has no
    // row to go to.
    c.push_back({"rle8_run_after_delta_to_top", Build(BaseRle8({0, 2, 0, 2, 1, 1, 0, 1}))});
    c.push_back({"rle8_absolute_above_top", Build(BaseRle8({0, 0, 0, 0, 0, 3, 1, 1, 1, 0, 0, 1}))});
    // Two line ends finish the two rows; the third is one too many.
    c.push_back({"rle8_line_end_past_top", Build(BaseRle8({0, 0, 0, 0, 0, 0, 0, 1}))});
    // The second row gets 2 of its 4 pixels and then the data runs out with no end mark.
    c.push_back({"rle8_ends_early", Build(BaseRle8({4, 1, 0, 0, 2, 1}))});
    c.push_back({"rle8_no_data", Build(BaseRle8({}))});
    c.push_back({"rle8_odd_byte", Build(BaseRle8({0}))});
    // The file holds a complete pair, but sizeImage admits only its first byte.
    c.push_back({"rle8_size_image_past_nothing", With(BaseRle8({4, 1}), [](BmpSpec& s) { s.sizeImage = 1; })});
    c.push_back({"rle8_bad_palette_count", With(BaseRle8({0, 1}), [](BmpSpec& s) { s.clrUsed = 300; })});
    return c;
}

TEST(BmpReader, MalformedFilesAreRefusedQuicklyWithAReason)
{
    for (const BadCase& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        PixelSurface out;
        out.width = 1;
        out.height = 1;
        out.pixels = {0xC0FFEE};
        std::string error;
        // A steady clock never goes back, so a change of the system time cannot upset the
        // measurement.
        const auto start = std::chrono::steady_clock::now();
        const bool ok = DecodeBmp(bad.file.data(), bad.file.size(), out, &error);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(error.rfind("BMP: ", 0), 0u) << error;
        EXPECT_EQ(out.width, 1);
        EXPECT_EQ(out.height, 1);
        EXPECT_EQ(out.pixels, std::vector<std::uint32_t>{0xC0FFEE});
        // The limit matters most for the cases whose headers claim millions of pixels: the work
        // done has to follow the bytes present, not the size claimed.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 250);
    }
}

// Every valid fixture above, for the sweeps below.
std::vector<Bytes> GoodFiles()
{
    // These files feed the truncation sweep, so a new one must not end in bytes it can do without,
    // and every one must be accepted whole.
    std::vector<Bytes> files{Build(Base8()), Build(Base24()), Rle8File(), Rle4File()};
    files.push_back(Build(BaseFields(0xF800, 0x07E0, 0x1F)));
    files.push_back(Build(BaseFields(0xF00, 0xF0, 0xF, 0xF000)));
    files.push_back(Build(BaseFields(0xFF0000, 0xFF00, 0xFF, 0xFF000000, 32, 124)));
    files.push_back(With(Base8(), [](BmpSpec& s) { s.headerSize = 12; }));
    // The 8 pixel bytes of Base8 still fit: four pixels at 1 or 4 bits are padded to 4 bytes a
    // row, the same as at 8 bits.
    files.push_back(With(Base8(), [](BmpSpec& s) {
        s.bpp = 1;
        s.clrUsed = 2;
        s.height = -2;
    }));
    files.push_back(With(Base8(), [](BmpSpec& s) {
        s.bpp = 4;
        s.headerSize = 108;
    }));
    return files;
}

TEST(BmpReader, GoodFixturesAreAccepted)
{
    // Backs up the truncation sweep, which would pass without testing anything if a fixture were
    // refused even when complete.
    for (const Bytes& file : GoodFiles()) {
        PixelSurface out;
        std::string error;
        EXPECT_TRUE(DecodeBmp(file.data(), file.size(), out, &error)) << error;
    }
}

TEST(BmpReader, EveryTruncationOfAGoodFileIsRefused)
{
    // None of the fixtures has bytes that it could do without: each ends
    // with its last pixel row or its end-of-bitmap mark.
    for (const Bytes& file : GoodFiles()) {
        // Runs from the empty prefix to one byte short of the file. The RLE fixtures go straight
        // from the last pixels to the end mark. With a line end in between, the file would still
        // be accepted without its mark, as in RleWithoutEndMarkIsAcceptedOnceEveryRowIsDone, and
        // this test would fail.
        for (std::size_t n = 0; n < file.size(); ++n) {
            PixelSurface out;
            EXPECT_FALSE(DecodeBmp(file.data(), n, out, nullptr)) << "prefix of " << n << " of " << file.size();
        }
    }
}

TEST(BmpReader, RandomMutationsNeverBreakTheContract)
{
    // A deterministic smoke fuzz; the libFuzzer target does this at length.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // A 64-bit xorshift generator. The fixed seed repeats the same edits on every run, so a
    // failure can be reproduced. The state must not be zero, as it would then stay zero.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // Small codes and the values around the sign bit and the byte limit, which are likelier than
    // random bytes to hit a boundary in a header or an RLE stream.
    const std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFE, 0xFF};
    int accepted = 0;
    for (const Bytes& good : GoodFiles()) {
        for (int round = 0; round < 3000; ++round) {
            Bytes b = good;
            const int edits = 1 + static_cast<int>(next() % 4);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = next() % b.size();
                // About half the edits take a value from the list and the rest any byte. Two edits
                // may land on the same place.
                b[at] = (next() & 1) ? interesting[next() % 8] : static_cast<std::uint8_t>(next());
            }
            // About one round in four also cuts the file, to anything from nothing to its full
            // length; it never grows.
            if (next() % 4 == 0)
                b.resize(next() % (b.size() + 1));
            PixelSurface out;
            std::string error;
            // Either outcome is fine for a changed file. What is checked is that an accepted
            // picture is consistent and a refused one comes with a reason.
            if (DecodeBmp(b.data(), b.size(), out, &error)) {
                ++accepted;
                ASSERT_GT(out.width, 0);
                ASSERT_GT(out.height, 0);
                ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(out.width) * out.height);
                // Decoded pixels keep the top byte clear, whatever the file had in its alpha or
                // unused bits.
                for (std::uint32_t p : out.pixels)
                    ASSERT_EQ(p & 0xFF000000u, 0u);
            } else {
                ASSERT_FALSE(error.empty());
            }
        }
    }
    // Ten fixtures with 3000 rounds each make 30,000 attempts. If none were accepted, the checks
    // on decoded pictures would never have run.
    EXPECT_GT(accepted, 0);  // the mutations do not only produce garbage
}

}  // namespace
