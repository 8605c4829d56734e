// The modal message box: the text, an OK button, and no input to the
// program's other windows until it is closed.
#pragma once

#include "SysUtils.h"

#include <cstdint>

// Shows the box and returns when OK is pressed (mouse, Enter, Space or
// Escape) or the box is closed. The box belongs to the top-level window
// `owner` (zero: none) and is centred on it. Needs an open display.
void RunMessageDialog(const AnsiString& text, const AnsiString& caption, std::uintptr_t owner);
