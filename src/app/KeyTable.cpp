// The main window's key table and what is made from it.
#include "KeyTable.h"

#include "ArmScene.h"
#include "Unit1.h"
#include "win/window.h"

#include <charconv>
#include <string_view>

namespace {

// Where a description names the ceiling's step.
constexpr std::string_view kStep = "{step}";

// The ceiling's step as F1 writes it ("0.2"): the shortest text that reads
// back as the same number.
std::string StepText(double step)
{
    // The shortest text of a double needs at most 24 characters, so the buffer holds any step.
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, step);
    // std::to_chars writes no terminating null, so the string is cut at the end it returns.
    return std::string(text, r.ptr);
}

// The order of the rows matters twice: KeysHelpText prints them as they stand, and RunKey takes
// the first row that accepts a key. A row with null keys only adds bindings and gets no line of
// its own, while one with empty keys still prints its description.
std::vector<KeyCommand> MakeTable()
{
    using W = std::uint16_t;
    // Shift is left at Either, so Ctrl+Shift+S saves as well, while S alone matches no row.
    const KeyBinding ctrlS{'S', CtrlRule::Required}, ctrlP{'P', CtrlRule::Required}, ctrlQ{'Q', CtrlRule::Required};
    // Fills the action of rows without bindings. RunKey reaches an action only through a binding,
    // so it is not called from there.
    const auto none = [](TForm1&, bool) {};
    return {
        {nullptr,
         "Up",
         "raise the ceiling by {step} (as the up arrow)",
         {{W(win::VK_UP)}},
         [](TForm1& f, bool) { f.SpeedButton2Click(f.SpeedButton2); }},
        {nullptr,
         "Down",
         "lower the ceiling by {step} (as the down arrow)",
         {{W(win::VK_DOWN)}},
         [](TForm1& f, bool) { f.SpeedButton1Click(f.SpeedButton1); }},
        {nullptr,
         "Ctrl+S",
         "save the configuration space (PNG) and the working space (BMP)",
         {ctrlS},
         [](TForm1& f, bool) { f.SaveViews(); }},
        {nullptr, "", "into the current folder (and the scene, when there is one)", {}, none},
        {nullptr,
         "Ctrl+P",
         "print the working space on the default printer",
         {ctrlP},
         [](TForm1& f, bool) { f.PrintView(); }},
        {nullptr, "F5", "read the scene file again", {{W(win::VK_F5)}}, [](TForm1& f, bool) { f.ReloadScene(); }},
        {nullptr,
         "F1",
         "show this list",
         {{W(win::VK_F1)}},
         [](TForm1& f, bool) { ShowMessage(KeysHelpText(f.scene.ceilingStep)); }},
        {nullptr,
         "Ctrl+Q, Escape",
         "close the window",
         {ctrlQ, {W(win::VK_ESCAPE)}},
         [](TForm1& f, bool) { f.CloseWindow(); }},

        {"Playing the paving:",
         "Space",
         "play the paving paint by paint; pause and resume",
         {{W(win::VK_SPACE)}},
         [](TForm1& f, bool) { f.PlayOrPause(); }},
        {nullptr,
         "Right",
         "one more paint (while paused)",
         {{W(win::VK_RIGHT)}},
         [](TForm1& f, bool) { f.StepPlay(); }},
        {nullptr, "End", "every paint at once", {{W(win::VK_END)}}, [](TForm1& f, bool) { f.FinishPlay(); }},
        {nullptr, "+, -", "play twice or half as fast (with Ctrl: ten times)", {}, none},
        {nullptr,
         nullptr,
         "",
         {{W(win::VK_OEM_PLUS)}, {W(win::VK_ADD)}},
         [](TForm1& f, bool ctrl) { f.ChangePlaySpeed(true, ctrl); }},
        {nullptr,
         nullptr,
         "",
         {{W(win::VK_OEM_MINUS)}, {W(win::VK_SUBTRACT)}},
         [](TForm1& f, bool ctrl) { f.ChangePlaySpeed(false, ctrl); }},
        {nullptr,
         "M",
         "switch between breadth first and depth first, and play again",
         {{'M', CtrlRule::Refused}},
         [](TForm1& f, bool) { f.SwitchMode(); }},

        {"In the configuration space:", "Wheel", "zoom in or out around the pointer", {}, none},
        {nullptr, "Middle or right drag", "move the view", {}, none},
        {nullptr,
         "Home",
         "back to the whole plane of angles",
         {{W(win::VK_HOME)}},
         [](TForm1& f, bool) { f.ShowView(PlaneView()); }},

        {"In the working space:", "Left drag", "move an obstacle; the configuration space follows", {}, none},
        {nullptr, "Right click", "remove an obstacle, or add a disc on empty ground", {}, none},
        {nullptr,
         "Ctrl+Z",
         "undo the last edit of the obstacles",
         {{'Z', CtrlRule::Required, CtrlRule::Refused}},
         [](TForm1& f, bool) { f.UndoEdit(); }},
        {nullptr,
         "Ctrl+Shift+Z",
         "redo it",
         {{'Z', CtrlRule::Required, CtrlRule::Required}},
         [](TForm1& f, bool) { f.RedoEdit(); }},
    };
}

}  // namespace

