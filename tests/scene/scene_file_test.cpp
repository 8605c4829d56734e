// Scene files: what a good file gives, the one line a bad file gets, and
// scenes written back reading to the same scene.
#include "SceneFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

using namespace armscene;

namespace {

// Returns the raw text, so a test can pass it to ParseScene under a name of its choosing; that
// name is what an error message starts with. A file that does not open gives an empty string, and
// ParseScene reads empty text as the built-in scene.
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
    // The comparison above would still pass if the parser's defaults and BuiltInScene changed
    // together, so the values themselves are pinned here. Exact equality is meant: each literal
    // and the stored value must be the same double.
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
    // Integers (2, -10), fractions and -inf are mixed on purpose, since all of them must be taken
    // as numbers. The disc and the polygon carry no name, so a name is optional for an obstacle.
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
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(s.first, (JointLimit{-10.0, 170.5}));
    EXPECT_EQ(s.second, (JointLimit{-kInfinity, 45.0}));
    EXPECT_FALSE(s.ceilingEnabled);
    EXPECT_EQ(s.ceilingHeight, -0.5);
    EXPECT_EQ(s.ceilingStep, 0.25);
    // This has to stop the test when it fails, because the lines below index the vector up to 2.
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
        // What is appended is a space, the word in double quotes, a backslash and a tab. SceneText
        // must escape the last three kinds for the text to parse at all, and the parser must undo
        // it for the names to compare equal.
        s.name += " \"moved\"\\\t";  // characters a TOML string must escape
        // 0.1 + 0.2 is 0.30000000000000004, which takes 17 significant digits to read back as the
        // same double, and -1e-300 needs an exponent. A writer that rounded to fewer digits would
        // fail the exact comparison below.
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
    // Only SceneError is caught, so an exception of another type escapes and is reported by the
    // test framework as a failure. FAIL returns from the test without throwing, so the handler
    // does not see it.
    try {
        ParseScene(GetParam().text, "bad.toml");
        FAIL() << "accepted";
    } catch (const SceneError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Lines and columns count from 1. A fault in one number is placed at that number, and a fault in a
// value as a whole at the start of the value: in "links = [inf, 1]" the infinity is at column 10,
// but in "links = [2, 0]" the fault is at the bracket, column 9. An unknown key is placed at the
// key, and something missing at its table's header. In the case with two accented letters the
// number is at column 75; counting UTF-8 bytes would give 77.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFile,
    testing::Values(
        BadScene{"name = \"x\"\n[arm\nlinks = [1, 2]\n",
                 "bad.toml:2:5: Error while parsing table header: expected ']', saw '\\n'"},
        BadScene{"colour = 3\n", "bad.toml:1:1: unknown key 'colour'"},
        // A key within two edits of a known one is offered.
        BadScene{"[[obstacle]]\ntype = \"disc\"\ncenter = [0, 0]\nradius = 1\n",
                 "bad.toml:3:1: unknown key 'center' in obstacle 1 (disc); did you mean 'centre'?"},
        BadScene{"rigourous = true\n", "bad.toml:1:1: unknown key 'rigourous'; did you mean 'rigorous'?"},
        BadScene{"[arm]\nlink = [2, 1.5]\n", "bad.toml:2:1: unknown key 'link' in [arm]; did you mean 'links'?"},
        BadScene{"[[obstacle]]\ntype = \"rectangle\"\nmni = [0, 0]\nmax = [1, 1]\n",
                 "bad.toml:3:1: unknown key 'mni' in obstacle 1 (rectangle); did you mean 'min'?"},
        BadScene{"[ceiling]\nx = 1\n", "bad.toml:2:1: unknown key 'x' in [ceiling]"},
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
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order: it turns the other "
                 "way at corner 3, [1.0, 0.2]"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 1], [1, 0], [0, 1]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order: it turns the other "
                 "way at corner 4, [0.0, 1.0]"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 1], [2, 2]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order: it goes back on "
                 "itself at corner 3, [2.0, 2.0]"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 0], [1, 1], [0, 1], [0, 0], [1, 0], [1, 1], "
                 "[0, 1]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order: it goes round more "
                 "than once"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 0], [1, 0], [0, 1]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order: corner 3, [1.0, "
                 "0.0], repeats the corner before it"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], 1, [0, 1]]\n",
                 "bad.toml:3:19: obstacle 1's corner must be an array of two numbers"},
        BadScene{"[[obstacle]]\ntype = 7\n", "bad.toml:2:8: obstacle 1's type must be a string"},
        // The corner (1.4, 3.78) turns the wrong way by 1.6e-17, which
        // doubles round to a straight corner.
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[1.2, 3.24], [1.4, 3.78], [1.5, 4.05], [1.2, 4.05]]\n",
                 "bad.toml:3:10: obstacle 1 is not a convex polygon with its corners in order: it turns the other "
                 "way at corner 2, [1.4, 3.78]"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [2e150, 0], [0, 1]]\n",
                 "bad.toml:3:19: obstacle 1's corner [2e+150, 0.0] is out of range: a polygon's coordinates must be 0 "
                 "or of magnitude 1e-140 to 1e+150, where its convexity is decided exactly"},
        BadScene{"[[obstacle]]\ntype = \"polygon\"\npoints = [[0, 0], [1, 0], [0, -1e-141]]\n",
                 "bad.toml:3:27: obstacle 1's corner [0.0, -1e-141] is out of range: a polygon's coordinates must be 0 "
                 "or of magnitude 1e-140 to 1e+150, where its convexity is decided exactly"},
        BadScene{"obstacle = []\n",
                 "bad.toml:1:12: obstacle = [] is an empty list: a scene without obstacles leaves the key out, and "
                 "each obstacle is an [[obstacle]] table"},
        BadScene{"[ceiling]\nheight = 1e-400\n",
                 "bad.toml:2:10: ceiling.height: '1e-400' is too small in magnitude for a double (the smallest is "
                 "2.2250738585072014e-308)"},
        BadScene{"[ceiling]\nheight = -1_0.5e-4_00\n",
                 "bad.toml:2:10: ceiling.height: '-1_0.5e-4_00' is too small in magnitude for a double (the smallest "
                 "is 2.2250738585072014e-308)"},
        BadScene{"[ceiling]\nheight = 1e-310\n",
                 "bad.toml:2:10: ceiling.height: '1e-310' is too small in magnitude for a double (the smallest is "
                 "2.2250738585072014e-308)"},
        BadScene{"[arm]\nlinks = [2.5, \t1e-999]\n",
                 "bad.toml:2:16: links: '1e-999' is too small in magnitude for a double (the smallest is "
                 "2.2250738585072014e-308)"},
        // Columns count characters: the number is found past wide ones.
        BadScene{
            "obstacle = [{type = \"polygon\", name = \"\u00e9\u00e9\", points = [[0, 0], [1, 0], [1, -4e-320]]}]\n",
            "bad.toml:1:75: obstacle 1's corner: '-4e-320' is too small in magnitude for a double (the smallest "
            "is 2.2250738585072014e-308)"},
        // A byte order mark takes no column.
        BadScene{"\xEF\xBB\xBFobstacle = [{type = \"disc\", centre = [1e-400, 0], radius = 1}]\n",
                 "bad.toml:1:39: obstacle 1's centre: '1e-400' is too small in magnitude for a double (the smallest is "
                 "2.2250738585072014e-308)"}));

