// The fault switch (see fault.h).
#include "win/fault.h"

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "win/fault_hooks.h"

namespace win::fault {
namespace {

// Every call that consults the switch.
constexpr std::array<std::string_view, 16> kFaultableCalls = {
    "ChoosePixelFormat", "SetPixelFormat", "DescribePixelFormat",
    "wglCreateContext",  "wglMakeCurrent", "wglDeleteContext",
    "wglShareLists",     "SwapBuffers",    "GetDC",
    "ReleaseDC",         "CreatePalette",  "SelectPalette",
    "RealizePalette",    "DeleteObject",   "ChangeDisplaySettings",
    "LocalAlloc",
};

struct Fault {
    DWORD error = 0;
    Times times = Times::Once;
};

// One mutex guards every field, and each function below holds it for its whole read or write.
struct Switch {
    std::mutex mutex;
    // Holds at most one fault per call name. std::less<> lets take() search with a string_view
    // without building a string.
    std::map<std::string, Fault, std::less<>> faults;
    bool palettized332 = false;
    std::optional<DWORD> display_settings_flags;
};

Switch& the_switch()
{
    // Built on first use, and C++ runs that initialisation once even when threads race to it.
    static Switch s;
    return s;
}

}  // namespace

bool FailCall(std::string_view call, DWORD error, Times times)
{
    bool known = false;
    for (auto name : kFaultableCalls)
        known = known || name == call;
    if (!known)
        return false;
    Switch& s = the_switch();
    std::lock_guard lock(s.mutex);
    // A second FailCall for the same name replaces the first, so Once after EveryCall leaves a
    // single failure.
    s.faults[std::string(call)] = Fault{error, times};
    return true;
}

void DescribeNextFormatAsPalettized332()
{
    Switch& s = the_switch();
    std::lock_guard lock(s.mutex);
    s.palettized332 = true;
}

std::optional<DWORD> LastChangeDisplaySettingsFlags()
{
    Switch& s = the_switch();
    std::lock_guard lock(s.mutex);
    return s.display_settings_flags;
}

void Clear()
{
    Switch& s = the_switch();
    std::lock_guard lock(s.mutex);
    s.faults.clear();
    s.palettized332 = false;
    s.display_settings_flags.reset();
}

namespace detail {

std::optional<DWORD> take(std::string_view call)
{
    Switch& s = the_switch();
    std::lock_guard lock(s.mutex);
    auto it = s.faults.find(call);
    if (it == s.faults.end())
        return std::nullopt;
    // Copied out before the erase, which invalidates the iterator. An error of 0 still comes back
    // as an engaged optional, so it counts as a fault.
    const DWORD error = it->second.error;
    if (it->second.times == Times::Once)
        s.faults.erase(it);
    return error;
}

bool take_palettized332()
{
    Switch& s = the_switch();
    std::lock_guard lock(s.mutex);
    // Read and reset under one lock, so two threads can't both take the same request. Arming twice
    // before a read still yields one true.
    const bool on = s.palettized332;
    s.palettized332 = false;
    return on;
}

void note_display_settings_flags(DWORD flags)
{
    Switch& s = the_switch();
    std::lock_guard lock(s.mutex);
    s.display_settings_flags = flags;
}

}  // namespace detail
}  // namespace win::fault
