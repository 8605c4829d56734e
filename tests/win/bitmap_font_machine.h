// A machine whose only font is a bitmap font, for the display-list font tests
// of the windowing layer and of the panel: a small BDF font written into a
// folder, and a fontconfig configuration that knows that folder only. It
// must be installed before anything in the process looks a font up (the
// layer keeps its fontconfig configuration for the life of the program), so
// such a test runs in a process of its own. The glyphs are the rows written
// here, so a test can compare drawn pixels with them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../vcl/temp_dir.h"

namespace bitmapfont {

inline constexpr const char* kFamily = "Quellor Bitmap Test";

// One glyph of the font: its code, its box (width, height, offsets from the
// origin, BDF's BBX) and advance, and its rows from the top, '#' for ink.
struct Glyph {
    char code;
    int width, height, x_offset, y_offset, advance;
    std::vector<std::string> rows;
};

inline const std::vector<Glyph>& glyphs()
{
    // clang-format off
    static const std::vector<Glyph> all = {
        {' ', 0, 0, 0, 0, 5, {}},
        {'A', 7, 9, 0, 0, 8, {
            "..###..",
            ".#...#.",
            "#.....#",
            "#.....#",
            "#######",
            "#.....#",
            "#.....#",
            "#.....#",
            "#.....#"}},
        {'g', 6, 8, 1, -3, 8, {
            ".####.",
            "#....#",
            "#....#",
            ".#####",
            ".....#",
            ".....#",
            "#....#",
            ".####."}},
    };
    // clang-format on
    return all;
}

inline std::string hex_row(const std::string& row)
{
    std::string out;
    for (std::size_t at = 0; at < row.size(); at += 8) {
        unsigned byte = 0;
        for (std::size_t bit = 0; bit < 8; ++bit)
            byte = byte << 1 | (at + bit < row.size() && row[at + bit] == '#');
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        out += two;
    }
    return out;
}

inline void write_bdf(const std::string& path)
{
    std::ofstream out(path);
    out << "STARTFONT 2.1\n"
           "FONT -quellor-test-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
           "SIZE 16 75 75\n"
           "FONTBOUNDINGBOX 8 16 0 -4\n"
           "STARTPROPERTIES 9\n"
        << "FAMILY_NAME \"" << kFamily << "\"\n"
        << "WEIGHT_NAME \"Medium\"\n"
           "SLANT \"R\"\n"
           "PIXEL_SIZE 16\n"
           "POINT_SIZE 160\n"
           "FONT_ASCENT 12\n"
           "FONT_DESCENT 4\n"
           "CHARSET_REGISTRY \"ISO10646\"\n"
           "CHARSET_ENCODING \"1\"\n"
           "ENDPROPERTIES\n"
        << "CHARS " << glyphs().size() << "\n";
    for (const Glyph& g : glyphs()) {
        out << "STARTCHAR U+" << static_cast<int>(g.code) << "\nENCODING " << static_cast<int>(g.code) << "\nSWIDTH "
            << g.advance * 1000 / 16 << " 0\nDWIDTH " << g.advance << " 0\nBBX " << g.width << ' ' << g.height << ' '
            << g.x_offset << ' ' << g.y_offset << "\nBITMAP\n";
        for (const std::string& row : g.rows)
            out << hex_row(row) << "\n";
        out << "ENDCHAR\n";
    }
    out << "ENDFONT\n";
}

// Writes the font and a configuration knowing only it into `folder`, and
// points fontconfig at that configuration.
inline void install(const std::string& folder)
{
    write_bdf(folder + "/quellor-test.bdf");
    const std::string conf = folder + "/fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << folder << "</dir>\n  <cachedir>"
                        << folder << "/cache</cachedir>\n</fontconfig>\n";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

// The machine for a whole test program: a folder made and the font installed
// before its first test, removed after its last. Registered once, at
// namespace scope of the test file:
//   const auto* const kMachine = ::testing::AddGlobalTestEnvironment(new bitmapfont::Machine);
class Machine : public ::testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<TempDir>();
        install(dir_->path);
    }
    void TearDown() override { dir_.reset(); }

private:
    std::unique_ptr<TempDir> dir_;
};

// The pixels of glyph `c` drawn with its origin at (x, y), rows upward;
// `advance` receives its advance.
inline std::set<std::pair<int, int>> ink(char c, int x, int y, int* advance = nullptr)
{
    std::set<std::pair<int, int>> out;
    for (const Glyph& g : glyphs()) {
        if (g.code != c)
            continue;
        for (int r = 0; r < g.height; ++r)
            for (int col = 0; col < g.width; ++col)
                if (g.rows[r][col] == '#')
                    out.insert({x + g.x_offset + col, y + g.y_offset + g.height - 1 - r});
        if (advance)
            *advance = g.advance;
    }
    return out;
}

}  // namespace bitmapfont
