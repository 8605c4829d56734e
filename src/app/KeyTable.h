// The main window's keys as one table: which key (and whether Ctrl goes with
// it) does what, and the line F1's list shows for it. F1's text is made from
// the table, and the window's key handler looks keys up in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TForm1;

// Whether a key's command wants Ctrl held, refuses it, or takes either.
enum class CtrlRule { Either, Required, Refused };

struct KeyBinding {
    std::uint16_t key = 0;  // a virtual key code
    CtrlRule ctrl = CtrlRule::Either;
    CtrlRule shift = CtrlRule::Either;  // the same rule for Shift
};

struct KeyCommand {
    // The heading F1 shows above this line when it starts a group, else
    // null.
    const char* group;
    // F1's line: the keys or gesture, and what they do. An empty `keys`
    // continues the line before.
    const char* keys;
    std::string does;
    // The keys that run `action` (none for a gesture or a continued line);
    // the action learns whether Ctrl was held.
    std::vector<KeyBinding> bindings;
    void (*action)(TForm1& form, bool ctrl);
};

// Every key and gesture of the main window, in F1's order.
const std::vector<KeyCommand>& WindowKeyTable();

// F1's text: a title, then each group's lines, key and description parted by
// a tab; the ceiling's step is `step`, the scene's (the built-in scene's by
// default).
std::string KeysHelpText(double step);
std::string KeysHelpText();

// Runs the command bound to `key` with Ctrl held or not; false when no
// command takes that key so.
bool RunKey(TForm1& form, std::uint16_t key, bool ctrl, bool shift = false);