// Numbers as small as a double holds at full precision, and zeros however
// written, are numbers like any other.
TEST(SceneFile, SmallNumbersAndZerosAreRead)
{
    // The first two values are the smallest normal doubles, still accepted, while 1e-310 among the
    // bad scenes is refused although a double can hold it with fewer digits. "0e-999" has a tiny
    // exponent but only zero digits, so it is a true zero and not a number lost to underflow, as
    // 1e-400 is.
    const struct {
        const char* written;
        double value;
    } cases[] = {{"2.2250738585072014e-308", 2.2250738585072014e-308},
                 {"-2.2250738585072014e-308", -2.2250738585072014e-308},
                 {"0.0", 0.0},
                 {"-0.0", -0.0},
                 {"0e-999", 0.0},
                 {"0.000_000e+5", 0.0},
                 {"0", 0.0}};
    for (const auto& c : cases) {
        const ArmScene s = ParseScene(std::string("[ceiling]\nheight = ") + c.written + "\n", "small.toml");
        EXPECT_EQ(s.ceilingHeight, c.value) << c.written;
        // 0.0 == -0.0 is true, so the comparison above cannot tell whether the sign of a zero was
        // kept; the sign bit can.
        EXPECT_EQ(std::signbit(s.ceilingHeight), std::signbit(c.value)) << c.written;
    }
}

