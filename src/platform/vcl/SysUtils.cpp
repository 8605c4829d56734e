// Run-time support of the component layer: the user's number separators and
// FloatToStrF.
//
// Numbers are formatted from the exact decimal expansion of the double,
// rounded half away from zero at the last kept digit, so that a value is
// shown the same whatever the C library's own rounding of ties.
#include "SysUtils.h"

#include "win/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

// ---- Locale separators --------------------------------------------------------

namespace {

// Decodes one UTF-8 sequence that makes up the whole of `s`; false otherwise.
bool DecodeSingleUtf8(const char* s, char32_t& cp)
{
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    const std::size_t n = std::strlen(s);
    int extra = 0;
    if (n == 0)
        return false;
    if (u[0] < 0x80) {
        cp = u[0];
        extra = 0;
    } else if ((u[0] & 0xE0) == 0xC0) {
        cp = u[0] & 0x1F;
        extra = 1;
    } else if ((u[0] & 0xF0) == 0xE0) {
        cp = u[0] & 0x0F;
        extra = 2;
    } else if ((u[0] & 0xF8) == 0xF0) {
        cp = u[0] & 0x07;
        extra = 3;
    } else {
        return false;
    }
    if (n != static_cast<std::size_t>(extra) + 1)
        return false;
    for (int i = 1; i <= extra; ++i) {
        if ((u[i] & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (u[i] & 0x3F);
    }
    return true;
}

// A locale's separator as one Windows-1252 byte, or `fallback` when it has
// none. A single byte is taken as it is (ASCII, or a Latin-1 locale's byte);
// a longer one is read as the UTF-8 encoding of one character.
char SeparatorByte(const char* text, char fallback)
{
    if (!text || !*text)
        return fallback;
    if (std::strlen(text) == 1)
        return text[0];
    char32_t cp = 0;
    if (!DecodeSingleUtf8(text, cp))
        return fallback;
    constexpr char32_t kNarrowNoBreakSpace = 0x202F;
    constexpr char32_t kThinSpace = 0x2009;
    constexpr unsigned char kNoBreakSpace = 0xA0;
    unsigned char b = 0;
    if (win::CodePointToCp1252(cp, b))
        return static_cast<char>(b);
    // Spaces that the code page lacks become its no-break space.
    if (cp == kNarrowNoBreakSpace || cp == kThinSpace)
        return static_cast<char>(kNoBreakSpace);
    return fallback;
}

// Owns a locale_t made by newlocale.
class LocaleHandle {
public:
    explicit LocaleHandle(const char* name) : loc_(newlocale(LC_NUMERIC_MASK, name, locale_t{})) {}
    ~LocaleHandle()
    {
        if (loc_)
            freelocale(loc_);
    }
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;
    locale_t get() const { return loc_; }

private:
    locale_t loc_;
};

}  // namespace

TFormatSettings FormatSettingsFromLocale(const char* localeName)
{
    TFormatSettings fs;
    LocaleHandle loc(localeName ? localeName : "");
    if (!loc.get())
        return fs;  // unknown or uninstalled: the C locale's separators
    fs.DecimalSeparator = SeparatorByte(nl_langinfo_l(RADIXCHAR, loc.get()), '.');
    fs.ThousandSeparator = SeparatorByte(nl_langinfo_l(THOUSEP, loc.get()), 0);
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator = 0;
    return fs;
}

const TFormatSettings& DefaultFormatSettings()
{
    static const TFormatSettings settings = FormatSettingsFromLocale("");
    return settings;
}

char DecimalSeparator() { return DefaultFormatSettings().DecimalSeparator; }

// ---- FloatToStrF ----------------------------------------------------------------

namespace {

// Limits of the format's parameters, as the platform clamps them.
constexpr int kMinPrecision = 1;
constexpr int kMaxPrecision = 18;
constexpr int kMaxExponentDigits = 4;
constexpr int kMaxFixedDigits = 18;
// General format: fixed notation down to this decimal exponent (0.00001 is
// 0.1E-4 in the platform's 0.ddd notation).
constexpr int kGeneralMinExponent = -4;
// Enough fraction digits for %e to print any double exactly (the longest
// exact expansion of a double has 767 significant digits).
constexpr int kExactDigits = 780;

// A finite non-negative value as 0.d1d2d3... x 10^exponent. Zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros
    int exponent = 0;
};

Decimal ExactDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    const double a = std::fabs(value);
    if (a == 0.0)
        return d;
    // "d.ddd...e+XX" with every digit of the binary value.
    std::array<char, kExactDigits + 16> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), "%.*e", kExactDigits, a);
    const std::string s(buf.data(), static_cast<std::size_t>(std::max(n, 0)));
    const std::size_t e = s.find('e');
    d.digits.reserve(e);
    for (std::size_t i = 0; i < e; ++i) {
        if (s[i] != '.')
            d.digits.push_back(s[i]);
    }
    d.exponent = std::atoi(s.c_str() + e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `keep` significant digits, rounding half away from zero. Rounding
// away every digit gives zero, or 0.1 x 10^(exponent+1) when the first
// dropped digit is 5 or more.
void RoundDigits(Decimal& d, int keep)
{
    if (d.digits.empty() || keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits.pop_back();
            --i;
        }
        if (i < 0) {
            d.digits.assign(1, '1');
            d.exponent += 1;
        } else {
            d.digits[static_cast<std::size_t>(i)] += 1;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

char Digit(const Decimal& d, int i)
{
    return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
}

// "E", the sign, and at least `minDigits` digits.
std::string ExponentText(int exponent, int minDigits)
{
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return std::string("E") + (exponent < 0 ? '-' : '+') + digits;
}

// Mantissa d.ddd with `mantissaDigits` digits (at least the ones there are
// when 0), then the exponent.
std::string Scientific(const Decimal& d, int mantissaDigits, int expDigits, char sep)
{
    std::string out;
    if (d.negative && !d.digits.empty())
        out += '-';
    const int n = std::max(mantissaDigits, std::max(1, static_cast<int>(d.digits.size())));
    out += Digit(d, 0);
    if (n > 1) {
        out += sep;
        for (int i = 1; i < n; ++i)
            out += Digit(d, i);
    }
    out += ExponentText(d.digits.empty() ? 0 : d.exponent - 1, expDigits);
    return out;
}

// Integer part (grouped when `thousands` is not 0) and `fraction` digits.
std::string Fixed(const Decimal& d, int fraction, char sep, char thousands)
{
    std::string intPart;
    for (int i = 0; i < d.exponent; ++i)
        intPart += Digit(d, i);
    if (intPart.empty())
        intPart.assign(1, '0');
    if (thousands) {
        std::string grouped;
        const int len = static_cast<int>(intPart.size());
        for (int i = 0; i < len; ++i) {
            if (i > 0 && (len - i) % 3 == 0)
                grouped += thousands;
            grouped += intPart[static_cast<std::size_t>(i)];
        }
        intPart = grouped;
    }
    std::string out;
    if (d.negative && !d.digits.empty())
        out += '-';
    out += intPart;
    if (fraction > 0) {
        out += sep;
        for (int i = 0; i < fraction; ++i)
            out += Digit(d, d.exponent + i);
    }
    return out;
}

std::string General(Decimal d, int precision, int expDigits, char sep)
{
    RoundDigits(d, precision);
    if (d.digits.empty())
        return "0";
    if (d.exponent > precision || d.exponent < kGeneralMinExponent)
        return Scientific(d, 0, expDigits, sep);
    const int fraction = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    return Fixed(d, fraction, sep, 0);
}

}  // namespace

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, kMinPrecision, kMaxPrecision);
    const char sep = settings.DecimalSeparator;
    switch (format) {
    case ffGeneral:
        return General(ExactDecimal(value), precision, std::clamp(digits, 0, kMaxExponentDigits), sep);
    case ffExponent: {
        Decimal d = ExactDecimal(value);
        RoundDigits(d, precision);
        return Scientific(d, precision, std::clamp(digits, 0, kMaxExponentDigits), sep);
    }
    case ffFixed:
    case ffNumber: {
        digits = std::clamp(digits, 0, kMaxFixedDigits);
        Decimal d = ExactDecimal(value);
        Decimal probe = d;
        RoundDigits(probe, precision);
        // More integer digits than the precision can show: general format.
        if (probe.exponent > precision)
            return General(d, precision, 0, sep);
        // Round at the precision or at the last shown decimal, whichever
        // comes first.
        RoundDigits(d, std::min(precision, d.exponent + digits));
        return Fixed(d, digits, sep, format == ffNumber ? settings.ThousandSeparator : 0);
    }
    case ffCurrency:
        break;
    }
    throw Exception("FloatToStrF: the currency format is not supported");
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, DefaultFormatSettings());
}
