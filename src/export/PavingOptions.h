// The command-line options that the main window and the headless paver share,
// read the same way with the same messages: the ceiling, the precision, the
// paving mode, the scene and its arithmetic.
#pragma once

#include "ArmScene.h"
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

// What the command line says of the scene: its file (none: the built-in
// scene), whether its pavings are to be rigorous, and whether --ceiling
// overrides the scene's height at start.
struct SceneChoice {
    std::string file;
    bool rigorous = false;
    bool ceilingGiven = false;
};

// Reads `arg` when it is --scene FILE or --rigorous (and notes a --ceiling,
// which it leaves to ReadPavingOption); false when it is neither.
template <class Value>
bool ReadSceneOption(const std::string& arg, Value value, SceneChoice& choice)
{
    if (arg == "--ceiling") {
        choice.ceilingGiven = true;
        return false;
    }
    if (arg == "--scene") {
        choice.file = value();
        if (choice.file.empty())
            throw UsageError{"--scene needs a file name"};
    } else if (arg == "--rigorous") {
        choice.rigorous = true;
    } else {
        return false;
    }
    return true;
}

// The chosen scene, rigorous when the file or the option asks; `ceiling`
// becomes the scene's height at start unless --ceiling was given. A file
// that cannot be read or is wrong raises UsageError with its one line (the
// file, the line and column, what is wrong).
armscene::ArmScene LoadScene(const SceneChoice& choice, double& ceiling);
