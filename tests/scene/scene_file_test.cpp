// Scene files: what a good file gives, the one line a bad file gets, and
// scenes written back reading to the same scene.
#include "SceneFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace armscene;

namespace {

std::string ExampleText(const std::string& name)
{
    std::ifstream in(std::string(QUELLOR_EXAMPLES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(SceneFile, AnEmptyFileIsTheBuiltInScene)
{
    EXPECT_EQ(ParseScene("", "empty.toml"), BuiltInScene());
    const ArmScene builtIn = BuiltInScene();
    EXPECT_EQ(builtIn.firstLink, 2.0);
    EXPECT_EQ(builtIn.secondLink, 1.5);
    EXPECT_EQ(builtIn.first.lo, 0.0);
    EXPECT_EQ(builtIn.first.hi, 180.0);
    EXPECT_TRUE(builtIn.second.Unlimited());
    EXPECT_TRUE(builtIn.ceilingEnabled);
    EXPECT_EQ(builtIn.ceilingHeight, 2.3);
    EXPECT_EQ(builtIn.ceilingStep, 0.2);
    EXPECT_TRUE(builtIn.obstacles.empty());
}

TEST(SceneFile, TheBuiltInExampleIsTheBuiltInScene)
{
    EXPECT_EQ(ParseScene(ExampleText("builtin.toml"), "builtin.toml"), BuiltInScene());
}

TEST(SceneFile, EveryKeyIsRead)
{
    const ArmScene s = ParseScene(R"(
name = "Pillar"
rigorous = true
[arm]
links = [2, 1.25]
[limits]
first = [-10, 170.5]
second = [-inf, 45]
[ceiling]
enabled = false
height = -0.5
step = 0.25
[[obstacle]]
type = "rectangle"
name = "block"
min = [1.0, -0.5]
max = [1.4, 1.2]
[[obstacle]]
type = "disc"
centre = [-1.2, 1.5]
radius = 0.3
[[obstacle]]
type = "polygon"
points = [[0.0, 2.6], [1.0, 3.0], [0.5, 3.4]]
)",
                                  "all.toml");
    EXPECT_EQ(s.name, "Pillar");
    EXPECT_TRUE(s.rigorous);
    EXPECT_EQ(s.firstLink, 2.0);
    EXPECT_EQ(s.secondLink, 1.25);
    EXPECT_EQ(s.first, (JointLimit{-10.0, 170.5}));
    EXPECT_EQ(s.second, (JointLimit{-kInfinity, 45.0}));
    EXPECT_FALSE(s.ceilingEnabled);
    EXPECT_EQ(s.ceilingHeight, -0.5);
    EXPECT_EQ(s.ceilingStep, 0.25);
    ASSERT_EQ(s.obstacles.size(), 3u);
    EXPECT_EQ(s.obstacles[0].kind, Obstacle::Kind::Rectangle);
    EXPECT_EQ(s.obstacles[0].name, "block");
    EXPECT_EQ(s.obstacles[0].min, (Point{1.0, -0.5}));
    EXPECT_EQ(s.obstacles[0].max, (Point{1.4, 1.2}));
    EXPECT_EQ(s.obstacles[1].kind, Obstacle::Kind::Disc);
    EXPECT_EQ(s.obstacles[1].centre, (Point{-1.2, 1.5}));
    EXPECT_EQ(s.obstacles[1].radius, 0.3);
    EXPECT_EQ(s.obstacles[2].kind, Obstacle::Kind::Polygon);
    EXPECT_EQ(s.obstacles[2].points, (std::vector<Point>{{0.0, 2.6}, {1.0, 3.0}, {0.5, 3.4}}));
}

TEST(SceneFile, AWrittenSceneReadsBackTheSame)
{
    for (const char* name : {"builtin.toml", "pillar.toml", "gap.toml", "disc.toml", "workshop.toml"}) {
        SCOPED_TRACE(name);
        ArmScene s = ParseScene(ExampleText(name), name);
        s.name += " \"moved\"\\\t";  // characters a TOML string must escape
        s.obstacles.push_back(Obstacle{Obstacle::Kind::Disc, "", {}, {}, {0.1 + 0.2, -1e-300}, 0.3, {}});
        EXPECT_EQ(ParseScene(SceneText(s), "written.toml"), s);
    }
}

// One line: the file, where toml++ or the check puts the fault, and what it is.
struct BadScene {
    const char* text;
    const char* message;
};

class BadSceneFile : public testing::TestWithParam<BadScene> {};

TEST_P(BadSceneFile, IsRefusedWithItsPlaceAndReason)
{
    try {
        ParseScene(GetParam().text, "bad.toml");
        FAIL() << "accepted";
    } catch (const SceneError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFile,
    testing::Values(
        BadScene{"name = \"x\"\n[arm\nlinks = [1, 2]\n",
                 "bad.toml:2:5: Error while parsing table header: expected ']', saw '\\n'"},
        BadScene{"colour = 3\n", "bad.toml:1:1: unknown key 'colour'"},
        BadScene{"\"two\\nlines\" = 3\n", "bad.toml:1:1: unknown key 'two lines'"},
        BadScene{"[arm]\nlinks = [2, 1.5]\nwidth = 1\n", "bad.toml:3:1: unknown key 'width' in [arm]"},
        BadScene{"[arm]\nlinks = \"long\"\n", "bad.toml:2:9: links must be an array of two numbers"},
        BadScene{"[arm]\nlinks = [2, 1.5, 1]\n", "bad.toml:2:9: links must be an array of two numbers"},
        BadScene{"[arm]\nlinks = [2, 0]\n", "bad.toml:2:9: links: both lengths must be positive"},
        BadScene{"[arm]\nlinks = [2, -1]\n", "bad.toml:2:9: links: both lengths must be positive"},
        BadScene{"[arm]\nlinks = [inf, 1]\n", "bad.toml:2:10: links must be a finite number"},
        BadScene{"[arm]\nlinks = [nan, 1]\n", "bad.toml:2:10: links must be a finite number"},
        BadScene{"arm = 3\n", "bad.toml:1:7: [arm] must be a table"},
        BadScene{"rigorous = 1\n", "bad.toml:1:12: rigorous must be true or false"},
        BadScene{"[limits]\nfirst = [10, -10]\n", "bad.toml:2:9: limits.first: the lower end is above the upper end"},
        BadScene{"[limits]\nsecond = [inf, inf]\n", "bad.toml:2:10: limits.second: no angle lies in this interval"},
        BadScene{"[limits]\nfirst = [nan, 0]\n", "bad.toml:2:10: limits.first must be a finite number"},
        BadScene{"[ceiling]\nheight = inf\n", "bad.toml:2:10: ceiling.height must be a finite number"},
        BadScene{"[ceiling]\nstep = 0\n", "bad.toml:2:8: ceiling.step must be positive"},
        BadScene{"[ceiling]\nenabled = \"yes\"\n", "bad.toml:2:11: ceiling.enabled must be true or false"},
        BadScene{"[obstacle]\ntype = \"disc\"\n", "bad.toml:1:1: obstacles are written as [[obstacle]] tables"},
        BadScene{"[[obstacle]]\ncentre = [0, 0]\n",
                 "bad.toml:1:1: obstacle 1 has no type (rectangle, disc or polygon)"},
        BadScene{"[[obstacle]]\ntype = \"star\"\n",
                 "bad.toml:2:8: obstacle 1 has the unknown type 'star' (rectangle, disc or polygon)"},
        BadScene{"[[obstacle]]\ntype = \"disc\"\ncentre = [0, 0]\nradius = 0\n",
                 "bad.toml:4:10: obstacle 1's radius must be positive"},
        BadScene{"[[obstacle]]\ntype = \"disc\"\ncentre = [0, 0]\nradius = -1\n",
                 "bad.toml:4:10: obstacle 1's radius must be positive"},
        BadScene{"[[obstacle]]\ntype = \"disc\"\nradius = 1\n", "bad.toml:1:1: obstacle 1 (disc) needs 'centre'"},
        BadScene{"[[obstacle]]\ntype = \"disc\"\ncentre = [0, 0]\nradius = 1\nmin = [0, 0]\n",
                 "bad.toml:5:1: unknown key 'min' in obstacle 1 (disc)"},
        BadScene{"[[obstacle]]\ntype = \"rectangle\"\nmin = [1, 1]\nmax = [0, 2]\n",
                 "bad.toml:4:7: obstacle 1's max must lie above and to the right of its min"},
        BadScene{"[[obstacle]]\ntype = \"rectangle\"\nmin = [1, 1]\nmax = [2, -inf]\n",
                 "bad.toml:4:11: obstacle 1's max must be a finite number"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 0]]\n",
                 "bad.toml:3:10: obstacle 1 has 2 corners; a polygon needs at least 3"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [2, 0], [1, 0.2], [1, 2]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 1], [1, 0], [0, 1]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 1], [2, 2]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 0], [1, 1], [0, 1], [0, 0], [1, 0], [1, 1], "
                 "[0, 1]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], 1, [0, 1]]\n",
                 "bad.toml:3:19: obstacle 1's corner must be an array of two numbers"},
        BadScene{"[[obstacle]]\ntype = 7\n", "bad.toml:2:8: obstacle 1's type must be a string"}));

TEST(SceneFile, AThousandObstaclesAreTheMost)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "[[obstacle]]\ntype = \"disc\"\ncentre = [0, 0]\nradius = 1\n";
    EXPECT_EQ(ParseScene(text, "many.toml").obstacles.size(), 1000u);
    text += "[[obstacle]]\ntype = \"disc\"\ncentre = [0, 0]\nradius = 1\n";
    try {
        ParseScene(text, "many.toml");
        FAIL() << "accepted";
    } catch (const SceneError& e) {
        EXPECT_EQ(std::string(e.what()), "many.toml:4001:1: more than 1000 obstacles");
    }
}

TEST(SceneFile, FilesThatCannotBeReadSayWhy)
{
    EXPECT_THROW(
        {
            try {
                ReadSceneFile("/nonexistent/scene.toml");
            } catch (const SceneError& e) {
                EXPECT_EQ(std::string(e.what()), "/nonexistent/scene.toml: No such file or directory");
                throw;
            }
        },
        SceneError);
    EXPECT_THROW(ReadSceneFile("/"), SceneError);
    const ArmScene s = ReadSceneFile(std::string(QUELLOR_EXAMPLES) + "/pillar.toml");
    EXPECT_EQ(s.name, "Pillar");
}
