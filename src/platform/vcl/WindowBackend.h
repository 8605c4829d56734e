// The bridge between controls and the window system: creates and destroys
// the windows of windowed controls, routes window messages to them and
// presents what they paint.
#pragma once

#include "Controls.h"

class WindowBackend {
public:
    // Creates the control's window with the given parameters and stores its
    // handle in the control; on failure the handle stays zero.
    static void Create(TWinControl& control, const TCreateParams& params);
    static void Destroy(TWinControl& control);
    static void DefaultHandling(TWinControl& control, TMessage& message);
    static void Invalidate(TWinControl& control);
    // Paints now whatever is invalid.
    static void Update(TWinControl& control);
    static void Show(TWinControl& control, bool visible);
    static void Move(TWinControl& control);
    static void Raise(TWinControl& control);
    // A buffer of the control's client size for drawing outside painting;
    // null when the control has no window.
    static PixelSurface* BackBuffer(TWinControl& control);

    // Shows the application's main form and dispatches window messages
    // until it is closed; raises Exception when there is no display.
    static void RunMessageLoop(class TApplication& app);
    // Handles the messages waiting, then returns.
    static void ProcessMessages(class TApplication& app);
    // A control is going away: no window keeps it as its mouse target.
    static void Forget(TControl& control);
    // Whether an X display can be opened (it is opened on the first call).
    static bool DisplayAvailable();
    // A modal box with the text and an OK button.
    static void ShowMessageBox(const AnsiString& text, const AnsiString& caption);

    // Gives a control its window handle (the handle is the backend's).
    static void SetHandle(TWinControl& control, std::uintptr_t handle) { control.handle_ = handle; }
    static void Paint(TWinControl& control, TCanvas& canvas) { control.PaintWindow(canvas); }
    // The window's client area has the given size now: the control takes it
    // (keeping its frame) and runs its resize handling.
    static void SizeFromWindow(TWinControl& control, int clientWidth, int clientHeight)
    {
        control.width_ += clientWidth - control.ClientWidth();
        control.height_ += clientHeight - control.ClientHeight();
        control.Resize();
    }
};
