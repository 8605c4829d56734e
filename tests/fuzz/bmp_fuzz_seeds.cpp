// Writes the seed corpus of bmp_fuzz into the directory given as argument:
// one small valid file for each header kind, depth, compression and row
// order the reader accepts, so that fuzzing starts from every code path.
#include "BmpTestWriter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using bmptest::BmpSpec;
using bmptest::Build;
using bmptest::PackRows;

namespace {

// Entry i is i times a fixed step, cut to 24 bits so the top byte stays zero. Entry 0 is 0, entry
// 1 is 0x1F3D5B, and entry 9 is the first to wrap: 0x1192833 becomes 0x192833. With n at most 256,
// the int product does not overflow.
std::vector<std::uint32_t> Palette(int n)
{
    std::vector<std::uint32_t> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        p[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 0x1F3D5B) & 0xFFFFFF;
    return p;
}

// The unsigned constants turn the whole sum into unsigned arithmetic, so it wraps instead of
// overflowing. The value depends on x and y alone, so each run writes the same seeds.
std::uint32_t Pattern(int x, int y) { return static_cast<std::uint32_t>(x * 0x9E3779B1u + y * 0x85EBCA77u); }

// colours must be above zero, since it is the divisor that keeps each pixel's index inside the
// colour table.
BmpSpec Indexed(std::uint32_t header, int bpp, int w, int h, bool topDown, int colours)
{
    BmpSpec s;
    s.headerSize = header;
    s.width = w;
    // A negative height marks a top-down file: 1bpp_topdown stores -2 for its two rows, while
    // PackRows still gets the positive count and the flag.
    s.height = topDown ? -h : h;
    s.bpp = static_cast<std::uint16_t>(bpp);
    // The 12-byte header has no field for a colour count, so its table must hold all 1 << bpp
    // entries: 256 for 8bpp_core.
    if (header != 12)
        s.clrUsed = static_cast<std::uint32_t>(colours);
    s.palette = Palette(header == 12 ? 1 << bpp : colours);
    // For 4bpp_small_table the remainder gives indices 0 to 4, although four bits could name 16
    // entries.
    s.pixelData = PackRows(w, h, bpp, topDown,
                           [colours](int x, int y) { return Pattern(x, y) % static_cast<std::uint32_t>(colours); });
    return s;
}

// Builds a seed without a palette, whose pixels take Pattern's value unreduced. The seeds with
// compression 0 leave the four masks at zero; those with 3 or 6 pass them.
BmpSpec Direct(std::uint32_t header, int bpp, std::uint32_t compression, int w, int h, bool topDown,
               std::uint32_t r = 0, std::uint32_t g = 0, std::uint32_t b = 0, std::uint32_t a = 0)
{
    BmpSpec s;
    s.headerSize = header;
    s.width = w;
    s.height = topDown ? -h : h;
    s.bpp = static_cast<std::uint16_t>(bpp);
    s.compression = compression;
    s.masks[0] = r;
    s.masks[1] = g;
    s.masks[2] = b;
    s.masks[3] = a;
    s.pixelData = PackRows(w, h, bpp, topDown, Pattern);
    return s;
}

// Takes the compressed stream ready made, so it must fit w, h and the 16 colours. In the rle8
// seed, 3, 1 is a run of three pixels of index 1; 0, 3, 2, 3, 1, 0 is three literal pixels and a
// pad byte, which fills the row of six; 0, 0 ends the row; 0, 2, 2, 1 skips two right and one row
// on; 0, 1 ends the image.
BmpSpec Rle(int bpp, int w, int h, std::vector<std::uint8_t> data)
{
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bpp = static_cast<std::uint16_t>(bpp);
    s.compression = bpp == 8 ? 1 : 2;
    s.clrUsed = 16;
    s.palette = Palette(16);
    s.pixelData = std::move(data);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    // The first member becomes the file name, so names must differ or a later seed overwrites an
    // earlier one.
    const std::vector<std::pair<std::string, BmpSpec>> seeds = {
        {"1bpp", Indexed(40, 1, 13, 3, false, 2)},
        {"1bpp_topdown", Indexed(40, 1, 9, 2, true, 2)},
        {"1bpp_core", Indexed(12, 1, 10, 2, false, 2)},
        {"4bpp", Indexed(40, 4, 5, 3, false, 16)},
        {"4bpp_small_table", Indexed(40, 4, 5, 2, false, 5)},
        {"4bpp_v4", Indexed(108, 4, 6, 2, true, 16)},
        {"8bpp", Indexed(40, 8, 7, 3, false, 20)},
        {"8bpp_topdown_v5", Indexed(124, 8, 3, 3, true, 9)},
        {"8bpp_core", Indexed(12, 8, 3, 2, false, 256)},
        {"16bpp_555", Direct(40, 16, 0, 3, 3, false)},
        {"16bpp_565", Direct(40, 16, 3, 3, 2, false, 0xF800, 0x07E0, 0x001F)},
        {"16bpp_4444_alpha", Direct(40, 16, 6, 2, 2, true, 0x0F00, 0x00F0, 0x000F, 0xF000)},
        {"16bpp_565_v2", Direct(52, 16, 3, 2, 2, false, 0xF800, 0x07E0, 0x001F)},
        {"16bpp_555_v3", Direct(56, 16, 3, 2, 2, false, 0x7C00, 0x03E0, 0x001F, 0x8000)},
        {"24bpp", Direct(40, 24, 0, 3, 3, false)},
        {"24bpp_topdown", Direct(40, 24, 0, 5, 2, true)},
        {"24bpp_core", Direct(12, 24, 0, 3, 2, false)},
        {"32bpp", Direct(40, 32, 0, 2, 2, false)},
        {"32bpp_fields", Direct(40, 32, 3, 2, 2, true, 0xFF0000, 0xFF00, 0xFF)},
        {"32bpp_fields_v4", Direct(108, 32, 3, 2, 2, false, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)},
        {"32bpp_1010102_v5", Direct(124, 32, 3, 2, 2, false, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000)},
        {"rle8",
         Rle(8, 6, 4, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 2, 2, 0, 2, 2, 1, 2, 3, 0, 0, 0, 4, 1, 1, 2, 3, 2, 1, 0, 1})},
        {"rle4", Rle(4, 7, 2, {4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0x67, 0x89, 0xA0, 0, 2, 0xBC, 0, 1})},
    };
    for (const auto& [name, spec] : seeds) {
        const std::vector<std::uint8_t> bytes = Build(spec);
        const std::string path = std::string(argv[1]) + "/" + name + ".bmp";
        // The stream does not create the directory, so it must exist. A failed open leaves the
        // stream in a failed state, which the check after the write sees.
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
