// What windowed controls and the window system say to each other: the
// messages, the parameters a window is made with, the client that a window
// reports to, and the window system that controls ask for windows.
//
// The component layer makes no windows itself: the layer that has a display
// installs a window system (SetWindowSystem, when that layer starts). Without
// one, a windowed control cannot get a window: asking for one raises
// Exception.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include "win/window.h"

#include <cstdint>

// A window message as the component layer sees it: number, two parameters
// and the result written back by a handler.
struct TMessage {
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// Window-creation parameters, filled by CreateParams before a window is made.
struct TCreateParams {
    AnsiString Caption;
    std::uint32_t Style = 0;
    std::uint32_t ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    std::uint32_t WindowClassStyle = 0;
    // The icon the window system shows for a top-level window, 0x00RRGGBB
    // pixels (shown opaque); none when empty.
    PixelSurface Icon;
};

// Raised by the message loop when the X server has gone away: nothing more
// can be shown, and the program is expected to end.
class EDisplayLost : public Exception {
public:
    EDisplayLost() : Exception("the X display went away (the connection to its server was lost)") {}
};

// Window and class styles the component layer passes on: the window layer's own.
using win::CS_HREDRAW;
using win::CS_OWNDC;
using win::CS_VREDRAW;
using win::WS_CHILD;
using win::WS_CLIPCHILDREN;
using win::WS_CLIPSIBLINGS;
using win::WS_MAXIMIZEBOX;
using win::WS_OVERLAPPEDWINDOW;
using win::WS_THICKFRAME;
using win::WS_VISIBLE;

// What mouse input a window reports.
enum class TMouseAction { Move, Down, Up };

// The object a window stands for. The backend calls these from the window's
// procedure; they run on the user-interface thread.
class WindowClient {
public:
    // The window with this handle now stands for the client (it is being made).
    virtual void WindowAttached(std::uintptr_t handle) = 0;
    // The window with this handle is gone.
    virtual void WindowDetached(std::uintptr_t handle) = 0;
    // A message for the window. What the client does not handle itself it
    // passes to WindowBackend::DefaultHandling.
    virtual void WindowMessage(TMessage& message) = 0;
    // The size of the client area, which painting covers.
    virtual void WindowClientSize(int& width, int& height) const = 0;
    // Paints the client area on the canvas.
    virtual void WindowPaint(TCanvas& canvas) = 0;
    // The window's client area has this size now.
    virtual void WindowResized(int clientWidth, int clientHeight) = 0;
    // Mouse input at (x, y) of the client area.
    virtual void WindowMouse(TMouseAction action, TMouseButton button, const TShiftState& shift, int x, int y) = 0;
    // A turn of the mouse wheel with the pointer at (x, y) of the client area.
    virtual void WindowMouseWheel(const TShiftState& shift, int delta, int x, int y) = 0;
    // A key pressed while the window has the keyboard focus: its
    // virtual-key code and the Shift, Ctrl and Alt keys held with it.
    virtual void WindowKeyDown(std::uint16_t key, const TShiftState& shift) = 0;
    // Palette news (told to top-level windows only) for the windows inside;
    // the result answers the message.
    virtual std::intptr_t WindowPaletteNews(const TMessage& message) = 0;
    // The user asks the window to close.
    virtual void WindowCloseRequested() = 0;

protected:
    ~WindowClient() = default;
};

// The windows that windowed controls ask for, by handle (zero: no window).
class WindowSystem {
public:
    // Makes a window for the client; the client hears its handle through
    // WindowAttached before this returns. Zero on failure.
    virtual std::uintptr_t Create(WindowClient& client, const TCreateParams& params, std::uintptr_t parent) = 0;
    virtual void Destroy(std::uintptr_t handle) = 0;
    // What a window does with a message its client leaves alone.
    virtual void DefaultHandling(std::uintptr_t handle, TMessage& message) = 0;
    // Sends a message to a window at once; returns its result.
    virtual std::intptr_t Send(std::uintptr_t handle, const TMessage& message) = 0;
    virtual void Invalidate(std::uintptr_t handle) = 0;
    // Paints now whatever is invalid.
    virtual void Update(std::uintptr_t handle) = 0;
    // Invalidates the client rectangle [left, right) x [top, bottom) and
    // paints now whatever is invalid.
    virtual void UpdateRect(std::uintptr_t handle, int left, int top, int right, int bottom) = 0;
    virtual void Show(std::uintptr_t handle, bool visible) = 0;
    virtual void Move(std::uintptr_t handle, int x, int y, int clientWidth, int clientHeight) = 0;
    virtual void Raise(std::uintptr_t handle) = 0;
    // A buffer of the window's client size for drawing outside painting;
    // null when there is no such window.
    virtual PixelSurface* BackBuffer(std::uintptr_t handle) = 0;

protected:
    ~WindowSystem() = default;
};

// Installs the window system that windowed controls use from now on (null:
// none). It must outlive every window made through it.
void SetWindowSystem(WindowSystem* system);
