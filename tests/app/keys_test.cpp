// The main window's keys and command-line settings, without a display: the
// handlers are called as the window's key messages call them, and message
// boxes are recorded.
#include "Unit1.h"

#include "../vcl/temp_dir.h"
#include "KeyTable.h"

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <iterator>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kVkUp = 0x26;
constexpr std::uint16_t kVkDown = 0x28;
constexpr std::uint16_t kVkF1 = 0x70;

std::vector<TColor> Pixels(TImage* image)
{
    std::vector<TColor> p;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 360; ++x)
            p.push_back(image->Canvas()->Pixels(x, y));
    return p;
}

// The image the window's paving should show, painted apart from the window.
std::vector<TColor> PavedImage(double ceiling, int mode, double precision)
{
    const double* before = CeilingSource();
    SetCeilingSource(&ceiling);
    TImage image(nullptr);
    image.SetBounds(0, 0, 360, 360);
    box whole(2, true);
    PaveConfigurationSpace(&image, whole, mode, precision, nullptr);
    SetCeilingSource(before);
    return Pixels(&image);
}

class MainWindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHook_ =
            SetMessageBoxHook([this](const AnsiString& text, const AnsiString&) { shown_.push_back(text); });
    }
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
        Settings = PavingSettings();
        SetMessageBoxHook(previousHook_);
    }
    // Presses a key as the window's key message does; returns the key as the
    // handler left it (0: dealt with).
    std::uint16_t Press(std::uint16_t key, TShiftState shift = {})
    {
        Form1->OnKeyDown(Form1, key, shift);
        return key;
    }

    std::vector<AnsiString> shown_;
    MessageBoxHook previousHook_;
};

TEST_F(MainWindowKeys, ArrowKeysAreTheArrowButtons)
{
    Application->CreateForm(Form1);
    ASSERT_TRUE(Form1->KeyPreview);
    EXPECT_EQ(Press(kVkUp), 0);
    EXPECT_EQ(Form1->ceiling, 2.3 + 0.2);
    EXPECT_EQ(Form1->Label1->Caption(), "2.5");
    // A paving longer than a frame (on a busy machine, or under a
    // sanitizer) goes on on a thread.
    Form1->FinishPaving();
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(2.3 + 0.2, kSiviaQueue, 0.05));
    EXPECT_EQ(Press(kVkDown), 0);
    EXPECT_EQ(Press(kVkDown), 0);
    EXPECT_EQ(Form1->ceiling, 2.3 + 0.2 - 0.2 - 0.2);
    Form1->FinishPaving();
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(2.3 + 0.2 - 0.2 - 0.2, kSiviaQueue, 0.05));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(MainWindowKeys, OtherKeysAreLeftAlone)
{
    Application->CreateForm(Form1);
    // S, P and Q need Ctrl; Shift or Alt alone does not do.
    const std::pair<std::uint16_t, TShiftState> keys[] = {
        {'S', {}}, {'P', {}}, {'Q', {}}, {'S', {ssShift}}, {'Q', {ssAlt}}, {'A', {ssCtrl}}, {0x25, {}}, {0x0D, {}},
    };
    for (const auto& [key, shift] : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Press(key, shift), key);
    }
    EXPECT_EQ(Form1->ceiling, 2.3);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(MainWindowKeys, F1ListsTheKeys)
{
    Application->CreateForm(Form1);
    EXPECT_EQ(Press(kVkF1), 0);
    ASSERT_EQ(shown_.size(), 1u);
    for (const char* key : {"Up", "Down", "Ctrl+S", "Ctrl+P", "F1", "Ctrl+Q", "Escape"})
        EXPECT_NE(shown_[0].find(key), AnsiString::npos) << key;
}

