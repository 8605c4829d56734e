// Saving the window's views into the current folder.
#include "ViewSaving.h"

#include "Files.h"
#include "PngWriter.h"
#include "SceneFile.h"
#include "SysUtils.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {
// Significant digits of the ceiling in a saved file's name.
constexpr int kFileNameDigits = 6;
// How many numbered names a save tries before it gives up.
constexpr int kMaxNameNumber = 9999;

// A new file of the current folder, for a writer that takes a name; raises
// Exception when it cannot be made.
void RequireMade(const UnplacedFile& file)
{
    if (file.Error())
        throw Exception(std::string("cannot create a file in the current folder: ") + std::strerror(file.Error()));
}

// Gives `file` the first of stem + ext, stem + "-1" + ext, ... that does not
// exist yet, never replacing a file; returns that name.
std::string Place(UnplacedFile& file, const std::string& stem, const std::string& ext)
{
    const auto name_of = [&](int n) {
        std::string name = stem;
        if (n != 0)
            name.append("-").append(std::to_string(n));
        return name.append(ext);
    };
    const UnplacedFile::Placed placed = file.Place(name_of, 0, kMaxNameNumber);
    if (placed.error == EEXIST)
        throw Exception("cannot save " + stem + ext + ": every numbered name up to " + std::to_string(kMaxNameNumber) +
                        " is taken");
    if (placed.error)
        throw Exception("cannot save " + placed.name + ": " + std::strerror(placed.error));
    return placed.name;
}
// The shortest text that reads back as the very same double ("2.3", not
// "2.2999999999999998").
std::string ShortestNumber(double v)
{
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}
}  // namespace

std::string CeilingInFileName(double ceiling)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, ceiling, std::chars_format::general, kFileNameDigits);
    return std::string(buffer, r.ptr);
}

std::string SaveViewFiles(const ViewSaveRequest& request)
{
    const std::string stem = "quellor-" + CeilingInFileName(request.ceiling);
    std::string pngName;
    try {
        UnplacedFile png;
        RequireMade(png);
        const std::vector<std::uint8_t> bytes = EncodePng(request.image.Picture()->Surface());
        if (const int err = WriteFileReplacing(png.Name(), bytes.data(), bytes.size()))
            throw Exception(std::string("cannot write the configuration space: ") + std::strerror(err));
        UnplacedFile bmp;
        RequireMade(bmp);
        request.panel.SaveOpenGLPanelToFile(bmp.Name());
        // The scene as it now stands, when there is one to open again.
        std::optional<UnplacedFile> toml;
        if (request.withScene) {
            const std::string text = armscene::SceneText(request.scene);
            toml.emplace();
            RequireMade(*toml);
            if (const int err =
                    WriteFileReplacing(toml->Name(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
                throw Exception(std::string("cannot write the scene: ") + std::strerror(err));
        }
        pngName = Place(png, stem + "-paving", ".png");
        const std::string bmpName = Place(bmp, stem + "-arm", ".bmp");
        const std::string tomlName = toml ? Place(*toml, stem + "-scene", ".toml") : std::string();
        // A zoomed view says how to make it again without the window.
        std::string viewNote;
        const PlaneView& view = request.view;
        if (!view.IsHome()) {
            viewNote = "\n\nThe view again without the window:\nquellor-pave";
            if (toml)
                viewNote += " --scene " + tomlName;
            else if (request.scene.rigorous)
                viewNote += " --rigorous";
            viewNote += " --ceiling " + ShortestNumber(request.ceiling) + " --mode " + std::to_string(request.mode) +
                        " --precision " + ShortestNumber(request.precision) + "\n--domain " +
                        ShortestNumber(view.Lo1()) + "," + ShortestNumber(view.Hi1()) + "," +
                        ShortestNumber(view.Lo2()) + "," + ShortestNumber(view.Hi2());
        }
        if (toml) {
            return ("Saved the configuration space as " + pngName + ",\nthe working space as " + bmpName +
                    "\nand the scene as " + tomlName + "\nin the current folder." + viewNote);
        } else {
            return ("Saved the configuration space as " + pngName + "\nand the working space as " + bmpName +
                    "\nin the current folder." + viewNote);
        }
    } catch (const std::exception& e) {
        return (std::string("Saving failed: ") + e.what() +
                (pngName.empty() ? std::string("\nNothing was saved.")
                                 : "\nOnly the configuration space was saved, as " + pngName + "."));
    }
}
