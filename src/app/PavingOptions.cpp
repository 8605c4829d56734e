// Reading the shared command-line options.
#include "PavingOptions.h"

#include "Sivia.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

double ParseNumberOption(const std::string& option, const char* text)
{
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (*text == '\0' || end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        throw UsageError{option + " needs a number, not '" + text + "'"};
    return v;
}

double ParsePrecisionOption(const std::string& option, const char* text)
{
    const double v = ParseNumberOption(option, text);
    if (!(v > 0))
        throw UsageError{option + " needs a positive number, not '" + std::string(text) + "'"};
    return v;
}

int ParseModeOption(const std::string& option, const char* text)
{
    const std::string m = text;
    if (m != "0" && m != "1")
        throw UsageError{option + " needs 0 or 1, not '" + m + "'"};
    return m == "0" ? kSiviaRecursive : kSiviaQueue;
}
