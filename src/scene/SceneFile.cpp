// Reading scene files with toml++ and checking what they say; writing a
// scene back as TOML.
#include "SceneFile.h"

#include "Files.h"
#include "Orientation.h"
#include "SceneDepth.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace armscene {

namespace {

// The writer's numbers (below), which messages quote too.
std::string Number(double v);
std::string Pair(double a, double b);

// A message stays on one line whatever the file holds: keys and texts
// quoted from it may contain line breaks and other control characters.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

// The most characters of a key or text from the file that a message quotes.
constexpr std::size_t kQuotedCharacters = 40;

// A key or text from the file as a message quotes it: whole up to
// kQuotedCharacters characters (code points), else that many and "...".
std::string Quote(std::string_view text)
{
    std::size_t characters = 0, end = 0;
    for (; end < text.size(); ++end) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            continue;  // within a character
        if (characters == kQuotedCharacters)
            break;
        ++characters;
    }
    std::string quoted(1, '\'');
    quoted.append(text.substr(0, end));
    if (end < text.size())
        quoted.append("...");
    quoted.push_back('\'');
    return quoted;
}

// The smallest positive double of full precision, as messages write it.
const char kSmallestDouble[] = "2.2250738585072014e-308";

// What is wrong with a polygon's corners, after a colon; the corners are
// numbered from 1 as the file lists them.
std::string ConvexityText(const ConvexityFault& fault, const std::vector<Point>& points)
{
    const Point p = fault.kind == ConvexityFault::Kind::None ? Point{} : points.at(fault.corner);
    const std::string corner = "corner " + std::to_string(fault.corner + 1) + ", " + Pair(p.x, p.y);
    const auto at = [&](const char* what) { return std::string(": ") + what + " " + corner; };
    switch (fault.kind) {
    case ConvexityFault::Kind::Repeated:
        return ": " + corner + ", repeats the corner before it";
    case ConvexityFault::Kind::TurnsOtherWay:
        return at("it turns the other way at");
    case ConvexityFault::Kind::GoesBack:
        return at("it goes back on itself at");
    case ConvexityFault::Kind::OnOneLine:
        return ": its corners lie on one line";
    case ConvexityFault::Kind::GoesRoundMore:
        return ": it goes round more than once";
    case ConvexityFault::Kind::None:
    case ConvexityFault::Kind::Unusable:
        break;
    }
    return "";
}

// The edit distance between two keys (insertions, deletions, substitutions
// and swaps of neighbours each count one), or more than `most` as soon as it
// is known to be.
std::size_t KeyDistance(std::string_view a, std::string_view b, std::size_t most)
{
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most)
        return most + 1;
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// "; did you mean 'centre'?" for a key within two edits of a known one
// (and nearer than its own length), else nothing.
std::string NearestKey(std::string_view key, std::initializer_list<std::string_view> known)
{
    constexpr std::size_t kMostEdits = 2;
    constexpr std::size_t kLongestCompared = 64;  // a key longer than any known is no typo of one
    if (key.size() > kLongestCompared)
        return "";
    std::string_view best;
    std::size_t bestDistance = kMostEdits + 1;
    for (std::string_view name : known) {
        const std::size_t d = KeyDistance(key, name, kMostEdits);
        if (d < bestDistance && d < key.size()) {
            best = name;
            bestDistance = d;
        }
    }
    return best.empty() ? "" : "; did you mean '" + std::string(best) + "'?";
}

// Raises the one-line error for a place in the text.
class Checker {
public:
    Checker(std::string source, std::string_view text) : source_(std::move(source)), text_(text) {}

    [[noreturn]] void Fail(const toml::source_region& where, const std::string& what) const
    {
        if (where.begin.line > 0)
            throw SceneError(OneLine(source_ + ":" + std::to_string(where.begin.line) + ":" +
                                     std::to_string(where.begin.column) + ": " + what));
        throw SceneError(OneLine(source_ + ": " + what));
    }

