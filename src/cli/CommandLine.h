// What the three programs do alike with their command lines: a bad option is
// one line on the standard error and exit status 2; --help and --version print
// and end the program with status 0.
#pragma once

#include "quellor_version.h"

#include <cstdio>
#include <optional>
#include <string>

// A bad command line; `message` names the option and what was wrong.
struct UsageError {
    std::string message;
};

constexpr int kExitUsage = 2;

// Reads the command line into `options` with `parse` (which throws UsageError
// for a bad one). Returns the status to exit with at once: after a bad command
// line (its message, prefixed by `program`, on the standard error), --help
// (`help` on the standard output) or --version (the program's name and
// version); nothing when the program is to go on.
template <class Options, class Parse>
std::optional<int> ReadCommandLine(const char* program, const char* help, Parse parse, int argc, char** argv,
                                   Options& options)
{
    try {
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.message.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(help, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", program, QUELLOR_VERSION);
        return 0;
    }
    return std::nullopt;
}
