// Basic run-time support of the component layer: byte strings, the
// application's exception types and number formatting for display.
#pragma once

#include <stdexcept>
#include <string>

// Texts shown to the user are byte strings in the Windows-1252 code page.
using AnsiString = std::string;

// Conversions between the code page and Unicode are the window layer's
// (win/text.h).

// The application's exception class: what escapes a handler or start-up is
// shown to the user with its message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const AnsiString& message) : std::runtime_error(message) {}
    AnsiString Message() const { return what(); }
};

// Raised when a file cannot be created or written.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// Raised when a file cannot be opened or read as what it should be.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Raised when a stored form definition is malformed or names something unknown.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Formats a value for display. Only the general format is used by the
// program: at most `precision` significant digits, no trailing zeros, fixed
// notation when the integer part has at most `precision` digits and the
// magnitude is at least 0.00001, otherwise scientific notation with at least
// `digits` exponent digits. The decimal separator is the user's locale's.
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits);

// The separators that number formatting uses. A ThousandSeparator of 0 means
// no grouping of thousands.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = 0;
};

// The separators of the named locale, as Windows-1252 bytes; "" reads the
// environment (LC_ALL, then LC_NUMERIC, then LANG). An unknown or uninstalled
// locale gives the C locale's ('.', no grouping). Does not change the
// process's locale.
TFormatSettings FormatSettingsFromLocale(const char* localeName);

// The user's separators (FormatSettingsFromLocale("")), read once.
const TFormatSettings& DefaultFormatSettings();

// FloatToStrF with explicit separators. ffGeneral, ffExponent, ffFixed and
// ffNumber are supported; ffCurrency raises Exception.
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);

// The decimal separator of the user's locale (LC_NUMERIC), read once.
char DecimalSeparator();
