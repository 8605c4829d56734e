// The bridge between windowed objects and the window system: makes and
// destroys their windows, reports what happens to a window to the object it
// stands for (its client), paints through a back buffer that is then
// presented, and runs the message queue.
//
// The backend reports and the client decides: a close request, a new size,
// mouse input and palette news go to the client, which acts on them; an
// exception that escapes a client's handler goes to the handler that the
// application installs.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include "win/window.h"

#include <cstdint>
#include <exception>
#include <functional>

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

// Window and class styles the component layer passes on: the window layer's own.
using win::CS_HREDRAW;
using win::CS_OWNDC;
using win::CS_VREDRAW;
using win::WS_CHILD;
using win::WS_CLIPCHILDREN;
using win::WS_CLIPSIBLINGS;
using win::WS_OVERLAPPEDWINDOW;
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
    // Palette news (told to top-level windows only) for the windows inside;
    // the result answers the message.
    virtual std::intptr_t WindowPaletteNews(const TMessage& message) = 0;
    // The user asks the window to close.
    virtual void WindowCloseRequested() = 0;

protected:
    ~WindowClient() = default;
};

// Raised by the message loop when the X server has gone away: nothing more
// can be shown, and the program is expected to end.
class EDisplayLost : public Exception {
public:
    EDisplayLost() : Exception("the X display went away (the connection to its server was lost)") {}
};

class WindowBackend {
public:
    // Makes a window for the client; the client hears its handle through
    // WindowAttached before this returns. Zero on failure.
    static std::uintptr_t Create(WindowClient& client, const TCreateParams& params, std::uintptr_t parent);
    static void Destroy(std::uintptr_t handle);
    // What a window does with a message its client leaves alone: painting,
    // sizes, mouse input and palette news are reported to the client.
    static void DefaultHandling(std::uintptr_t handle, TMessage& message);
    // Sends a message to a window at once; returns its result.
    static std::intptr_t Send(std::uintptr_t handle, const TMessage& message);
    static void Invalidate(std::uintptr_t handle);
    // Paints now whatever is invalid.
    static void Update(std::uintptr_t handle);
    static void Show(std::uintptr_t handle, bool visible);
    static void Move(std::uintptr_t handle, int x, int y, int clientWidth, int clientHeight);
    static void Raise(std::uintptr_t handle);
    // A buffer of the window's client size for drawing outside painting;
    // null when there is no such window.
    static PixelSurface* BackBuffer(std::uintptr_t handle);

    // Where an exception that escapes a client's handler goes; the window
    // stays. Without a handler it is written to the standard error.
    using ExceptionHandler = std::function<void(const std::exception&)>;
    static void SetExceptionHandler(ExceptionHandler handler);

    // Whether an X display can be opened (it is opened on the first call).
    static bool DisplayAvailable();
    // Whether the connection to the X server was lost after it was opened.
    static bool DisplayLost();
    // Waits for the next message and dispatches it; false once the quit
    // message comes. Raises EDisplayLost when the display connection is lost.
    static bool HandleMessage();
    // Handles the messages waiting, then returns; a quit message stays queued.
    static void ProcessMessages();
    // Queues the quit message that ends the message loop.
    static void PostQuit(int exitCode);
    // A modal box with the text and an OK button; on the standard error when
    // there is no display. Once the display is lost, nothing is shown: the
    // loss ends the program, which says so itself.
    static void ShowMessageBox(const AnsiString& text, const AnsiString& caption);
};
