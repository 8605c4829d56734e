// Scene files: TOML text read with toml++ and checked key by key, and the
// scene written back in the same form (so a scene moved in the window can be
// opened again).
//
//   name = "Pillar"
//   rigorous = false
//   [arm]      links = [2.0, 1.5]
//   [limits]   first = [0.0, 180.0]   second = [-inf, inf]   (degrees)
//   [ceiling]  enabled = true   height = 2.3   step = 0.2
//   [[obstacle]] type = "rectangle"  min = [x, y]  max = [x, y]
//   [[obstacle]] type = "disc"       centre = [x, y]  radius = r
//   [[obstacle]] type = "polygon"    points = [[x, y], ...]   (convex)
//   (each obstacle may have a name = "...")
//
// Every key is optional; an absent one keeps the built-in scene's value.
#pragma once

#include "ArmScene.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace armscene {

// A scene that cannot be read: what() is one line, "FILE:LINE:COLUMN: what is
// wrong" (or "FILE: what is wrong" when no place in the text is to blame).
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most bytes a scene file may hold. What the program writes it reads
// again: a scene is accepted only when SceneTextBound, the most that saving
// it can ever write, fits in this limit too.
constexpr std::uint64_t kMaxSceneFileBytes = 4 * 1024 * 1024;

// The scene in `text`; `source` names it in messages. Throws SceneError.
ArmScene ParseScene(std::string_view text, const std::string& source);
// The scene in the regular file `path`. Throws SceneError.
ArmScene ReadSceneFile(const std::string& path);
// The scene as the TOML text that ParseScene reads back to an equal scene.
std::string SceneText(const ArmScene& scene);
// The most bytes SceneText can give for this scene after any edit the
// window makes: obstacles moved (each of their numbers and the ceiling's
// height written at the longest a double takes), obstacles removed, and
// discs added up to kMaxObstacles. Moves, a new height and removals leave
// it as it is or make it smaller, and so does adding a disc, whose room it
// holds already: the bound of every scene made from an accepted one stays
// within kMaxSceneFileBytes.
std::uint64_t SceneTextBound(const ArmScene& scene);

}  // namespace armscene
