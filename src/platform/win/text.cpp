// Windows-1252 to Unicode conversion.
#include "win/text.h"

#include <array>

namespace win {
namespace {

// Characters of the bytes 0x80..0x9F; the rest of the code page equals
// Latin-1. The bytes the code page leaves undefined stand for themselves.
constexpr unsigned char kHighFirst = 0x80;
constexpr unsigned char kHighLast = 0x9F;
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};
constexpr char32_t kLatin1Last = 0xFF;

// The size of cp picks the sequence length; the first byte carries the length mark and each later
// byte six bits. The euro sign 0x20AC takes three: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82
// AC.
void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) noexcept
{
    if (byte >= kHighFirst && byte <= kHighLast)
        return kHigh[byte - kHighFirst];
    return byte;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    // This is a lower bound: bytes from 0x80 up grow to two or three bytes.
    out.reserve(text.size());
    for (char c : text)
        append_utf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Cp1252ToLatin1(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        // Only table entries can exceed 0xFF. An undefined byte such as 0x81 maps to itself and is
        // kept.
        if (Cp1252ToCodePoint(static_cast<unsigned char>(c)) > kLatin1Last)
            c = '?';
    }
    return out;
}

bool CodePointToCp1252(char32_t cp, unsigned char& byte) noexcept
{
    // Code points 0x80 to 0x9F must go through the table: 0x81 is found there, but 0x80 is not,
    // because that byte means the euro sign.
    if (cp < kHighFirst || (cp > kHighLast && cp <= kLatin1Last)) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp) {
            // The position gives the byte: 0x2122 stands at index 25, so it becomes 0x80 + 25 =
            // 0x99.
            byte = static_cast<unsigned char>(kHighFirst + i);
            return true;
        }
    }
    return false;
}

unsigned char CodePointToCp1252(char32_t cp) noexcept
{
    unsigned char byte = '?';
    // On false the two-argument form leaves byte untouched.
    return CodePointToCp1252(cp, byte) ? byte : static_cast<unsigned char>('?');
}

}  // namespace win