TEST_F(MainWindowKeys, FailedSaveLeavesNothingBehind)
{
    // Without a display the working-space view cannot be read from the
    // screen: the save fails as a whole, says so, and leaves no file.
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    Application->CreateForm(Form1);
    EXPECT_EQ(Press('S', {ssCtrl}), 0);
    ASSERT_EQ(chdir(old), 0);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].rfind("Saving failed: ", 0), 0u) << shown_[0];
    EXPECT_NE(shown_[0].find("Nothing was saved."), AnsiString::npos) << shown_[0];
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(MainWindowKeys, SettingsChooseTheWindowsPavings)
{
    Settings.ceiling = 1.7;
    Settings.mode = kSiviaRecursive;
    Settings.precision = 0.01;
    Application->CreateForm(Form1);
    // A paving longer than a frame (all of them under a sanitizer) goes on
    // on a thread.
    Form1->FinishPaving();
    EXPECT_EQ(Form1->ceiling, 1.7);
    EXPECT_EQ(Form1->Label1->Caption(), "1.7");
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(1.7, kSiviaRecursive, 0.01));
    // The arrows keep the chosen paving.
    Press(kVkUp);
    Form1->FinishPaving();
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(1.7 + 0.2, kSiviaRecursive, 0.01));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(MainWindowKeys, PavingPastItsBudgetIsShownAndTheWindowGoesOn)
{
    Settings.precision = 1e-9;
    Settings.maxBoxes = 1000;
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->FinishPaving();
    // Said in the window's status line, not in a box before the window.
    EXPECT_TRUE(shown_.empty());
    const AnsiString stopped =
        "Precision 1e-09 needs more than 1000 boxes: stopped there, the image shows the part done.";
    EXPECT_EQ(Form1->StatusLine->Caption(), stopped);
    // Each update tries again, and stops again.
    Form1->StatusLine->SetCaption("");
    Press(kVkDown);
    Form1->FinishPaving();
    EXPECT_EQ(Form1->StatusLine->Caption(), stopped);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Form1->Label1->Caption(), "2.1");
}

// A paving longer than a frame runs on its own thread: the window is there
// meanwhile, an arrow abandons it for the new ceiling's, and what it finally
// shows is the paving made in one go.
TEST_F(MainWindowKeys, LongPavingGoesOnBehindTheWindow)
{
    Settings.precision = 0.001;
    Application->CreateForm(Form1);
    ASSERT_TRUE(Form1->Paving());
    Press(kVkDown);
    ASSERT_TRUE(Form1->Paving());
    Form1->FinishPaving();
    EXPECT_FALSE(Form1->Paving());
    EXPECT_EQ(Form1->StatusLine->Caption(), "");
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(2.3 - 0.2, kSiviaQueue, 0.001));
    EXPECT_TRUE(shown_.empty());
}

// A paving on its own thread can be played (the play records it whole and
// takes its place) unless it is too long to play, when it goes on.
TEST_F(MainWindowKeys, LongPavingPlaysOrGoesOn)
{
    Settings.precision = 0.001;
    Application->CreateForm(Form1);
    ASSERT_TRUE(Form1->Paving());
    Press(win::VK_SPACE);
    Form1->FinishRecording();
    EXPECT_FALSE(Form1->Paving());
    ASSERT_NE(Form1->Play(), nullptr);
    Press(win::VK_END);
    EXPECT_EQ(Form1->Play(), nullptr);
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(2.3, kSiviaQueue, 0.001));
    delete Form1;
    Form1 = nullptr;

    Settings.precision = 1e-5;
    Application->CreateForm(Form1);
    ASSERT_TRUE(Form1->Paving());
    Press(win::VK_SPACE);
    Form1->FinishRecording();
    EXPECT_EQ(Form1->Play(), nullptr);
    EXPECT_TRUE(Form1->Paving());
    EXPECT_EQ(std::string(Form1->StatusLine->Caption().c_str()).rfind("Too long to play", 0), 0u)
        << Form1->StatusLine->Caption().c_str();
}

