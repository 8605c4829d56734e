// Inside view of the fault switch: the calls that can be made to fail ask it
// here whether they should.
#pragma once

#include <optional>
#include <string_view>

#include "win/types.h"

namespace win::fault::detail {

// The error code the named call must fail with now, if the switch says so.
// Consumes a one-time fault.
std::optional<DWORD> take(std::string_view call);

// True once after DescribeNextFormatAsPalettized332.
bool take_palettized332();

// Notes the flags of a ChangeDisplaySettings call.
void note_display_settings_flags(DWORD flags);

}  // namespace win::fault::detail
