// Device-independent bitmaps and StretchDIBits on a printer device context
// drawing into a cairo image surface (no print server, no display): every
// pixel format decodes to the right colours, the image lands exactly on the
// destination rectangle, scaling is nearest neighbour, and bad calls fail with
// their last-error codes. Also the memory blocks DIB buffers live in, with the
// fault switch.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "win/dib.h"
#include "win/error.h"
#include "win/fault.h"
#include "win/gdi.h"

namespace {

using namespace win;

// Tests build a bitmap in memory with MakeDib, send it through StretchWhole or StretchDIBits to a
// Page, then read single pixels back with Page::At and compare them with colours worked out from
// the input rows. Image rows are handed over top first whatever the storage order, so one expected
// picture serves both orders. Pages start out white, so a pixel equal to kPaper counts as not
// drawn on. The last three tests draw nothing: they check the device capabilities, the size
// arithmetic and the allocation calls.
constexpr std::uint32_t kPaper = 0xFFFFFF;

// A printer page of w x h pixels in memory, white, with its device context.
class Page {
public:
    // The dpi goes to the device context only. Drawing and At both work in surface pixels, so a
    // test's coordinates don't depend on it.
    Page(int w, int h, int dpi = 600) : w_(w), h_(h)
    {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cr_ = cairo_create(surface_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        dc = CreatePrinterDC({cr_, dpi, dpi, w, h});
    }
    ~Page()
    {
        // The device context was created around cr_, so it goes first, then the cairo context,
        // then the surface that context draws on.
        DeleteDC(dc);
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // The destructor releases the context and both cairo objects, so a copy would release them a
    // second time.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Returns 0xRRGGBB. x and y must lie on the page, as nothing here checks them.
    std::uint32_t At(int x, int y)
    {
        // Cairo may hold back drawing, so it must be flushed before the pixel memory is read
        // directly.
        cairo_surface_flush(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        // The stride is in bytes and is cairo's to choose, so rows are stepped by it and not by 4
        // * w_.
        const int stride = cairo_image_surface_get_stride(surface_);
        std::uint32_t p;
        std::memcpy(&p, data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, 4);
        // CAIRO_FORMAT_RGB24 keeps each pixel in a native 32-bit word whose top byte is unused.
        // The mask drops that byte so it can't upset a comparison.
        return p & 0xFFFFFF;
    }
    int Width() const { return w_; }
    int Height() const { return h_; }

    HDC dc;

private:
    int w_, h_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A DIB built by hand: header, colour table and rows as the format lays them out.
struct Dib {
    std::vector<unsigned char> header;  // BITMAPINFOHEADER + colour table
    std::vector<unsigned char> bits;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// rowsTopFirst needs h rows of at least w values, and h is passed positive even for a top-down
// bitmap. A value is a table index up to 8 bits per pixel and a packed colour above that.
Dib MakeDib(int w, int h, WORD bpp, const std::vector<std::uint32_t>& table, bool topDown,
            const std::vector<std::vector<unsigned>>& rowsTopFirst)
{
    Dib d;
    d.header.resize(sizeof(BITMAPINFOHEADER) + 4 * table.size());
    BITMAPINFOHEADER hd{};
    hd.biSize = sizeof(BITMAPINFOHEADER);
    hd.biWidth = w;
    // The sign of the height is what records the row order: negative means the first stored row is
    // the top one.
    hd.biHeight = topDown ? -h : h;
    hd.biPlanes = 1;
    hd.biBitCount = bpp;
    hd.biCompression = BI_RGB;
    hd.biClrUsed = static_cast<DWORD>(table.size());
    std::memcpy(d.header.data(), &hd, sizeof hd);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t c = table[i];  // 0xRRGGBB
        // Colour table entries are stored blue, green, red, then a reserved zero, so 0x102030
        // becomes the bytes 30 20 10 00.
        const unsigned char quad[4] = {static_cast<unsigned char>(c & 0xFF),
                                       static_cast<unsigned char>((c >> 8) & 0xFF),
                                       static_cast<unsigned char>((c >> 16) & 0xFF), 0};
        std::memcpy(d.header.data() + sizeof hd + 4 * i, quad, sizeof quad);
    }
    // Rows are padded to whole 4-byte units. Three pixels at 24 bits are 72 bits, and (72 + 31) /
    // 32 = 3 units gives 12 bytes; ten pixels at 1 bit give 4 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
    // The zero fill is needed as well as the size: the 1-bit and 4-bit cases OR their pixels into
    // the bytes.
    d.bits.assign(stride * static_cast<std::size_t>(h), 0);
    for (int r = 0; r < h; ++r) {
        // Picture row r goes to stored row h - 1 - r when bottom-up, so with h = 2 the top row is
        // written second.
        unsigned char* row = d.bits.data() + stride * static_cast<std::size_t>(topDown ? r : h - 1 - r);
        for (int x = 0; x < w; ++x) {
            const unsigned v = rowsTopFirst[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            switch (bpp) {
            case 1:
                // The leftmost pixel takes the highest bit: x = 0 shifts by 7, and x = 9 lands in
                // the second byte with a shift of 6.
                row[x / 8] |= static_cast<unsigned char>(v << (7 - x % 8));
                break;
            case 4:
                // The even pixel takes the high half of the byte, so the indices 1, 2, 3 are
                // stored as 0x12 0x30.
                row[x / 2] |= static_cast<unsigned char>(x % 2 ? v : v << 4);
                break;
            case 8:
                row[x] = static_cast<unsigned char>(v);
                break;
            case 16:
                // The low byte comes first, so 0x7C00 is stored as 00 7C.
                row[2 * x] = v & 0xFF;
                row[2 * x + 1] = (v >> 8) & 0xFF;
                break;
            case 24:
                // Blue comes first in memory: red, 0xFF0000, is stored as 00 00 FF.
                row[3 * x] = v & 0xFF;
                row[3 * x + 1] = (v >> 8) & 0xFF;
                row[3 * x + 2] = (v >> 16) & 0xFF;
                break;
            default:
                std::memcpy(row + 4 * x, &v, 4);
                break;
            }
        }
    }
    return d;
}

// Draws the entire bitmap into the given rectangle and passes on the result of StretchDIBits,
// which the tests expect to be the number of source rows, not of printed ones.
int StretchWhole(HDC dc, int x, int y, int w, int h, const Dib& d)
{
    const BITMAPINFOHEADER& hd = d.Info()->bmiHeader;
    // The source height must be positive, while a top-down header holds it negated.
    const int bh = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
    return StretchDIBits(dc, x, y, w, h, 0, 0, hd.biWidth, bh, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

// Every format, stored bottom-up and top-down, decodes to the same picture:
// a 3 x 2 image whose rows are given top first as RGB colours.
TEST(Dib, EveryPixelFormatDrawsItsColoursOneToOne)
{
    const std::vector<std::vector<std::uint32_t>> expected = {{0xFF0000, 0x00FF00, 0x0000FF},
                                                              {0x000000, 0xFFFFFF, 0xFF00FF}};
    // Ordered so that the index rows 1, 2, 3 and 0, 4, 5 look up exactly the colours in expected.
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF00FF};
    const std::vector<std::vector<unsigned>> indices = {{1, 2, 3}, {0, 4, 5}};
    // 5-5-5: full channels only, so the 5-bit values expand to 0 or 255.
    const std::vector<std::vector<unsigned>> rgb555 = {{0x7C00, 0x03E0, 0x001F}, {0x0000, 0x7FFF, 0x7C1F}};
    std::vector<std::vector<unsigned>> rgb(2, std::vector<unsigned>(3));
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x)
            rgb[r][x] = expected[r][x];

    struct Case {
        const char* name;
        WORD bpp;
        std::vector<std::uint32_t> table;
        std::vector<std::vector<unsigned>> rows;
    };
    const std::vector<Case> cases = {
        {"4-bit", 4, palette, indices}, {"8-bit", 8, palette, indices}, {"16-bit", 16, {}, rgb555},
        {"24-bit", 24, {}, rgb},        {"32-bit", 32, {}, rgb},
    };
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (topDown ? " top-down" : " bottom-up"));
            // A new page for each case, so pixels left by an earlier format can't make a later one
            // pass.
            Page page(8, 6);
            const Dib d = MakeDib(3, 2, c.bpp, c.table, topDown, c.rows);
            EXPECT_EQ(StretchWhole(page.dc, 2, 1, 3, 2, d), 2);
            for (int r = 0; r < 2; ++r)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(page.At(2 + x, 1 + r), expected[r][x]) << "pixel " << x << "," << r;
            // The image covers x 2 to 4 and y 1 to 2. These four pixels touch it on the left,
            // right, top and bottom, so an image one pixel too large or out of place shows up.
            EXPECT_EQ(page.At(1, 1), kPaper);
            EXPECT_EQ(page.At(5, 1), kPaper);
            EXPECT_EQ(page.At(2, 0), kPaper);
            EXPECT_EQ(page.At(2, 3), kPaper);
        }
    }
    // 1 bit: two colours from the table; rows wider than a byte.
    Page page(12, 3);
    // The ten pixels pack into 0xB0 0xC0, so the last two come from the second byte.
    const Dib d = MakeDib(10, 1, 1, {0x102030, 0xA0B0C0}, false, {{1, 0, 1, 1, 0, 0, 0, 0, 1, 1}});
    ASSERT_EQ(StretchWhole(page.dc, 1, 1, 10, 1, d), 1);
    const unsigned want[10] = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(page.At(1 + x, 1), want[x] ? 0xA0B0C0u : 0x102030u) << x;
}

// Scaled up by a factor that is not whole: the image covers exactly the
// destination rectangle, and each printer pixel takes the colour of the
// source pixel its centre falls in (no blending at the seams).
TEST(Dib, ScalesByNearestNeighbourOntoExactlyTheDestinationRectangle)
{
    const std::vector<std::vector<unsigned>> rows = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x202020, 0x808080, 0xC0C0C0}};
    const Dib d = MakeDib(3, 2, 24, {}, false, rows);
    struct Case {
        int x, y, w, h;
    };
    // The cases are a large uneven scale, a small one, one to one, and one that is uneven across
    // only. All of them fit on the 64 x 40 page.
    for (const Case c : {Case{5, 4, 23, 13}, Case{0, 0, 7, 3}, Case{3, 2, 3, 2}, Case{10, 1, 40, 30}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        Page page(64, 40);
        ASSERT_EQ(StretchWhole(page.dc, c.x, c.y, c.w, c.h, d), 2);
        // Goes over the whole page, not just the rectangle, so a stray pixel outside it fails too.
        for (int py = 0; py < page.Height(); ++py) {
            for (int px = 0; px < page.Width(); ++px) {
                std::uint32_t want = kPaper;
                if (px >= c.x && px < c.x + c.w && py >= c.y && py < c.y + c.h) {
                    // The source position of the pixel's centre, times 2w (2h).
                    const int fx = (2 * (px - c.x) + 1) * 3, fy = (2 * (py - c.y) + 1) * 2;
                    // A centre exactly on a seam between two source pixels may
                    // take either: not checked.
                    if (fx % (2 * c.w) == 0 || fy % (2 * c.h) == 0)
                        continue;
                    // With w = 23, offset 7 gives fx = 45 and 45 / 46 = 0, the first source
                    // column; offset 8 gives 51 / 46 = 1, the second. With h = 13, offset 6 gives
                    // fy = 26, exactly on the seam, so that row was skipped above.
                    want = rows[fy / (2 * c.h)][fx / (2 * c.w)];
                }
                ASSERT_EQ(page.At(px, py), want) << "printer pixel " << px << "," << py;
            }
        }
    }
}

TEST(Dib, NegativeWidthMirrorsAndZeroExtentDrawsNothing)
{
    const Dib d = MakeDib(2, 1, 24, {}, true, {{0xFF0000, 0x0000FF}});
    Page page(8, 4);
    // From x = 6 leftwards: the first source pixel lands at 4..5, the second at 2..3.
    EXPECT_EQ(StretchWhole(page.dc, 6, 1, -4, 1, d), 1);
    EXPECT_EQ(page.At(5, 1), 0xFF0000u);
    EXPECT_EQ(page.At(4, 1), 0xFF0000u);
    EXPECT_EQ(page.At(3, 1), 0x0000FFu);
    EXPECT_EQ(page.At(2, 1), 0x0000FFu);
    // The starting edge x = 6 is itself outside the mirrored image, which covers 2 to 5.
    EXPECT_EQ(page.At(6, 1), kPaper);

    Page blank(8, 4);
    // An empty destination still returns the one source row and not 0, so only the pixels can show
    // that nothing was drawn.
    EXPECT_EQ(StretchWhole(blank.dc, 1, 1, 0, 3, d), 1);
    EXPECT_EQ(StretchWhole(blank.dc, 1, 1, 3, 0, d), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(blank.At(x, y), kPaper);
}

// A source rectangle inside the bitmap: for a bottom-up bitmap its origin is
// the lower-left corner, for a top-down one the upper-left.
TEST(Dib, SourceRectangleCountsRowsAsTheyAreStored)
{
    // Each pixel has its own value, so a wrong row or column can be told from the colour. The
    // calls below read column 1 of the first and last stored rows; the middle row would be the
    // same in both orders.
    const std::vector<std::vector<unsigned>> rows = {{0x111111, 0x222222}, {0x333333, 0x444444}, {0x555555, 0x666666}};
    for (bool topDown : {false, true}) {
        const Dib d = MakeDib(2, 3, 24, {}, topDown, rows);
        Page page(4, 4);
        for (int ySrc : {0, 2})
            ASSERT_EQ(
                StretchDIBits(page.dc, ySrc, 0, 1, 1, 1, ySrc, 1, 1, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY),
                1);
        // ySrc also serves as the destination x. Source row 0 is therefore at x = 0 and source row
        // 2 at x = 2, and the two swap colours between the storage orders.
        EXPECT_EQ(page.At(0, 0), topDown ? 0x222222u : 0x666666u) << (topDown ? "top-down" : "bottom-up");
        EXPECT_EQ(page.At(2, 0), topDown ? 0x666666u : 0x222222u) << (topDown ? "top-down" : "bottom-up");
    }
}

TEST(Dib, BadCallsFailWithTheirErrorCodes)
{
    const Dib good = MakeDib(2, 2, 24, {}, false, {{1, 2}, {3, 4}});
    // Each broken bitmap is a full copy with one header field changed, so good stays valid for the
    // other cases.
    Dib compressed = good;
    reinterpret_cast<BITMAPINFOHEADER*>(compressed.header.data())->biCompression = 1;
    Dib oddDepth = good;
    reinterpret_cast<BITMAPINFOHEADER*>(oddDepth.header.data())->biBitCount = 7;

    Page page(8, 8);
    // Without a cairo context the handle can be created and queried, but drawing to it is refused.
    const HDC info = CreatePrinterDC({nullptr, 300, 300, 100, 100});
    ASSERT_TRUE(info);
    const HDC screen = GetDC(nullptr);  // null without a display: still not a printer context

    struct Case {
        const char* name;
        HDC dc;
        const Dib* dib;
        int xs, ys, ws, hs;
        UINT usage;
        DWORD rop;
        DWORD error;
    };
    // Each case departs from a valid call in one respect, so the error code can be traced to it.
    // The source rectangle is checked by its far edge: xs = 1 with ws = 2 ends at 3 in a bitmap 2
    // wide.
    const std::vector<Case> cases = {
        {"no such context", HDC(0x7FFFFFF0u), &good, 0, 0, 2, 2, DIB_RGB_COLORS, SRCCOPY, ERROR_INVALID_HANDLE},
        {"information context", info, &good, 0, 0, 2, 2, DIB_RGB_COLORS, SRCCOPY, ERROR_NOT_SUPPORTED},
        {"palette indices", page.dc, &good, 0, 0, 2, 2, DIB_PAL_COLORS, SRCCOPY, ERROR_NOT_SUPPORTED},
        {"other raster operation", page.dc, &good, 0, 0, 2, 2, DIB_RGB_COLORS, 0x00EE0086, ERROR_NOT_SUPPORTED},
        {"compressed", page.dc, &compressed, 0, 0, 2, 2, DIB_RGB_COLORS, SRCCOPY, ERROR_INVALID_PARAMETER},
        {"7 bits per pixel", page.dc, &oddDepth, 0, 0, 2, 2, DIB_RGB_COLORS, SRCCOPY, ERROR_INVALID_PARAMETER},
        {"source wider than the bitmap", page.dc, &good, 1, 0, 2, 2, DIB_RGB_COLORS, SRCCOPY, ERROR_INVALID_PARAMETER},
        {"source below the bitmap", page.dc, &good, 0, 1, 2, 2, DIB_RGB_COLORS, SRCCOPY, ERROR_INVALID_PARAMETER},
        {"empty source", page.dc, &good, 0, 0, 0, 2, DIB_RGB_COLORS, SRCCOPY, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several neighbouring cases expect the same code, so without the reset a call that set no
        // error could pass on the previous one's.
        SetLastError(0);
        EXPECT_EQ(
            StretchDIBits(c.dc, 0, 0, 4, 4, c.xs, c.ys, c.ws, c.hs, c.dib->bits.data(), c.dib->Info(), c.usage, c.rop),
            0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The failed calls must also leave the page untouched, with nothing drawn before the error was
    // found.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(page.At(x, y), kPaper);
    if (screen)
        ReleaseDC(nullptr, screen);
    EXPECT_EQ(DeleteDC(info), TRUE);
    // The first delete ended the handle, so a second one must report failure.
    EXPECT_EQ(DeleteDC(info), FALSE);
    // A resolution of zero is refused when the context is created.
    EXPECT_EQ(CreatePrinterDC({nullptr, 0, 300, 100, 100}), HDC{});
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Dib, PrinterContextAnswersThePageGeometry)
{
    // The two resolutions differ so that swapped axes show. The sheet is 5100 / 600 = 8.5 by 3300
    // / 300 = 11 inches, that is 215.9 by 279.4 mm, which the size queries give rounded as 216 and
    // 279.
    const HDC dc = CreatePrinterDC({nullptr, 600, 300, 5100, 3300});
    ASSERT_TRUE(dc);
    struct Case {
        int index, value;
    };
    for (const Case c : {Case{LOGPIXELSX, 600}, Case{LOGPIXELSY, 300}, Case{HORZRES, 5100}, Case{VERTRES, 3300},
                         Case{PHYSICALWIDTH, 5100}, Case{PHYSICALHEIGHT, 3300}, Case{PHYSICALOFFSETX, 0},
                         Case{HORZSIZE, 216}, Case{VERTSIZE, 279}, Case{RASTERCAPS, RC_STRETCHDIB}})
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << "index " << c.index;
    DeleteDC(dc);
}

TEST(Dib, SizesOfRowsAndImages)
{
    struct Case {
        LONG w, h;
        WORD bpp;
        std::size_t row, image;
    };
    for (const Case c :
         {Case{369, 337, 32, 1476, 1476 * 337}, Case{369, 337, 24, 1108, 1108 * 337},
          Case{369, -337, 24, 1108, 1108 * 337}, Case{1, 1, 1, 4, 4}, Case{33, 2, 1, 8, 16}, Case{3, 1, 4, 4, 4},
          Case{5, 1, 16, 12, 12}, Case{0, 5, 24, 0, 0}, Case{5, 0, 24, 16, 0}, Case{5, 5, 7, 0, 0},
          Case{0x7FFFFFFF, 0x7FFFFFFF, 32, 0x1FFFFFFFCull, 0x1FFFFFFFCull * 0x7FFFFFFF}}) {
        // Width 369 at 24 bits is 8856 bits, rounded up to 277 units of 4 bytes, or 1108. An
        // unsupported depth gives 0 for both sizes, and a negative height counts as its absolute
        // value. The largest case needs 64-bit arithmetic: its image size is just below 2 to the
        // power 64.
        EXPECT_EQ(DibRowBytes(c.w, c.bpp), c.row) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(DibImageBytes(c.w, c.h, c.bpp), c.image) << c.w << "x" << c.h << "x" << c.bpp;
    }
    BITMAPINFOHEADER h{};
    h.biBitCount = 8;
    // A biClrUsed of 0 means the full table for the depth, 2 to the power 8 here. A count that is
    // set replaces it, and at 24 bits with no count there is no table.
    EXPECT_EQ(DibColorTableEntries(h), 256u);
    h.biClrUsed = 6;
    EXPECT_EQ(DibColorTableEntries(h), 6u);
    h.biClrUsed = 0;
    h.biBitCount = 24;
    EXPECT_EQ(DibColorTableEntries(h), 0u);
}

TEST(Dib, LocalAllocFailsWhenTheFaultSwitchSaysSo)
{
    fault::Scope faults;
    void* block = LocalAlloc(LMEM_ZEROINIT, 64);
    ASSERT_NE(block, nullptr);
    // Looks at the last of the 64 bytes, so zeroing that stops short is noticed.
    EXPECT_EQ(static_cast<unsigned char*>(block)[63], 0);
    LocalFree(block);

    ASSERT_TRUE(fault::FailCall("LocalAlloc", ERROR_NOT_ENOUGH_MEMORY));
    // Cleared so that the code read below can only come from the failed allocation.
    SetLastError(0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 64), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    block = LocalAlloc(LMEM_FIXED, 64);  // the fault was for one call only
    EXPECT_NE(block, nullptr);
    LocalFree(block);
    // Freeing null must be harmless; the test only needs to get past this call.
    LocalFree(nullptr);
}