// Stopped by its budget on its own thread, the paving says so in the status
// line and shows the part done.
TEST_F(MainWindowKeys, LongPavingPastItsBudgetSaysSoInTheStatusLine)
{
    Settings.precision = 1e-9;
    Settings.maxBoxes = 2 * kForegroundBoxes;
    Application->CreateForm(Form1);
    ASSERT_TRUE(Form1->Paving());
    Form1->FinishPaving();
    EXPECT_EQ(Form1->StatusLine->Caption(),
              "Precision 1e-09 needs more than 100000 boxes: stopped there, the image shows the part done.");
    EXPECT_TRUE(shown_.empty());
}

// A convex polygon of `corners` corners round (x, y): each box of links
// that reach it costs a test of every edge.
armscene::Obstacle RoundPolygon(std::size_t corners, double x, double y, double r)
{
    armscene::Obstacle o;
    o.kind = armscene::Obstacle::Kind::Polygon;
    for (std::size_t k = 0; k < corners; ++k) {
        const double t = 2 * kPi * static_cast<double>(k) / static_cast<double>(corners);
        o.points.push_back({x + r * std::cos(t), y + r * std::sin(t)});
    }
    return o;
}

// The image of the paving of the whole plane under `scene` and `ceiling`,
// and the paints of its play, made apart from the window.
std::vector<TColor> PavedImage(const armscene::ArmScene& scene, double ceiling)
{
    const armscene::ArmScene* before = SceneSource();
    SetSceneSource(&scene);
    std::vector<TColor> image = PavedImage(ceiling, kSiviaQueue, kPavingPrecision);
    SetSceneSource(before);
    return image;
}

// A scene whose boxes are costly (a polygon of 2,000 corners across the
// arm's reach): the window paves within a frame's time and leaves the rest,
// and the recording of a play, to threads of their own; what they give is
// what the paver gives in one go. A change of the ceiling drops a recording
// under way.
TEST_F(MainWindowKeys, CostlyScenesArePavedAndRecordedBehindTheWindow)
{
    Settings.scene.obstacles.push_back(RoundPolygon(2000, 1.0, 1.2, 0.6));
    Settings.sceneGiven = true;
    const armscene::ArmScene scene = Settings.scene;
    Application->CreateForm(Form1);
    ASSERT_TRUE(Form1->Paving());
    Form1->FinishPaving();
    EXPECT_FALSE(Form1->Paving());
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(scene, 2.3));

    Press(win::VK_SPACE);
    ASSERT_TRUE(Form1->Recording());
    EXPECT_EQ(Form1->Play(), nullptr);
    EXPECT_EQ(std::string(Form1->StatusLine->Caption().c_str()).rfind("Recording the paving to play: ", 0), 0u)
        << Form1->StatusLine->Caption().c_str();
    // Space again leaves the recording be.
    Press(win::VK_SPACE);
    ASSERT_TRUE(Form1->Recording());
    Form1->FinishRecording();
    EXPECT_FALSE(Form1->Recording());
    ASSERT_NE(Form1->Play(), nullptr);
    PaintRecording recording;
    PavingPlay::Record(PlaneView(), kSiviaQueue, kPavingPrecision, FeasibilityTest(scene, 2.3), PavingControl{},
                       recording);
    EXPECT_EQ(Form1->Play()->Total(), recording.paints.size());
    Press(win::VK_END);
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(scene, 2.3));

    Press(win::VK_SPACE);
    ASSERT_TRUE(Form1->Recording());
    Press(kVkUp);
    EXPECT_FALSE(Form1->Recording());
    EXPECT_EQ(Form1->Play(), nullptr);
    Form1->FinishPaving();
    EXPECT_EQ(Pixels(Form1->Image1), PavedImage(scene, 2.5));
}

