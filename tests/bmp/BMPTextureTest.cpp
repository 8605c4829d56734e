// The texture loader: the record's layout, the pixel order
// (bottom row first, RGB or RGBA, no row padding) and its null results.
#include "BMPTexture.h"
#include "BmpTestWriter.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using bmptest::BmpSpec;
using bmptest::Build;
using bmptest::PackRows;

namespace {

// The record is a plain one, with its fields in their fixed order.
static_assert(std::is_standard_layout_v<BMPTexture>);
// Each assertion compares two neighbours, so the five together fix the whole order from components
// to pixels. offsetof is only sure to work on a standard-layout type, which is why that property
// is asserted first.
static_assert(offsetof(BMPTexture, components) < offsetof(BMPTexture, width));
static_assert(offsetof(BMPTexture, width) < offsetof(BMPTexture, height));
static_assert(offsetof(BMPTexture, height) < offsetof(BMPTexture, format));
static_assert(offsetof(BMPTexture, format) < offsetof(BMPTexture, type));
static_assert(offsetof(BMPTexture, type) < offsetof(BMPTexture, pixels));
static_assert(sizeof(BMPTexture::components) == 4 && std::is_signed_v<decltype(BMPTexture::components)>);
static_assert(sizeof(BMPTexture::width) == 4 && std::is_signed_v<decltype(BMPTexture::width)>);
static_assert(sizeof(BMPTexture::height) == 4 && std::is_signed_v<decltype(BMPTexture::height)>);
static_assert(sizeof(BMPTexture::format) == 4 && sizeof(BMPTexture::type) == 4);
// The record holds its pixels through a bare pointer and releases them when destroyed. A copy
// would leave two records releasing the same array, so copying must not compile.
static_assert(std::is_same_v<decltype(BMPTexture::pixels), unsigned char*>);
static_assert(!std::is_copy_constructible_v<BMPTexture> && !std::is_copy_assignable_v<BMPTexture>);

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;  // 0x00RRGGBB

// Gives each test a directory of its own to write its picture files in. The test's name and the
// process id are both part of the directory name, so tests running at the same time in several
// processes do not touch each other's files.
class BMPTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               (std::string("quellor-bmptexture-") + info->name() + "-" + std::to_string(::getpid()));
        // Process ids are reused, so a run that died before TearDown may have left a directory of
        // the same name. remove_all does not fail when there is nothing to remove.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes the bytes as they are and returns the full path for the loader. The stream is closed
    // when the function returns, so the data is flushed before a caller can open the file.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::filesystem::path p = dir_ / name;
        std::ofstream f(p, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

    std::filesystem::path dir_;
};

using TexturePtr = std::unique_ptr<BMPTexture>;

// 2 x 2, 24 bits: top row red, green; bottom row blue, white.
std::vector<std::uint8_t> TwoByTwo(bool topDown = false)
{
    BmpSpec s;
    s.width = 2;
    // In a BMP header a negative height means that the rows are stored from the top down. The
    // picture is the same 2 x 2 in both cases.
    s.height = topDown ? -2 : 2;
    s.bpp = 24;
    s.pixelData = PackRows(2, 2, 24, topDown,
                           [](int x, int y) { return y == 0 ? (x == 0 ? kRed : kGreen) : (x == 0 ? kBlue : kWhite); });
    return Build(s);
}

// Copies the whole pixel block so that it can be compared with a vector. The cast comes first to
// make the multiplication run in size_t, and pixels must not be null. A 2 x 2 RGBA texture gives 2
// * 2 * 4 = 16 bytes.
std::vector<unsigned char> Bytes(const BMPTexture& t)
{
    return {t.pixels, t.pixels + static_cast<std::size_t>(t.width) * t.height * t.components};
}

TEST_F(BMPTextureTest, TwoByTwoWithAlphaStartsWithTheBottomRow)
{
    TexturePtr t(LoadBMPTextureFile(Write("a.bmp", TwoByTwo()), true));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->components, 4);
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->format, static_cast<std::uint32_t>(GL_RGBA));
    EXPECT_EQ(t->format, 0x1908u);
    EXPECT_EQ(t->type, static_cast<std::uint32_t>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(t->type, 0x1401u);
    ASSERT_NE(t->pixels, nullptr);
    // Blue bottom-left first, red top-left at offset 8 (row 1, column 0).
    EXPECT_EQ(Bytes(*t), (std::vector<unsigned char>{0, 0, 255, 255, 255, 255, 255, 255,  //
                                                     255, 0, 0, 255, 0, 255, 0, 255}));
}

