// Application timers over the window system's thread timers: each running
// TTimer is found again by its timer id when its tick is dispatched.
#include "Timers.h"

#include "win/window.h"

#include <algorithm>
#include <map>

namespace {

// Never destroyed: a timer may outlive the other statics (a form deleted
// at exit).
std::map<std::uintptr_t, TTimer*>& Running()
{
    static auto* running = new std::map<std::uintptr_t, TTimer*>;
    return *running;
}

void Tick(win::HWND, win::UINT, win::UINT_PTR id, win::DWORD)
{
    const auto it = Running().find(id);
    if (it != Running().end() && it->second->OnTimer)
        it->second->OnTimer();
}

}  // namespace

TTimer::~TTimer() { SetEnabled(false); }

void TTimer::SetInterval(unsigned ms)
{
    interval_ = std::max(ms, 1u);
    if (Enabled()) {
        SetEnabled(false);
        SetEnabled(true);
    }
}

void TTimer::SetEnabled(bool on)
{
    if (on == Enabled())
        return;
    if (on) {
        id_ = win::SetTimer(win::HWND{}, 0, interval_, Tick);
        if (id_)
            Running()[id_] = this;
    } else {
        win::KillTimer(win::HWND{}, id_);
        Running().erase(id_);
        id_ = 0;
    }
}
