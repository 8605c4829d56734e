// The command-line options that the main window and the headless paver share,
// read the same way with the same messages: the ceiling, the precision and
// the paving mode.
#pragma once

#include "CommandLine.h"

#include <string>

// A finite number, written whole (e.g. "2.3", "-1e-2"), zero or of a
// double's full precision (not so small in magnitude that it underflows).
double ParseNumberOption(const std::string& option, const char* text);
// A positive finite number.
double ParsePrecisionOption(const std::string& option, const char* text);
// "0" (depth first, kSiviaRecursive) or "1" (breadth first, kSiviaQueue).
int ParseModeOption(const std::string& option, const char* text);

// Reads `arg` when it is one of the shared options (--ceiling, --precision,
// --mode) into the matching setting, with its value from `value()`; false,
// touching nothing, when it is another option.
template <class Value>
bool ReadPavingOption(const std::string& arg, Value value, double& ceiling, double& precision, int& mode)
{
    if (arg == "--ceiling")
        ceiling = ParseNumberOption(arg, value());
    else if (arg == "--precision")
        precision = ParsePrecisionOption(arg, value());
    else if (arg == "--mode")
        mode = ParseModeOption(arg, value());
    else
        return false;
    return true;
}
