// The bridge between windowed objects and the window system: makes and
// destroys their windows, reports what happens to a window to the object it
// stands for (its client), paints through a back buffer that is then
// presented, and runs the message queue.
//
// The backend reports and the client decides: a close request, a new size,
// mouse input and palette news go to the client, which acts on them; an
// exception that escapes a client's handler goes to the handler that the
// application installs. Windowed controls reach it as their window system
// (see Desktop.h).
#pragma once

#include "WindowClient.h"

#include <cstdint>
#include <exception>
#include <functional>

class WindowBackend {
public:
    // Makes a window for the client; the client hears its handle through
    // WindowAttached before this returns. Zero on failure.
    static std::uintptr_t Create(WindowClient& client, const TCreateParams& params, std::uintptr_t parent);
    static void Destroy(std::uintptr_t handle);
    // What a window does with a message its client leaves alone: painting,
    // sizes, mouse input, key presses and palette news are reported to the
    // client.
    static void DefaultHandling(std::uintptr_t handle, TMessage& message);
    // Sends a message to a window at once; returns its result.
    static std::intptr_t Send(std::uintptr_t handle, const TMessage& message);
    static void Invalidate(std::uintptr_t handle);
    // Paints now whatever is invalid.
    static void Update(std::uintptr_t handle);
    // Invalidates a client rectangle and paints now whatever is invalid.
    static void UpdateRect(std::uintptr_t handle, int left, int top, int right, int bottom);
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
    // The program's way out when the connection is lost where nothing can
    // return (inside the GL driver, or while the display is being opened):
    // it may only write(2) and _exit(2), and must not return. Null removes it.
    using DisplayLostExit = void (*)() noexcept;
    static void SetDisplayLostExit(DisplayLostExit exit);
    // Waits for the next message and dispatches it; false once the quit
    // message comes. Raises EDisplayLost when the display connection is lost.
    static bool HandleMessage();
    // Handles the messages waiting, then returns; a quit message stays queued.
    static void ProcessMessages();
    // Queues the quit message that ends the message loop.
    static void PostQuit(int exitCode);
    // A modal box with the text and an OK button, over the program's window
    // that has the focus, or else over `mainWindow` when it is shown; on the
    // standard error when there is no display. Once the display is lost,
    // nothing is shown: the loss ends the program, which says so itself.
    static void ShowMessageBox(const AnsiString& text, const AnsiString& caption, std::uintptr_t mainWindow);
};
