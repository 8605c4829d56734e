// Reading the shared command-line options.
#include "PavingOptions.h"

#include "SceneFile.h"
#include "Sivia.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The smallest positive double of full precision, as the message writes it.
const char kSmallestDouble[] = "2.2250738585072014e-308";

}  // namespace

double ParseNumberOption(const std::string& option, const char* text)
{
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    const bool whole = *text != '\0' && end != text && *end == '\0';
    // Out of range below: a value that a double holds only without its full
    // precision (subnormal) or not at all (rounded to zero). A zero written
    // as such is no underflow and stays accepted.
    if (whole && errno == ERANGE && std::fabs(v) < std::numeric_limits<double>::min())
        throw UsageError{option + ": '" + text + "' is too small in magnitude for a double (the smallest is " +
                         kSmallestDouble + ")"};
    if (!whole || errno == ERANGE || !std::isfinite(v))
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

armscene::ArmScene LoadScene(const SceneChoice& choice, double& ceiling)
{
    armscene::ArmScene scene = armscene::BuiltInScene();
    if (!choice.file.empty()) {
        try {
            scene = armscene::ReadSceneFile(choice.file);
        } catch (const armscene::SceneError& e) {
            throw UsageError{e.what()};
        }
    }
    scene.rigorous = scene.rigorous || choice.rigorous;
    if (!choice.ceilingGiven)
        ceiling = scene.ceilingHeight;
    return scene;
}