    // Refuses any key of `table` outside `allowed`; `context` says where.
    void OnlyKeys(const toml::table& table, std::initializer_list<std::string_view> allowed,
                  const std::string& context) const
    {
        for (auto&& [key, node] : table) {
            bool known = false;
            for (std::string_view name : allowed)
                known = known || key.str() == name;
            if (!known)
                Fail(key.source(), "unknown key " + Quote(key.str()) + context + NearestKey(key.str(), allowed));
        }
    }

    const toml::table& Table(const toml::node& node, const std::string& what) const
    {
        if (!node.is_table())
            Fail(node.source(), what + " must be a table");
        return *node.as_table();
    }

    // A number (integer or float); `finite` refuses infinities. NaN is
    // never a number here.
    double Number(const toml::node& node, const std::string& what, bool finite = true) const
    {
        std::optional<double> v;
        if (node.is_floating_point())
            v = node.as_floating_point()->get();
        else if (node.is_integer())
            v = static_cast<double>(node.as_integer()->get());
        if (!v)
            Fail(node.source(), what + " must be a number");
        if (std::isnan(*v) || (finite && !std::isfinite(*v)))
            Fail(node.source(), what + " must be a finite number");
        // A float that a double holds only without its full precision
        // (subnormal) or not at all (read as 0): refused as the command
        // line refuses it. A zero written as such is no such number.
        if (node.is_floating_point() && std::fabs(*v) < std::numeric_limits<double>::min()) {
            const std::string_view written = Written(node.source());
            if (*v != 0.0 || !WrittenAsZero(written))
                Fail(node.source(), what + ": " + Quote(written) +
                                        " is too small in magnitude for a double (the smallest is " + kSmallestDouble +
                                        ")");
        }
        return *v;
    }

    double Positive(const toml::node& node, const std::string& what) const
    {
        const double v = Number(node, what);
        if (!(v > 0.0))
            Fail(node.source(), what + " must be positive");
        return v;
    }

    bool Boolean(const toml::node& node, const std::string& what) const
    {
        if (!node.is_boolean())
            Fail(node.source(), what + " must be true or false");
        return node.as_boolean()->get();
    }

    std::string String(const toml::node& node, const std::string& what) const
    {
        if (!node.is_string())
            Fail(node.source(), what + " must be a string");
        return node.as_string()->get();
    }

    // An array of exactly two numbers.
    std::pair<double, double> Pair(const toml::node& node, const std::string& what, bool finite = true) const
    {
        const toml::array* a = node.as_array();
        if (!a || a->size() != 2)
            Fail(node.source(), what + " must be an array of two numbers");
        return {Number((*a)[0], what, finite), Number((*a)[1], what, finite)};
    }

    Point At(const toml::node& node, const std::string& what) const
    {
        const auto [x, y] = Pair(node, what);
        return {x, y};
    }

private:
    // The number written at `where`: its characters from there on that a
    // TOML float may hold.
    std::string_view Written(const toml::source_region& where) const
    {
        const std::size_t from = Offset(where.begin);
        std::size_t to = from;
        while (to < text_.size() && std::string_view("0123456789+-._eE").find(text_[to]) != std::string_view::npos)
            ++to;
        return text_.substr(from, to - from);
    }

    // Whether the float's significand has digits, all of them 0.
    static bool WrittenAsZero(std::string_view written)
    {
        bool digits = false;
        for (const char c : written) {
            if (c == 'e' || c == 'E')
                break;
            if (c >= '1' && c <= '9')
                return false;
            digits = digits || c == '0';
        }
        return digits;
    }

