// The program's way out when the X connection is lost inside the GL driver:
// the depth of driver calls per thread, the check that the server is still
// there, and the fatal-signal handlers that stand in for a driver that does
// not notice it has gone.
#include "win/display_lost.h"

#include <poll.h>
#include <signal.h>

#include <array>
#include <atomic>

#include "win/state.h"

namespace win {
namespace detail {
namespace {

std::atomic<DisplayLostExit> g_exit{nullptr};
std::atomic<int> g_connection_fd{-1};
thread_local int t_driver_depth = 0;

// The signals a driver carried on over a dead connection ends with: a null
// reply read (SIGSEGV, SIGBUS) or one of Xlib's assertions (SIGABRT).
constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGABRT};
struct sigaction g_previous[NSIG];

void on_fatal_signal(int sig, siginfo_t* info, void*)
{
    if (in_driver() && server_hung_up())
        exit_for_lost_display();
    // Not a lost display: the handling that was there before takes it. A
    // fault comes again when the instruction runs again; a signal that was
    // sent is sent again.
    sigaction(sig, &g_previous[sig], nullptr);
    if (info->si_code <= 0)
        raise(sig);
}

void install_signal_handlers()
{
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &action, &g_previous[sig]);
}

void restore_signal_handlers()
{
    for (int sig : kFatalSignals)
        sigaction(sig, &g_previous[sig], nullptr);
}

}  // namespace

bool server_hung_up() noexcept
{
    const int fd = g_connection_fd.load(std::memory_order_relaxed);
    if (fd < 0)
        return false;
    pollfd p{fd, POLLRDHUP, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool connection_gone()
{
    State& s = state();
    if (s.dpy && !s.lost && server_hung_up())
        s.lost = true;
    return s.lost;
}

DriverCall::DriverCall() : usable_(true)
{
    ++t_driver_depth;
    usable_ = state().dpy && !connection_gone();
}

DriverCall::~DriverCall() { --t_driver_depth; }

bool in_driver() noexcept { return t_driver_depth > 0 || context_current(); }

void note_connection(int fd) noexcept { g_connection_fd.store(fd, std::memory_order_relaxed); }

void exit_for_lost_display() noexcept
{
    if (const DisplayLostExit exit = g_exit.load())
        exit();
}

}  // namespace detail

DisplayLostExit SetDisplayLostExit(DisplayLostExit exit)
{
    const DisplayLostExit previous = detail::g_exit.exchange(exit);
    if (exit && !previous)
        detail::install_signal_handlers();
    else if (!exit && previous)
        detail::restore_signal_handlers();
    return previous;
}

}  // namespace win