// A paving on its own thread paves under the ceiling and scene it was
// started with, whatever the robot test's sources say meanwhile, and counts
// its boxes as it goes.
TEST(BackgroundPavingThread, PavesUnderItsOwnCeilingAndCountsItsBoxes)
{
    constexpr double kFine = 0.002;
    const double other = 0.4;
    const double* before = CeilingSource();
    SetCeilingSource(&other);
    const PlaneView home;
    const FeasibilityTest test(armscene::BuiltInScene(), 1.1);
    BackgroundPaving paving(360, 360, home, kSiviaQueue, kFine, kDefaultMaxBoxes, test);
    BackgroundPaving recording(BackgroundPaving::Product::Paints, home, kSiviaRecursive, kFine, kDefaultMaxBoxes, test);
    paving.Wait();
    recording.Wait();
    SetCeilingSource(before);
    ASSERT_EQ(paving.State(), BackgroundPaving::Outcome::Finished);
    TImage shown(nullptr);
    shown.SetBounds(0, 0, 360, 360);
    shown.Canvas()->Draw(0, 0, paving.Bitmap());
    EXPECT_EQ(Pixels(&shown), PavedImage(1.1, kSiviaQueue, kFine));
    SiviaStats stats;
    const double ceiling = 1.1;
    SetCeilingSource(&ceiling);
    box whole = home.Shown();
    SiviaPave(whole, kSiviaQueue, kFine, &stats, nullptr);
    const long long boxes = stats.red + stats.blue + stats.yellow + stats.bisections;
    PaintRecorder recorder;
    SiviaPave(whole, kSiviaRecursive, kFine, nullptr, &recorder);
    SetCeilingSource(before);
    // Told every kProgressInterval boxes on one thread; a paving spread over
    // threads tells its whole count last.
    EXPECT_LE(paving.Boxes(), boxes);
    EXPECT_GE(paving.Boxes(), boxes / kProgressInterval * kProgressInterval);
    EXPECT_GT(paving.Boxes(), 0);
    ASSERT_EQ(recording.State(), BackgroundPaving::Outcome::Finished);
    const std::vector<RecordedPaint> paints = recording.TakePaints().paints;
    ASSERT_EQ(paints.size(), recorder.paints.size());
    for (std::size_t i = 0; i < paints.size(); ++i)
        ASSERT_TRUE(paints[i].lo1 == recorder.paints[i].lo1 && paints[i].hi1 == recorder.paints[i].hi1 &&
                    paints[i].lo2 == recorder.paints[i].lo2 && paints[i].hi2 == recorder.paints[i].hi2 &&
                    paints[i].row == recorder.paints[i].row)
            << i;
}

TEST(SavedFileNames, GiveTheCeilingShortly)
{
    const std::pair<double, const char*> cases[] = {
        {2.3, "2.3"},
        {3.500000000000001, "3.5"},
        {0.09999999999999992, "0.1"},
        {-0.10000000000000009, "-0.1"},
        {2.345, "2.345"},
        {-2, "-2"},
        {1e-7, "1e-07"},
    };
    for (const auto& [ceiling, text] : cases)
        EXPECT_EQ(CeilingInFileName(ceiling), text) << ceiling;
}