    // The byte offset of a line and column (in characters). Lines are
    // found once; the place within a line continues from the last one
    // asked for on the same line when it lies further on, as the
    // numbers of an array do.
    std::size_t Offset(const toml::source_position& at) const
    {
        if (lineStarts_.empty()) {
            // The TOML library counts no column for a byte order mark.
            lineStarts_.push_back(text_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
            for (std::size_t i = 0; i < text_.size(); ++i)
                if (text_[i] == '\n')
                    lineStarts_.push_back(i + 1);
        }
        if (at.line == 0 || at.line > lineStarts_.size())
            return text_.size();
        if (at.line != cachedLine_ || at.column < cachedColumn_) {
            cachedLine_ = at.line;
            cachedColumn_ = 1;
            cachedOffset_ = lineStarts_[at.line - 1];
        }
        while (cachedColumn_ < at.column && cachedOffset_ < text_.size() && text_[cachedOffset_] != '\n') {
            ++cachedOffset_;
            while (cachedOffset_ < text_.size() && (static_cast<unsigned char>(text_[cachedOffset_]) & 0xC0) == 0x80)
                ++cachedOffset_;
            ++cachedColumn_;
        }
        return cachedOffset_;
    }

    std::string source_;
    std::string_view text_;
    mutable std::vector<std::size_t> lineStarts_;
    mutable std::uint32_t cachedLine_ = 0, cachedColumn_ = 1;
    mutable std::size_t cachedOffset_ = 0;
};

JointLimit Limit(const Checker& check, const toml::node& node, const std::string& what)
{
    const auto [lo, hi] = check.Pair(node, what, false);
    if (lo > hi)
        check.Fail(node.source(), what + ": the lower end is above the upper end");
    if (lo == kInfinity || hi == -kInfinity)
        check.Fail(node.source(), what + ": no angle lies in this interval");
    return {lo, hi};
}

Obstacle ReadObstacle(const Checker& check, const toml::table& table, std::size_t number)
{
    const std::string which = "obstacle " + std::to_string(number);
    const toml::node* type = table.get("type");
    if (!type)
        check.Fail(table.source(), which + " has no type (rectangle, disc or polygon)");
    const std::string kind = check.String(*type, which + "'s type");
    Obstacle o;
    if (const toml::node* name = table.get("name"))
        o.name = check.String(*name, which + "'s name");
    const auto required = [&](const char* key) -> const toml::node& {
        const toml::node* node = table.get(key);
        if (!node)
            check.Fail(table.source(), which + " (" + kind + ") needs '" + key + "'");
        return *node;
    };
    if (kind == "rectangle") {
        check.OnlyKeys(table, {"type", "name", "min", "max"}, " in " + which + " (rectangle)");
        o.kind = Obstacle::Kind::Rectangle;
        o.min = check.At(required("min"), which + "'s min");
        o.max = check.At(required("max"), which + "'s max");
        if (!(o.min.x < o.max.x && o.min.y < o.max.y))
            check.Fail(required("max").source(), which + "'s max must lie above and to the right of its min");
    } else if (kind == "disc") {
        check.OnlyKeys(table, {"type", "name", "centre", "radius"}, " in " + which + " (disc)");
        o.kind = Obstacle::Kind::Disc;
        o.centre = check.At(required("centre"), which + "'s centre");
        o.radius = check.Positive(required("radius"), which + "'s radius");
    } else if (kind == "polygon") {
        check.OnlyKeys(table, {"type", "name", "points"}, " in " + which + " (polygon)");
        o.kind = Obstacle::Kind::Polygon;
        const toml::node& points = required("points");
        const toml::array* list = points.as_array();
        if (!list)
            check.Fail(points.source(), which + "'s points must be an array of [x, y] pairs");
        for (const toml::node& p : *list) {
            o.points.push_back(check.At(p, which + "'s corner"));
            if (!InExactRange(o.points.back()))
                check.Fail(p.source(), which + "'s corner " + Pair(o.points.back().x, o.points.back().y) +
                                           " is out of range: a polygon's coordinates must be 0 or of magnitude " +
                                           Number(kMinExactCoordinate) + " to " + Number(kMaxExactCoordinate) +
                                           ", where its convexity is decided exactly");
        }
        if (o.points.size() < 3)
            check.Fail(points.source(),
                       which + " has " + std::to_string(o.points.size()) + " corners; a polygon needs at least 3");
        if (const ConvexityFault fault = FindConvexityFault(o.points); fault.kind != ConvexityFault::Kind::None)
            check.Fail(points.source(),
                       which + " is not a convex polygon with its corners in order" + ConvexityText(fault, o.points));
    } else {
        check.Fail(type->source(), which + " has the unknown type " + Quote(kind) + " (rectangle, disc or polygon)");
    }
    return o;
}

}  // namespace

