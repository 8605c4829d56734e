// Ending the program when its X connection is lost where nothing can return
// safely: inside the GL driver, or while the display is being opened.
//
// Everywhere else a lost connection only makes the layer's calls fail (see
// DisplayLost in window.h), and the program goes its own way out. The GL
// driver and Xlib's connection set-up do not: carried on over a dead
// connection they read replies that never came, and crash or abort. There
// the layer hands over to a function the program installs, which says what
// it has to say and ends the process.
#pragma once

namespace win {

// The program's way out on a lost display. It runs inside Xlib's I/O error
// handler or a signal handler, so it may only do what is async-signal-safe
// (write(2), _exit(2)), and it must not return.
using DisplayLostExit = void (*)() noexcept;

// Installs `exit` (null removes it) and returns the one it replaces. While
// one is installed, the layer also watches for SIGSEGV, SIGBUS and SIGABRT:
// one that comes on a thread inside the GL driver after the server has hung
// up calls `exit`; any other goes on to the handling that was there before.
// With none installed, a loss inside the driver is left to Xlib and the
// driver.
DisplayLostExit SetDisplayLostExit(DisplayLostExit exit);

namespace detail {

// Marks the calling thread as inside the GL driver while it lives. Made
// before a GLX call: when the server has already hung up, the connection is
// marked lost and usable() is false, and the caller does not enter the
// driver (a failure it can return from, instead of one it cannot).
class DriverCall {
public:
    DriverCall();
    ~DriverCall();
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;

    bool usable() const noexcept { return usable_; }

private:
    bool usable_;
};

// Whether the calling thread is in the GL driver: in a GLX call, or holding
// a current rendering context (any GL call may then talk to the server).
bool in_driver() noexcept;

// Whether the current thread has a rendering context current (wgl.cpp).
bool context_current() noexcept;

// Whether the server's end of the display connection is closed (it went
// away, or closed this client). Async-signal-safe.
bool server_hung_up() noexcept;

// Whether the connection is lost; a server found to have hung up marks it
// so first. Checked before a round trip, whose Xlib would otherwise complain
// on the standard error about the requests it can no longer send.
bool connection_gone();

// The socket of the display connection (-1 when there is none), for the
// checks that must work inside a signal handler.
void note_connection(int fd) noexcept;

// Hands over to the program's way out, if it installed one; returns when it
// did not.
void exit_for_lost_display() noexcept;

}  // namespace detail
}  // namespace win
