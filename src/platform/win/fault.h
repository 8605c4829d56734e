// Fault switch: a test hook for failures that this machine cannot produce
// for real (an indexed-colour display, a driver refusing to delete a
// context or release a device context).
//
// It is off unless a test turns it on; nothing else in the layer behaves
// differently for tests (it also notes the flags of display-mode changes,
// which changes nothing). A call that is told to fail does nothing except
// set the given last-error code and return its failure value, and leave
// what a real failure of that call leaves:
//
//   call                 failure value
//   ChoosePixelFormat    0
//   SetPixelFormat       FALSE
//   DescribePixelFormat  0
//   wglCreateContext     null
//   wglMakeCurrent       FALSE (the calling thread is left with no current
//                        context, as after a real failure)
//   wglDeleteContext     FALSE (the context stays alive)
//   wglShareLists        FALSE
//   SwapBuffers          FALSE
//   GetDC                null
//   ReleaseDC            0
//   CreatePalette        null
//   SelectPalette        null
//   RealizePalette       GDI_ERROR
//   DeleteObject         FALSE
//   ChangeDisplaySettings DISP_CHANGE_FAILED (no last-error code is set)
//   LocalAlloc           null
//
// The switch is process-wide and thread-safe.
#pragma once

#include <optional>
#include <string_view>

#include "win/types.h"

namespace win::fault {

enum class Times { Once, EveryCall };

// Makes the named call fail with `error` as its last-error code, once (the
// next call only) or on every call until cleared. Returns false when the
// layer has no call of that name that can be made to fail.
bool FailCall(std::string_view call, DWORD error, Times times = Times::Once);

// The next DescribePixelFormat that fills a descriptor describes the format
// as an 8-bit RGBA format with a 3-3-2 layout (red 3 bits at shift 0, green
// 3 at shift 3, blue 2 at shift 6, no alpha) that needs a palette
// (PFD_NEED_PALETTE); its other fields are those of the real format.
void DescribeNextFormatAsPalettized332();

// The flags of the last ChangeDisplaySettings call since the switch was last
// cleared, if there was one. The layer cannot change the display mode, so
// the flags have no effect that a test of a caller could see otherwise.
std::optional<DWORD> LastChangeDisplaySettingsFlags();

// Turns every fault off and forgets what it noted.
void Clear();

// Scoped use in a test: clears every fault when it goes out of scope.
class Scope {
public:
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { Clear(); }
};

}  // namespace win::fault