ArmScene ParseScene(std::string_view text, const std::string& source)
{
    // Before the TOML library, whose recursion a deep text would overflow.
    if (const std::optional<TextPlace> deep = FirstTooDeep(text))
        throw SceneError(OneLine(source + ":" + std::to_string(deep->line) + ":" + std::to_string(deep->column) +
                                 ": keys, tables and arrays nested more than " + std::to_string(kMaxSceneNesting) +
                                 " deep"));
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        Checker(source, text).Fail(e.source(), std::string(e.description()));
    }
    const Checker check(source, text);
    ArmScene scene = BuiltInScene();
    check.OnlyKeys(root, {"name", "rigorous", "arm", "limits", "ceiling", "obstacle"}, "");

    if (const toml::node* name = root.get("name"))
        scene.name = check.String(*name, "name");
    if (const toml::node* rigorous = root.get("rigorous"))
        scene.rigorous = check.Boolean(*rigorous, "rigorous");

    if (const toml::node* arm = root.get("arm")) {
        const toml::table& t = check.Table(*arm, "[arm]");
        check.OnlyKeys(t, {"links"}, " in [arm]");
        if (const toml::node* links = t.get("links")) {
            const auto [first, second] = check.Pair(*links, "links");
            if (!(first > 0.0 && second > 0.0))
                check.Fail(links->source(), "links: both lengths must be positive");
            scene.firstLink = first;
            scene.secondLink = second;
        }
    }

    if (const toml::node* limits = root.get("limits")) {
        const toml::table& t = check.Table(*limits, "[limits]");
        check.OnlyKeys(t, {"first", "second"}, " in [limits]");
        if (const toml::node* first = t.get("first"))
            scene.first = Limit(check, *first, "limits.first");
        if (const toml::node* second = t.get("second"))
            scene.second = Limit(check, *second, "limits.second");
    }

    if (const toml::node* ceiling = root.get("ceiling")) {
        const toml::table& t = check.Table(*ceiling, "[ceiling]");
        check.OnlyKeys(t, {"enabled", "height", "step"}, " in [ceiling]");
        if (const toml::node* enabled = t.get("enabled"))
            scene.ceilingEnabled = check.Boolean(*enabled, "ceiling.enabled");
        if (const toml::node* height = t.get("height"))
            scene.ceilingHeight = check.Number(*height, "ceiling.height");
        if (const toml::node* step = t.get("step"))
            scene.ceilingStep = check.Positive(*step, "ceiling.step");
    }

    if (const toml::node* obstacles = root.get("obstacle")) {
        const toml::array* list = obstacles->as_array();
        if (list && list->empty())
            check.Fail(obstacles->source(), "obstacle = [] is an empty list: a scene without obstacles leaves the key "
                                            "out, and each obstacle is an [[obstacle]] table");
        if (!list || !list->is_array_of_tables())
            check.Fail(obstacles->source(), "obstacles are written as [[obstacle]] tables");
        std::size_t number = 0;
        for (const toml::node& node : *list) {
            ++number;
            if (number > kMaxObstacles)
                check.Fail(node.source(), "more than " + std::to_string(kMaxObstacles) + " obstacles");
            scene.obstacles.push_back(ReadObstacle(check, *node.as_table(), number));
        }
    }
    // What the program writes of this scene it must read again.
    const std::uint64_t written = SceneTextBound(scene);
    if (written > kMaxSceneFileBytes)
        throw SceneError(OneLine(source +
                                 ": the scene is too large: saved again after its obstacles are moved, its "
                                 "ceiling changed or discs added, it could take " +
                                 std::to_string(written) + " bytes, more than the " +
                                 std::to_string(kMaxSceneFileBytes) + " a scene file may hold"));
    return scene;
}