TEST(SceneFile, AVeryLongKeyOrTypeIsQuotedByItsBeginning)
{
    const std::string key(3000000, 'k');
    // The cut comes after 40 characters, not 40 bytes. Here 39 letters and the first accented one
    // make 40 characters but 41 bytes in UTF-8, so cutting by bytes would leave half a character
    // in the message.
    const std::string type = std::string(39, 't') + "\u00e9\u00e9" + std::string(1000, 't');
    // The third case has a key of exactly 40 characters, which is quoted whole and without dots:
    // shortening starts at 41.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {key + " = 1\n", "long.toml:1:1: unknown key '" + std::string(40, 'k') + "...'"},
        {"[[obstacle]]\ntype = \"" + type + "\"\n", "long.toml:2:8: obstacle 1 has the unknown type '" +
                                                        std::string(39, 't') +
                                                        "\u00e9...' (rectangle, disc or polygon)"},
        {std::string(40, 'k') + " = 1\n", "long.toml:1:1: unknown key '" + std::string(40, 'k') + "'"},
    };
    for (const auto& c : cases) {
        try {
            ParseScene(c.text, "long.toml");
            // Unlike FAIL, this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

namespace {

// Joins `times` copies of `part`, with `between` in front of every copy but the first; zero times
// gives an empty string. With "a" and "." copy n starts at column 2n - 1, which is how the
// expected columns below are found: the 65th copy is at 129.
std::string Repeated(const std::string& part, const std::string& between, std::size_t times)
{
    std::string text;
    for (std::size_t k = 0; k < times; ++k)
        text += (k ? between : "") + part;
    return text;
}

}  // namespace

// Keys of many dotted parts and tables and arrays inside each other: a text
// of 62 KB made the TOML library overflow its stack. Up to 64 levels the
// text is read (and its key refused as unknown); past them it is refused
// before the library reads it, at the first place too deep.
TEST(SceneFile, DeeplyNestedTextIsRefusedBeforeItIsParsed)
{
    // The expected column is that of the first element past level 64. With " . " between parts
    // each takes 4 columns, so the 65th is at 64 * 4 + 1 = 257; quoted parts "a.b" count as one
    // level each and take 6, giving 385.
    const std::string tooDeep = ": keys, tables and arrays nested more than 64 deep";
    // Within a header each opening bracket takes a level too: 63 parts pass in [..] and the 64th
    // is refused, while in [[..]] it is the 63rd. For keys below a header only its parts count: 40
    // + 24 passes and 40 + 25 does not. Each inline table here adds 8 levels, a brace and 7 key
    // parts. After x and seven of them the depth is 57, so the last part of the eighth is level
    // 65, at column 4 + 7 * 17 + 14 = 137. An empty message marks a text that must be accepted.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {Repeated("a", ".", 64) + " = 1\n", "bad.toml:1:1: unknown key 'a'"},
        {Repeated("a", ".", 65) + " = 1\n", "bad.toml:1:129" + tooDeep},
        {Repeated("a", ".", 1000) + " = 1\n", "bad.toml:1:129" + tooDeep},
        {Repeated("a", ".", 30999) + " = 1\n", "bad.toml:1:129" + tooDeep},
        {Repeated("a", ".", 31000) + " = 1\n", "bad.toml:1:129" + tooDeep},  // 62 KB
        {Repeated("a", ".", 31001) + " = 1\n", "bad.toml:1:129" + tooDeep},
        {Repeated("a", ".", 100000) + " = 1\n", "bad.toml:1:129" + tooDeep},
        {Repeated("a", " . ", 65) + " = 1\n", "bad.toml:1:257" + tooDeep},
        {Repeated("\"a.b\"", ".", 31000) + " = 1\n", "bad.toml:1:385" + tooDeep},
        {"[" + Repeated("a", ".", 63) + "]\n", "bad.toml:1:2: unknown key 'a'"},
        {"[" + Repeated("a", ".", 64) + "]\n", "bad.toml:1:128" + tooDeep},
        {"[" + Repeated("a", ".", 31000) + "]\n", "bad.toml:1:128" + tooDeep},  // 62 KB
        {"[" + Repeated("a", ".", 30999) + "]\n", "bad.toml:1:128" + tooDeep},
        {"[[" + Repeated("a", ".", 31000) + "]]\n", "bad.toml:1:127" + tooDeep},
        {"  [" + Repeated("a", ".", 31000) + "]\n", "bad.toml:1:130" + tooDeep},
        // A header's depth counts for the keys below it.
        {"[" + Repeated("a", ".", 40) + "]\n" + Repeated("b", ".", 24) + " = 1\n", "bad.toml:1:2: unknown key 'a'"},
        {"[" + Repeated("a", ".", 40) + "]\n" + Repeated("b", ".", 25) + " = 1\n", "bad.toml:2:49" + tooDeep},
        // Arrays and inline tables, with the key they are given to.
        {"x = " + std::string(63, '[') + std::string(63, ']') + "\n", "bad.toml:1:1: unknown key 'x'"},
        {"x = " + std::string(64, '[') + std::string(64, ']') + "\n", "bad.toml:1:68" + tooDeep},
        {"x = " + std::string(31000, '[') + std::string(31000, ']') + "\n", "bad.toml:1:68" + tooDeep},
        {"x = " + Repeated("{a.a.a.a.a.a.a = ", "", 9) + "1" + std::string(9, '}') + "\n", "bad.toml:1:137" + tooDeep},
        // Brackets, dots and hashes in strings and comments are no nesting.
        {"name = \"" + Repeated("[a.", "", 30000) + "\"\n# " + Repeated("{a.", "", 30000) + "\n", ""},
        {"name = '''\n" + Repeated("[a.", "", 30000) + "\n'''\n", ""},
        {"name = \"\"\"\\\"\"\"" + Repeated("[a.", "", 30000) + "\"\"\"\"\"\n", ""},
        {"name = '" + Repeated("[a.\\", "", 30000) + "'\n", ""},
    };
    for (const auto& c : cases) {
        // Some of the texts run to hundreds of thousands of characters, so the trace shows just
        // the beginning.
        SCOPED_TRACE(c.text.substr(0, 60));
        try {
            ParseScene(c.text, "bad.toml");
            // Reached when nothing was thrown, which is right for the cases with an empty message.
            // For the others this comparison fails and reports the text as accepted.
            EXPECT_EQ(c.message, "") << "accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(SceneFile, ARigorousSceneWithEveryKeySetReadsBackTheSame)
{
    // Every key off its default, rigorous among them.
    const ArmScene s = ParseScene(R"(
name = "Every key"
rigorous = true
[arm]
links = [1.75, 0.5]
[limits]
first = [-90.5, 45]
second = [10, inf]
[ceiling]
enabled = false
height = -1.25
step = 0.0625
[[obstacle]]
type = "rectangle"
name = "r"
min = [0.5, 0.5]
max = [1, 2]
[[obstacle]]
type = "disc"
name = "d"
centre = [-1, 1]
radius = 0.25
[[obstacle]]
type = "polygon"
name = "p"
points = [[0, 2], [1, 2.5], [0.5, 3]]
)",
                                  "every.toml");
    ASSERT_TRUE(s.rigorous);
    const ArmScene builtIn = BuiltInScene();
    // A key that SceneText left out would come back as its default. These checks make sure each
    // value differs from the default, so that a dropped key shows as a difference in the
    // comparison at the end.
    EXPECT_NE(s.name, builtIn.name);
    EXPECT_NE(s.firstLink, builtIn.firstLink);
    EXPECT_NE(s.secondLink, builtIn.secondLink);
    EXPECT_NE(s.first, builtIn.first);
    EXPECT_NE(s.second, builtIn.second);
    EXPECT_NE(s.ceilingEnabled, builtIn.ceilingEnabled);
    EXPECT_NE(s.ceilingHeight, builtIn.ceilingHeight);
    EXPECT_NE(s.ceilingStep, builtIn.ceilingStep);
    EXPECT_EQ(s.obstacles.size(), 3u);
    const ArmScene again = ParseScene(SceneText(s), "written.toml");
    // Checked by itself as well, so that losing this flag is noticed even if the scene comparison
    // were to stop covering it.
    EXPECT_TRUE(again.rigorous);
    EXPECT_EQ(again, s);
}

namespace {

// A convex polygon of n corners round (x, y), with coordinates of many
// digits.
Obstacle RoundPolygon(std::size_t n, double x, double y, double r)
{
    Obstacle o;
    o.kind = Obstacle::Kind::Polygon;
    for (std::size_t k = 0; k < n; ++k) {
        // The angle runs counter-clockwise from 0 and k stops at n - 1, so the first corner is not
        // given again at the end. With n = 4 the corners lie at 0, 90, 180 and 270 degrees.
        const double t = 2 * 3.141592653589793 * static_cast<double>(k) / static_cast<double>(n);
        o.points.push_back({x + r * std::cos(t), y + r * std::sin(t)});
    }
    return o;
}

// The most corners a round polygon may have in `scene` (with room for it
// left) while saving the scene still fits in a scene file.
std::size_t MostCorners(const ArmScene& scene)
{
    // Bisection for the largest count whose bound fits. It relies on the bound not shrinking as
    // corners are added, and takes for granted that 3 corners fit and that the answer is at most
    // 200000.
    std::size_t lo = 3, hi = 200000;
    while (lo < hi) {
        // Rounded up, so that the range shrinks every time. With lo = 3 and hi = 4 the middle is
        // 4, and either lo becomes 4 or hi becomes 3; rounded down it would be 3, and setting lo
        // to 3 again would loop forever.
        const std::size_t mid = (lo + hi + 1) / 2;
        // Each trial starts from a fresh copy, so that it holds one polygon and not those of
        // earlier trials too.
        ArmScene s = scene;
        s.obstacles.push_back(RoundPolygon(mid, 0.5, 2.5, 0.25));
        (SceneTextBound(s) <= kMaxSceneFileBytes ? lo : hi) = SceneTextBound(s) <= kMaxSceneFileBytes ? mid : mid - 1;
    }
    return lo;
}

std::string WriteTemporary(const std::string& text)
{
    const std::string path = testing::TempDir() + "/large-scene.toml";
    // Binary mode keeps the byte count equal to the text's size, which matters next to the size
    // limit. The path is the same on every call and the file is overwritten, so a text must be
    // read before the next one is written. The stream is closed as the function returns, so the
    // caller finds the file complete.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

Obstacle Disc(Point centre, double radius) { return Obstacle{Obstacle::Kind::Disc, "", {}, {}, centre, radius, {}}; }

}  // namespace

// What the program writes it reads: a scene as large as a scene file allows
// is read, saved and read back the same, and so is what the window makes of
// it with numbers at their longest and discs added up to the most.
TEST(SceneFile, ALargeSceneSavedReadsBackTheSame)
{
    ArmScene scene = BuiltInScene();
    scene.name = "Large";
    // The disc goes in first and the polygon second; the edits below reach them as obstacles 0 and
    // 1.
    scene.obstacles.push_back(Disc({-1.5, 1.5}, 0.25));
    // Measured with the disc already in the scene, because it uses up part of the room.
    const std::size_t corners = MostCorners(scene);
    // Guards against a search that ends at a small count, which would leave the rest of the test
    // passing without a large scene.
    ASSERT_GT(corners, 70000u);
    scene.obstacles.push_back(RoundPolygon(corners, 0.5, 2.5, 0.25));
    // With this many corners each turn is tiny, and rounding the coordinates could bend one the
    // wrong way. The parser would then refuse the polygon for a reason this test is not about.
    ASSERT_TRUE(IsConvex(scene.obstacles.back().points));

    const std::string text = SceneText(scene);
    // The text is well short of the limit, although the corner count is the largest allowed,
    // because the bound also reserves room for longer numbers and for further discs.
    EXPECT_GT(text.size(), kMaxSceneFileBytes * 7 / 10);
    const ArmScene read = ReadSceneFile(WriteTemporary(text));
    EXPECT_EQ(read, scene);

    // Moved and raised to numbers of 24 characters, with discs added.
    ArmScene edited = read;
    // Each of these has a sign, 17 digits with a point and a three-digit exponent with its sign: 1
    // + 18 + 5 = 24 characters.
    edited.obstacles[0].centre = {-2.2250738585072014e-308, -1.7976931348623157e+308};
    edited.ceilingHeight = -1.2345678901234567e-300;
    // The shift is far smaller than the polygon but changes the trailing digits of its
    // coordinates, so they are written anew. The test goes on only if Translate returns true.
    ASSERT_TRUE(edited.obstacles[1].Translate(-1e-9, 3e-9));
    while (edited.obstacles.size() < kMaxObstacles)
        edited.obstacles.push_back(Disc({-1.2345678901234567e+300, 2.2250738585072014e-308}, 0.1));
    const std::string saved = SceneText(edited);
    EXPECT_LE(saved.size(), kMaxSceneFileBytes);
    EXPECT_EQ(ReadSceneFile(WriteTemporary(saved)), edited);

    // One corner more and the scene could be saved past the limit: it is
    // refused as it is read, though its own text fits.
    scene.obstacles.back() = RoundPolygon(corners + 1, 0.5, 2.5, 0.25);
    const std::string over = SceneText(scene);
    // Shows that the file itself is within the limit, so the refusal below has to come from the
    // bound on later saves and not from the file's size.
    ASSERT_LT(over.size(), kMaxSceneFileBytes);
    try {
        ReadSceneFile(WriteTemporary(over));
        FAIL() << "accepted";
    } catch (const SceneError& e) {
        // WriteTemporary is called again for the path it returns; it puts the same text back in
        // the same file.
        EXPECT_EQ(std::string(e.what()), WriteTemporary(over) +
                                             ": the scene is too large: saved again after its obstacles are moved, its "
                                             "ceiling changed or discs added, it could take " +
                                             std::to_string(SceneTextBound(scene)) +
                                             " bytes, more than the 4194304 a scene file may hold");
    }
}

// Whatever the window does to a scene, saving it writes no more than the
// bound, and the bound never grows: moves (to numbers of every length),
// ceilings, removals and discs added.
TEST(SceneFile, SavingAnEditedSceneStaysWithinTheBound)
{
    ArmScene scene = ParseScene(ExampleText("workshop.toml"), "workshop.toml");
    scene.obstacles.push_back(RoundPolygon(100, 1.0, 2.0, 0.5));
    // Taken before the first edit; every later scene is held to it.
    const std::uint64_t bound = SceneTextBound(scene);
    // A fixed seed makes a failing step come up again in the next run, and the step number is
    // printed with the failure.
    std::mt19937_64 random(5);
    // Written out, these run from 3 characters (0.0) to 24.
    const double lengths[] = {
        0.0, 1.0, 0.1, -1.2345678901234567e-300, 1.7976931348623157e+308, -2.2250738585072014e-308};
    std::uniform_int_distribution<int> edit(0, 4), which(0, 5);
    std::uniform_real_distribution<double> step(-0.05, 0.05);
    for (int i = 0; i < 1000; ++i) {
        switch (edit(random)) {
        case 0:  // a drag step
            // With no obstacles left the remainder below would divide by zero, and removals can
            // empty the list.
            if (!scene.obstacles.empty())
                scene.obstacles[random() % scene.obstacles.size()].Translate(step(random), step(random));
            break;
        case 1:  // a disc or rectangle carried to a number of any length
            // Polygons are passed over here because their coordinates must be 0 or between 1e-140
            // and 1e+150 in magnitude, and three of the six lengths lie outside that.
            for (Obstacle& o : scene.obstacles)
                if (o.kind != Obstacle::Kind::Polygon && random() % 4 == 0) {
                    // Translate takes a shift, so the target minus the present position is passed:
                    // from 1.5 to 1.0 is a shift of -0.5. For a rectangle it is the lower corner
                    // that is carried to the target.
                    const Point at = o.kind == Obstacle::Kind::Disc ? o.centre : o.min;
                    o.Translate(lengths[which(random)] - at.x, lengths[which(random)] - at.y);
                }
            break;
        case 2:
            // The last factor is 0 or 1, so about half the time the ceiling gets one of the
            // lengths exactly and otherwise one blurred by a small step.
            scene.ceilingHeight = lengths[which(random)] + step(random) * (random() % 2);
            break;
        case 3:
            if (!scene.obstacles.empty())
                scene.obstacles.erase(scene.obstacles.begin() +
                                      static_cast<std::ptrdiff_t>(random() % scene.obstacles.size()));
            break;
        case 4:
            // Adds up to 50 discs at a time and stops at the most a scene may have. The bound must
            // not rise here, so it has to include room for discs not yet added.
            for (int k = 0; k < 50 && scene.obstacles.size() < kMaxObstacles; ++k)
                scene.obstacles.push_back(Disc({-1.2345678901234567e+300, lengths[which(random)]}, 0.1));
            break;
        }
        const std::string text = SceneText(scene);
        // Two separate promises: the text fits the bound of the scene as it is now, and that bound
        // has not risen above the one before the edits. Together they mean that a scene whose
        // bound fits a file at the start can still be saved after any of these steps.
        ASSERT_LE(text.size(), SceneTextBound(scene)) << i;
        ASSERT_LE(SceneTextBound(scene), bound) << i;
    }
    EXPECT_EQ(ParseScene(SceneText(scene), "edited.toml"), scene);

    // Every number at the longest a double takes, and no room left: the
    // text is the bound to the byte, but for the radii and the rectangle's
    // upper corner, which are positive and so one character shorter at
    // their longest.
    const double longest = -1.2345678901234568e-300;
    ArmScene full = BuiltInScene();
    full.ceilingHeight = longest;
    // Since `longest` is negative, its negation is the larger value, and the rectangle's max lies
    // above and to the right of its min as the parser requires.
    full.obstacles.push_back(
        Obstacle{Obstacle::Kind::Rectangle, "r", {longest, longest}, {-longest, -longest}, {}, 0.0, {}});
    while (full.obstacles.size() < kMaxObstacles)
        full.obstacles.push_back(Disc({longest, longest}, -longest));
    // The sum below counts on this number being written with all its 24 characters; a shorter
    // spelling would show here first.
    ASSERT_NE(SceneText(full).find("height = -1.2345678901234568e-300\n"), std::string::npos);
    // The rectangle takes one place, so there are kMaxObstacles - 1 discs, each with a positive
    // radius one character short, and the rectangle's max adds two more. For 1000 obstacles the
    // difference is 999 + 2 = 1001 bytes.
    EXPECT_EQ(SceneText(full).size() + (kMaxObstacles - 1) + 2, SceneTextBound(full));
}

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
    // The inner handler checks the wording and rethrows, so that EXPECT_THROW still sees the
    // exception and checks its type.
    EXPECT_THROW(
        {
            try {
                ReadSceneFile("/nonexistent/scene.toml");
            } catch (const SceneError& e) {
                // No line or column follows the path, as there is no text to point into; the
                // reason is the system's own wording for a missing file.
                EXPECT_EQ(std::string(e.what()), "/nonexistent/scene.toml: No such file or directory");
                throw;
            }
        },
        SceneError);
    // A directory exists but cannot be read as a file. Only the type of the error is checked here,
    // not its wording.
    EXPECT_THROW(ReadSceneFile("/"), SceneError);
    // A readable file through the same function, so that the refusals above cannot come from a
    // function that refuses everything.
    const ArmScene s = ReadSceneFile(std::string(QUELLOR_EXAMPLES) + "/pillar.toml");
    EXPECT_EQ(s.name, "Pillar");
}