// Every key of the window's table is named in `quellor --help` and in the
// README, and F1's list gives each key once, as the table does.
// The keys a line of keys names: "Ctrl+Q, Escape" names two. The README
// writes a minus sign where the key table has the key's hyphen.
std::vector<std::string> KeyNames(std::string keys)
{
    for (std::size_t at; (at = keys.find("\u2212")) != std::string::npos;)
        keys.replace(at, std::string("\u2212").size(), "-");
    std::vector<std::string> names;
    for (std::size_t from = 0; from < keys.size();) {
        const std::size_t comma = keys.find(", ", from);
        names.push_back(keys.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        from = comma == std::string::npos ? keys.size() : comma + 2;
    }
    return names;
}

// The keys in the first column of the README's tables headed "| key | does |".
std::set<std::string> ReadmeKeyTableKeys(const std::string& readme)
{
    std::set<std::string> keys;
    bool inTable = false;
    std::size_t from = 0;
    while (from < readme.size()) {
        std::size_t end = readme.find('\n', from);
        if (end == std::string::npos)
            end = readme.size();
        const std::string line = readme.substr(from, end - from);
        from = end + 1;
        if (line == "| key | does |") {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0)
            continue;
        if (line.rfind("| ", 0) != 0) {
            inTable = false;
            continue;
        }
        const std::size_t cellEnd = line.find(" |", 2);
        for (const std::string& name : KeyNames(line.substr(2, cellEnd - 2)))
            keys.insert(name);
    }
    return keys;
}

TEST(KeyTable, EveryKeyIsInTheHelpTheReadmeAndF1)
{
    const auto output = [](const char* command) {
        std::string text;
        std::FILE* out = popen(command, "r");
        EXPECT_NE(out, nullptr) << command;
        if (!out)
            return text;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;)
            text.append(chunk, n);
        EXPECT_EQ(pclose(out), 0) << command;
        return text;
    };
    const std::string help = output(QUELLOR_PATH " --help");
    ASSERT_FALSE(help.empty());
    // --keys prints F1's text, without a display (the tests have none).
    EXPECT_EQ(output(QUELLOR_PATH " --keys"), KeysHelpText() + "\n");
    std::ifstream readmeFile(README_PATH);
    const std::string readme((std::istreambuf_iterator<char>(readmeFile)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(readme.empty());
    const std::string f1 = KeysHelpText();
    const std::set<std::string> readmeKeys = ReadmeKeyTableKeys(readme);
    ASSERT_FALSE(readmeKeys.empty());
    std::set<std::string> tableKeys;
    const std::vector<KeyCommand>& table = WindowKeyTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const KeyCommand& c = table[i];
        // The keys a line names: its own, or those of the line it continues.
        const KeyCommand* line = &c;
        for (std::size_t j = i; !line->keys && j > 0; --j)
            line = &table[j - 1];
        if (c.bindings.empty() || !line->keys || !*line->keys)
            continue;
        const std::string keys = line->keys;
        SCOPED_TRACE(keys);
        EXPECT_NE(f1.find("\n" + keys + "\t"), std::string::npos);
        for (const std::string& name : KeyNames(keys)) {
            EXPECT_NE(help.find(name), std::string::npos) << name << " is not in --help";
            EXPECT_NE(readme.find(name), std::string::npos) << name << " is not in the README";
            // Keys (not gestures) have a row of one of the README's key tables.
            if (!c.bindings.empty()) {
                EXPECT_EQ(readmeKeys.count(name), 1u) << name << " has no row in the README's key tables";
            }
            tableKeys.insert(name);
        }
    }
    // And every key of those tables is one of the window's.
    for (const std::string& name : readmeKeys)
        EXPECT_EQ(tableKeys.count(name), 1u) << "the README names a key the window does not have: " << name;
}

// F1 and --keys give the step of the scene in play, not the built-in one.
TEST(KeyTable, TheStepIsTheScenes)
{
    EXPECT_NE(KeysHelpText().find("raise the ceiling by 0.2 (as the up arrow)"), std::string::npos);
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string scene = dir.path + "/step.toml";
    {
        std::ofstream out(scene);
        out << "[ceiling]\nstep = 0.25\n";
    }
    std::string text;
    std::FILE* out = popen((std::string(QUELLOR_PATH) + " --scene '" + scene + "' --keys").c_str(), "r");
    ASSERT_NE(out, nullptr);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;)
        text.append(chunk, n);
    ASSERT_EQ(pclose(out), 0);
    EXPECT_NE(text.find("raise the ceiling by 0.25 (as the up arrow)"), std::string::npos) << text;
    EXPECT_NE(text.find("lower the ceiling by 0.25 (as the down arrow)"), std::string::npos) << text;
    EXPECT_EQ(text, KeysHelpText(0.25) + "\n");
}

}  // namespace
