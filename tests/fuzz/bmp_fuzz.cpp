// libFuzzer target over the BMP reader: any input must give either a
// consistent surface or false with a reason and the output untouched, with
// no sanitizer report, no hang and no allocation beyond the reader's limits.
#include "BmpReader.h"
#include "PixelSurface.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int kSentinelWidth = 3;
constexpr int kSentinelHeight = 2;
constexpr std::uint32_t kSentinelPixel = 0x00C0FFEE;

// A contract violation: stop with a crash that libFuzzer records.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PixelSurface out;
    out.width = kSentinelWidth;
    out.height = kSentinelHeight;
    out.pixels.assign(kSentinelWidth * kSentinelHeight, kSentinelPixel);
    std::string error;

    if (DecodeBmp(data, size, out, &error)) {
        Check(out.width > 0 && out.width <= kBmpMaxSide);
        Check(out.height > 0 && out.height <= kBmpMaxSide);
        Check(static_cast<std::int64_t>(out.width) * out.height <= kBmpMaxPixels);
        Check(out.pixels.size() == static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
        for (std::uint32_t p : out.pixels)
            Check((p & 0xFF000000u) == 0);
    } else {
        Check(!error.empty());
        Check(out.width == kSentinelWidth && out.height == kSentinelHeight);
        Check(out.pixels.size() == kSentinelWidth * kSentinelHeight);
        for (std::uint32_t p : out.pixels)
            Check(p == kSentinelPixel);
    }
    return 0;
}
