// Texts of the program are single-byte Windows-1252 strings; the window
// system wants UTF-8 (or Latin-1 for the oldest properties). These convert.
#pragma once

#include <string>
#include <string_view>

namespace win {

// Code point of a Windows-1252 byte. The five bytes that the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the C1 control of the
// same number, so that every byte has its own code point and converts back.
char32_t Cp1252ToCodePoint(unsigned char byte) noexcept;

std::string Cp1252ToUtf8(std::string_view text);

// Latin-1 form of a Windows-1252 text: the bytes whose character has no
// Latin-1 form (the euro sign, curly quotes, ...) become '?'.
std::string Cp1252ToLatin1(std::string_view text);

// The Windows-1252 byte of a code point; false when the code page has none.
bool CodePointToCp1252(char32_t cp, unsigned char& byte) noexcept;
// The Windows-1252 byte of a code point, or '?' when the code page has none.
unsigned char CodePointToCp1252(char32_t cp) noexcept;

}  // namespace win