ArmScene ReadSceneFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    const FileReadResult read = ReadRegularFile(path, kMaxSceneFileBytes, bytes);
    if (!read)
        throw SceneError(OneLine(path + ": " + read.Reason()));
    return ParseScene(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

namespace {

// The shortest text that reads back to the same double; inf and -inf as
// TOML writes them.
std::string Number(double v)
{
    if (v == kInfinity)
        return "inf";
    if (v == -kInfinity)
        return "-inf";
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    std::string s(text, end);
    // A TOML float needs a point or an exponent; a whole number is written
    // with ".0" so that it reads as the float it is.
    if (s.find_first_of(".eE") == std::string::npos && s.find_first_of("0123456789") != std::string::npos)
        s += ".0";
    return s;
}

std::string Pair(double a, double b)
{
    std::string text = "[";
    text += Number(a);
    text += ", ";
    text += Number(b);
    text += "]";
    return text;
}

std::string Quoted(const std::string& s)
{
    // A basic string with the characters TOML requires escaped.
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04X", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

}  // namespace

namespace {

// The longest text Number gives for a finite double: a sign, 17 digits, a
// point and an exponent of a sign and three digits.
constexpr std::size_t kLongestNumber = 24;

// The scene as TOML; with `widest`, each number that the window may change
// (an obstacle's, the ceiling's height) takes the room of the longest.
std::string WriteScene(const ArmScene& scene, bool widest)
{
    const std::string longest(kLongestNumber, '0');
    const auto number = [&](double v) { return widest ? longest : Number(v); };
    const auto pair = [&](double a, double b) { return widest ? "[" + longest + ", " + longest + "]" : Pair(a, b); };
    std::string t;
    if (!scene.name.empty())
        t += "name = " + Quoted(scene.name) + "\n";
    t += std::string("rigorous = ") + (scene.rigorous ? "true" : "false") + "\n\n";
    t += "[arm]\nlinks = " + Pair(scene.firstLink, scene.secondLink) + "\n\n";
    t += "[limits]\nfirst = " + Pair(scene.first.lo, scene.first.hi) + "\n";
    t += "second = " + Pair(scene.second.lo, scene.second.hi) + "\n\n";
    t += std::string("[ceiling]\nenabled = ") + (scene.ceilingEnabled ? "true" : "false") + "\n";
    t += "height = " + number(scene.ceilingHeight) + "\n";
    t += "step = " + Number(scene.ceilingStep) + "\n";
    for (const Obstacle& o : scene.obstacles) {
        t += "\n[[obstacle]]\n";
        switch (o.kind) {
        case Obstacle::Kind::Rectangle:
            t += "type = \"rectangle\"\n";
            break;
        case Obstacle::Kind::Disc:
            t += "type = \"disc\"\n";
            break;
        case Obstacle::Kind::Polygon:
            t += "type = \"polygon\"\n";
            break;
        }
        if (!o.name.empty())
            t += "name = " + Quoted(o.name) + "\n";
        switch (o.kind) {
        case Obstacle::Kind::Rectangle:
            t += "min = " + pair(o.min.x, o.min.y) + "\nmax = " + pair(o.max.x, o.max.y) + "\n";
            break;
        case Obstacle::Kind::Disc:
            t += "centre = " + pair(o.centre.x, o.centre.y) + "\nradius = " + number(o.radius) + "\n";
            break;
        case Obstacle::Kind::Polygon: {
            t += "points = [";
            for (std::size_t k = 0; k < o.points.size(); ++k)
                t += (k ? ", " : "") + pair(o.points[k].x, o.points[k].y);
            t += "]\n";
            break;
        }
        }
    }
    return t;
}

}  // namespace

std::string SceneText(const ArmScene& scene) { return WriteScene(scene, false); }

std::uint64_t SceneTextBound(const ArmScene& scene)
{
    ArmScene added;
    added.obstacles.resize(1);
    added.obstacles[0].kind = Obstacle::Kind::Disc;
    const std::uint64_t disc = WriteScene(added, true).size() - WriteScene(ArmScene{}, true).size();
    const std::uint64_t room = scene.obstacles.size() < kMaxObstacles ? kMaxObstacles - scene.obstacles.size() : 0;
    return WriteScene(scene, true).size() + room * disc;
}

}  // namespace armscene