TEST_F(BMPTextureTest, TwoByTwoWithoutAlphaIsTwelveBytesOfRgb)
{
    TexturePtr t(LoadBMPTextureFile(Write("a.bmp", TwoByTwo()), false));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->components, 3);
    EXPECT_EQ(t->format, static_cast<std::uint32_t>(GL_RGB));
    EXPECT_EQ(t->format, 0x1907u);
    EXPECT_EQ(t->type, 0x1401u);
    EXPECT_EQ(static_cast<std::size_t>(t->width) * t->height * t->components, 12u);
    // A row is 2 * 3 = 6 bytes, so the top row starts at byte 6 with red. In the BMP file the same
    // row is padded to 8 bytes, and those two extra bytes must not appear here.
    EXPECT_EQ(Bytes(*t), (std::vector<unsigned char>{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
}

TEST_F(BMPTextureTest, TopDownFileGivesTheSameTexture)
{
    TexturePtr bottomUp(LoadBMPTextureFile(Write("a.bmp", TwoByTwo(false)), true));
    TexturePtr topDown(LoadBMPTextureFile(Write("b.bmp", TwoByTwo(true)), true));
    ASSERT_TRUE(bottomUp);
    ASSERT_TRUE(topDown);
    EXPECT_EQ(Bytes(*bottomUp), Bytes(*topDown));
}

TEST_F(BMPTextureTest, ThreeWideRgbRowsHaveNineBytesAndNoPadding)
{
    // 3 x 2: top row red, green, blue; bottom row white, black, red.
    BmpSpec s;
    // An odd width shows up padding mistakes: 3 pixels take 9 bytes, which the file rounds up to
    // 12.
    s.width = 3;
    s.height = 2;
    s.bpp = 24;
    s.pixelData = PackRows(3, 2, 24, false, [](int x, int y) {
        const std::uint32_t top[3] = {kRed, kGreen, kBlue}, bottom[3] = {kWhite, 0, kRed};
        return y == 0 ? top[x] : bottom[x];
    });
    TexturePtr t(LoadBMPTextureFile(Write("three.bmp", Build(s)), false));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(Bytes(*t), (std::vector<unsigned char>{255, 255, 255, 0, 0, 0, 255, 0, 0,   // row 0: bottom
                                                     255, 0, 0, 0, 255, 0, 0, 0, 255}));  // row 1 starts at 9
}

TEST_F(BMPTextureTest, IndexedFileIsExpandedThroughItsColourTable)
{
    BmpSpec s;
    s.width = 3;
    s.height = 1;
    s.bpp = 4;
    // Four bits could address 16 colours, but the table holds just these two entries.
    s.clrUsed = 2;
    s.palette = {0x102030, 0x405060};
    // The high half of a byte is the left pixel: 0x01 gives indices 0 and 1, and the high half of
    // the next byte gives the third. The rest fills the row up to four bytes.
    s.pixelData = {0x01, 0x00, 0x00, 0x00};  // indices 0, 1, 0
    TexturePtr t(LoadBMPTextureFile(Write("pal.bmp", Build(s)), true));
    ASSERT_TRUE(t);
    EXPECT_EQ(Bytes(*t),
              (std::vector<unsigned char>{0x10, 0x20, 0x30, 255, 0x40, 0x50, 0x60, 255, 0x10, 0x20, 0x30, 255}));
}

TEST_F(BMPTextureTest, MissingFileGivesNull)
{
    EXPECT_EQ(LoadBMPTextureFile((dir_ / "no-such-file.bmp").string(), true), nullptr);
    EXPECT_EQ(LoadBMPTextureFile((dir_ / "no-such-dir" / "red.bmp").string(), false), nullptr);
    EXPECT_EQ(LoadBMPTextureFile("", true), nullptr);
}

TEST_F(BMPTextureTest, UnreadableOrInvalidFilesGiveNull)
{
    EXPECT_EQ(LoadBMPTextureFile(dir_.string(), true), nullptr);  // a directory
    EXPECT_EQ(LoadBMPTextureFile(Write("empty.bmp", {}), true), nullptr);
    EXPECT_EQ(LoadBMPTextureFile(Write("text.bmp", {'h', 'e', 'l', 'l', 'o'}), true), nullptr);
    std::vector<std::uint8_t> cut = TwoByTwo();
    // The headers still describe the full picture, so a file a single byte short must be refused.
    cut.pop_back();
    EXPECT_EQ(LoadBMPTextureFile(Write("cut.bmp", cut), false), nullptr);
    std::vector<std::uint8_t> huge = TwoByTwo();
    // Offsets 18 and 22 are the width and height fields of the BMP header. 60000 * 60000 * 3 is
    // 10.8 billion bytes, more than 32 bits can count, so a size computed in 32 bits would wrap
    // round.
    bmptest::Put32(huge, 18, 60000);  // width: far more pixels than the file holds
    bmptest::Put32(huge, 22, 60000);
    EXPECT_EQ(LoadBMPTextureFile(Write("huge.bmp", huge), false), nullptr);
}

TEST_F(BMPTextureTest, SpecialFilesGiveNullAtOnce)
{
    // A FIFO with no writer would block the opening, a link to /dev/zero
    // would be read until the size limit: both are refused before reading.
    const std::string fifo = (dir_ / "fifo.bmp").string();
    const std::string zero = (dir_ / "zero.bmp").string();
    const std::string sub = (dir_ / "sub.bmp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // TearDown's remove_all deletes the link itself and does not follow it to the device.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    std::filesystem::create_directory(sub);
    for (const std::string& path : {fifo, zero, sub})
        EXPECT_EQ(LoadBMPTextureFile(path, true), nullptr) << path;
}

TEST_F(BMPTextureTest, RelativeNamesResolveAgainstTheWorkingDirectory)
{
    const std::filesystem::path before = std::filesystem::current_path();
    Write("red.bmp", TwoByTwo());
    std::filesystem::current_path(dir_);
    TexturePtr t(LoadBMPTextureFile("red.bmp", true));
    // The working directory belongs to the whole process. It is put back before the assertion,
    // because a failed ASSERT leaves the function at once and would strand later tests in a
    // directory that TearDown removes.
    std::filesystem::current_path(before);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 2);
}

TEST(BMPTextureRecord, DestroyingReleasesThePixels)
{
    // Run under LeakSanitizer in the sanitizer build: nothing may remain.
    auto* t = new BMPTexture;
    EXPECT_EQ(t->pixels, nullptr);
    // The record takes over this array, so the test does not free it.
    t->pixels = new unsigned char[16];
    delete t;
    BMPTexture empty;  // a record without pixels is destroyed cleanly too
    EXPECT_EQ(empty.components, 0);
}

}  // namespace