// The table is built on the first call and shared from then on. KeysHelpText relies on this when
// it finds the first row by its address.
const std::vector<KeyCommand>& WindowKeyTable()
{
    static const std::vector<KeyCommand> table = MakeTable();
    return table;
}

std::string KeysHelpText() { return KeysHelpText(armscene::ArmScene{}.ceilingStep); }

// With a step of 0.2 the first row becomes "Up", a tab and "raise the ceiling by 0.2 (as the up
// arrow)".
std::string KeysHelpText(double step)
{
    std::string text = "Keys of the Quellor window:\n";
    for (const KeyCommand& c : WindowKeyTable()) {
        if (!c.keys)
            continue;  // more keys of the line before
        // Each group after a blank line, the first one's heading being the
        // title's.
        if (c.group)
            text.append("\n").append(c.group).append("\n");
        else if (&c == &WindowKeyTable().front())
            text.append("\n");
        // Works on a copy, since the shared table must keep its placeholder for a later call with
        // another step.
        std::string does = c.does;
        // Only the first placeholder in a description is replaced, so a row may hold just one.
        if (const std::size_t at = does.find(kStep); at != std::string::npos)
            does.replace(at, kStep.size(), StepText(step));
        // Empty keys leave the tab at the start of the line, which puts the continued text in the
        // description's column.
        text.append(c.keys).append("\t").append(does).append("\n");
    }
    text.pop_back();  // no newline after the last line
    return text;
}

// Tries the rows in table order and stops at the first binding that fits, so a key press runs one
// command at most. Two rows may share a key only if their Ctrl or Shift rules tell them apart.
bool RunKey(TForm1& form, std::uint16_t key, bool ctrl, bool shift)
{
    // Either passes in both states. With Ctrl+Shift+Z, the undo row refuses the held Shift, and
    // the search goes on to the redo row, which requires it.
    const auto keeps = [](CtrlRule rule, bool held) {
        return !(rule == CtrlRule::Required && !held) && !(rule == CtrlRule::Refused && held);
    };
    for (const KeyCommand& c : WindowKeyTable()) {
        for (const KeyBinding& b : c.bindings) {
            if (b.key != key || !keeps(b.ctrl, ctrl) || !keeps(b.shift, shift))
                continue;
            // Ctrl is passed on for the speed rows, whose bindings accept it either way: plus
            // alone gives false, Ctrl with plus gives true.
            c.action(form, ctrl);
            return true;
        }
    }
    // Also reached when the key is in the table but its modifiers do not fit, such as Ctrl+M.
    return false;
}
