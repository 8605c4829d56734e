// The X side of the windowing layer, for platform code and tests that need
// to reach below the Win32-like calls. Brings in the Xlib headers (and their
// macros), so ordinary program code should not include it.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "win/types.h"

namespace win::x11 {

// The layer's display connection, opened on first use; null when no display
// can be opened (last error ERROR_DEVICE_NOT_AVAILABLE) or it has been lost.
Display* display();

// The X window underneath a window of the layer (0 for an invalid handle).
// It changes when SetPixelFormat re-creates the window with another visual.
::Window window_of(HWND hwnd);

// The layer's X error handler (installed when the display is opened).
int handle_x_error(Display* display, XErrorEvent* event);

// The X visual of a pixel format (0 when there is no such format).
VisualID visual_of_pixel_format(int format);

// Scoped trap for X errors around calls that may fail on the server side.
// The error handler of the layer is installed when the display is opened and
// never ends the program: an error caused by a request made while a trap is
// alive is recorded in the innermost such trap; any other error is counted
// (untrapped_error_count) and otherwise ignored.
//
//   x11::ErrorTrap trap;
//   XMapWindow(dpy, w);
//   if (!trap.ok()) return fail(trap.last_error());
class ErrorTrap {
public:
    ErrorTrap();
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request made since the trap was
    // set (XSync) and returns whether none of them failed. Once it returns
    // false, it keeps returning false.
    bool ok();
    // X error code of the first failure (Success before any).
    int error_code() const noexcept { return error_code_; }
    // Request code of the first failure.
    int request_code() const noexcept { return request_code_; }
    // The last-error code for the first failure (ERROR_SUCCESS before any).
    DWORD last_error() const noexcept;
    // ok(); when it is false, also sets the thread's last-error code.
    bool ok_or_set_last_error();

private:
    friend int handle_x_error(Display*, XErrorEvent*);
    unsigned long first_serial_ = 0;
    unsigned long synced_up_to_ = 0;  // requests below this serial have been answered
    int error_code_ = 0;
    int request_code_ = 0;
    bool failed_ = false;
};

// Errors that arrived outside any trap since the display was opened.
unsigned long untrapped_error_count();

// Last-error code for an X error code.
DWORD last_error_for_x_error(int x_error_code) noexcept;

}  // namespace win::x11
