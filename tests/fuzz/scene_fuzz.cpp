// libFuzzer target over the scene reader: any text must give either a scene
// that keeps every rule of a scene (and writes back to text that reads to
// the same scene) or one line saying what is wrong, with no sanitizer
// report and no hang. toml++ does the parsing; this is for our checks on top.
#include "SceneFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// A contract violation: stop with a crash that libFuzzer records.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool Finite(armscene::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace armscene;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ArmScene scene;
    try {
        scene = ParseScene(text, "fuzz.toml");
    } catch (const SceneError& e) {
        const std::string message = e.what();
        Check(message.rfind("fuzz.toml:", 0) == 0);
        Check(message.find('\n') == std::string::npos);
        return 0;
    }
    Check(scene.firstLink > 0 && std::isfinite(scene.firstLink));
    Check(scene.secondLink > 0 && std::isfinite(scene.secondLink));
    Check(scene.first.lo <= scene.first.hi && scene.second.lo <= scene.second.hi);
    Check(std::isfinite(scene.ceilingHeight) && scene.ceilingStep > 0 && std::isfinite(scene.ceilingStep));
    Check(scene.obstacles.size() <= kMaxObstacles);
    for (const Obstacle& o : scene.obstacles) {
        switch (o.kind) {
        case Obstacle::Kind::Rectangle:
            Check(Finite(o.min) && Finite(o.max) && o.min.x < o.max.x && o.min.y < o.max.y);
            break;
        case Obstacle::Kind::Disc:
            Check(Finite(o.centre) && o.radius > 0 && std::isfinite(o.radius));
            break;
        case Obstacle::Kind::Polygon:
            Check(o.points.size() >= 3 && IsConvex(o.points));
            for (const Point& p : o.points)
                Check(Finite(p));
            break;
        }
    }
    // What the program writes of it fits in a scene file, and reads back.
    const std::string written = SceneText(scene);
    Check(written.size() <= SceneTextBound(scene) && SceneTextBound(scene) <= kMaxSceneFileBytes);
    Check(ParseScene(written, "written.toml") == scene);
    return 0;
}
