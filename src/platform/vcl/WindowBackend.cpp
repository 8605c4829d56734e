// Windows of windowed controls over the platform's window layer: creation,
// the window procedure that routes messages to the controls, painting into a
// back buffer that is then presented, mouse input for graphic controls, the
// message loop and modal message boxes.
#include "WindowBackend.h"

#include "BmpReader.h"
#include "Forms.h"
#include "MessageDialog.h"

#include "win/window.h"

#include <cstdio>
#include <map>

namespace {

// The per-window state the backend keeps beside the control.
struct WindowRecord {
    TWinControl* control = nullptr;
    PixelSurface backBuffer;
    // Drawn on outside painting (through the control's canvas): the next
    // paint presents it even when the paint itself draws nothing.
    bool backBufferDrawn = false;
    // The graphic control that took a mouse press; it gets every move and the
    // release until the button is let go, wherever the pointer goes.
    TControl* captured = nullptr;
};

std::map<std::uintptr_t, WindowRecord>& Records()
{
    static std::map<std::uintptr_t, WindowRecord> records;
    return records;
}

WindowRecord* RecordOf(win::HWND hwnd)
{
    auto it = Records().find(hwnd.value());
    return it == Records().end() ? nullptr : &it->second;
}

win::HWND HwndOf(const TWinControl& c) { return win::HWND(c.Handle()); }

short LowWord(std::intptr_t v) { return static_cast<short>(v & 0xFFFF); }
short HighWord(std::intptr_t v) { return static_cast<short>((v >> 16) & 0xFFFF); }

TShiftState ShiftFromKeys(win::WPARAM keys)
{
    TShiftState s;
    if (keys & win::MK_SHIFT)
        s.insert(ssShift);
    if (keys & win::MK_CONTROL)
        s.insert(ssCtrl);
    if (keys & win::MK_LBUTTON)
        s.insert(ssLeft);
    if (keys & win::MK_RBUTTON)
        s.insert(ssRight);
    if (keys & win::MK_MBUTTON)
        s.insert(ssMiddle);
    return s;
}

// A canvas over a surface owned elsewhere; the surface counts as drawn on
// once anyone asks for it.
class SurfaceCanvas : public TCanvas {
public:
    explicit SurfaceCanvas(PixelSurface& surface) : surface_(surface) {}
    PixelSurface* Surface() override
    {
        used_ = true;
        return &surface_;
    }
    bool Used() const { return used_; }

private:
    PixelSurface& surface_;
    bool used_ = false;
};

void PaintControl(TWinControl& control, win::HWND hwnd, WindowRecord& record)
{
    win::PAINTSTRUCT ps;
    win::BeginPaint(hwnd, &ps);
    const int w = control.ClientWidth();
    const int h = control.ClientHeight();
    if (record.backBuffer.width != w || record.backBuffer.height != h)
        record.backBuffer.Resize(w, h);
    SurfaceCanvas canvas(record.backBuffer);
    WindowBackend::Paint(control, canvas);
    // A control that paints without the canvas (OpenGL) keeps what it drew.
    const bool drawn = canvas.Used() || record.backBufferDrawn;
    record.backBufferDrawn = false;
    if (drawn && w > 0 && h > 0)
        win::PresentPixels(hwnd, 0, 0, w, h, record.backBuffer.pixels.data(), static_cast<std::size_t>(w) * 4);
    win::EndPaint(hwnd, &ps);
}

void Press(WindowRecord& record, TControl& target, TMouseButton button, const TShiftState& shift, int x, int y)
{
    record.captured = &target;
    target.MouseDown(button, shift, x, y);
}

void Release(WindowRecord& record, TControl& target, TMouseButton button, const TShiftState& shift, int x, int y)
{
    record.captured = nullptr;
    target.MouseUp(button, shift, x, y);
}

// Mouse input of a windowed control, handed to the graphic child under the
// pointer (or the one holding the capture) in that child's coordinates.
void RouteMouse(TWinControl& control, WindowRecord& record, const TMessage& m)
{
    const int x = LowWord(m.LParam);
    const int y = HighWord(m.LParam);
    const TShiftState shift = ShiftFromKeys(m.WParam);
    TControl* target = record.captured ? record.captured : control.ControlAtPos(x, y);
    const int cx = target == &control ? x : x - target->Left();
    const int cy = target == &control ? y : y - target->Top();
    switch (m.Msg) {
    case win::WM_MOUSEMOVE: target->MouseMove(shift, cx, cy); break;
    case win::WM_LBUTTONDOWN: Press(record, *target, mbLeft, shift, cx, cy); break;
    case win::WM_RBUTTONDOWN: Press(record, *target, mbRight, shift, cx, cy); break;
    case win::WM_MBUTTONDOWN: Press(record, *target, mbMiddle, shift, cx, cy); break;
    case win::WM_LBUTTONUP: Release(record, *target, mbLeft, shift, cx, cy); break;
    case win::WM_RBUTTONUP: Release(record, *target, mbRight, shift, cx, cy); break;
    case win::WM_MBUTTONUP: Release(record, *target, mbMiddle, shift, cx, cy); break;
    default: break;
    }
}

win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam)
{
    WindowRecord* record = RecordOf(hwnd);
    if (!record) {
        auto* c = static_cast<TWinControl*>(win::GetWindowUserData(hwnd));
        if (!c)
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        record = &Records()[hwnd.value()];
        record->control = c;
    }
    TWinControl& control = *record->control;
    if (msg == win::WM_CREATE)
        WindowBackend::SetHandle(control, hwnd.value());
    TMessage m{msg, wParam, lParam, 0};
    try {
        control.Dispatch(&m);
    } catch (const std::exception& e) {
        // An exception that escapes a handler is shown; the window stays open.
        Application->HandleException(e);
    }
    if (msg == win::WM_NCDESTROY) {
        if (control.Handle() == hwnd.value())
            WindowBackend::SetHandle(control, 0);
        Records().erase(hwnd.value());
    }
    return m.Result;
}

// Sends a message to the windowed children of `control` (whose own default
// handling passes it further down); the result is the first non-zero answer.
std::intptr_t ForwardToChildren(TWinControl& control, const TMessage& m)
{
    std::intptr_t result = 0;
    for (int i = 0; i < control.ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(control.Controls(i));
        if (!child || !child->HandleAllocated())
            continue;
        const std::intptr_t r = win::SendMessage(win::HWND(child->Handle()), m.Msg, m.WParam, m.LParam);
        if (!result)
            result = r;
    }
    return result;
}

// The application icon as 0xAARRGGBB pixels, from the embedded picture.
bool IconPixels(PixelSurface& icon)
{
    const std::vector<std::uint8_t>* bytes = FindResource("mainicon");
    return bytes && DecodeBmp(bytes->data(), bytes->size(), icon, nullptr);
}

} // namespace

void WindowBackend::Create(TWinControl& control, const TCreateParams& params)
{
    win::WindowSpec spec;
    spec.proc = WindowProc;
    spec.caption = params.Caption.c_str();
    spec.style = params.Style;
    spec.class_style = params.WindowClassStyle;
    spec.x = params.X;
    spec.y = params.Y;
    spec.width = params.Width;
    spec.height = params.Height;
    if (control.Parent()) {
        if (!control.Parent()->HandleAllocated())
            return;
        spec.parent = HwndOf(*control.Parent());
    }
    // The window procedure binds the window to the control at its first
    // message (WM_CREATE arrives before CreateWindow returns).
    spec.user_data = &control;
    const win::HWND hwnd = win::CreateWindow(spec);
    if (!hwnd)
        return;
    SetHandle(control, hwnd.value());
    if (!control.Parent()) {
        PixelSurface icon;
        if (IconPixels(icon)) {
            std::vector<std::uint32_t> argb(icon.pixels.size());
            for (std::size_t i = 0; i < argb.size(); ++i)
                argb[i] = 0xFF000000u | icon.pixels[i];
            win::SetWindowIcon(hwnd, icon.width, icon.height, argb.data());
        }
    }
}

void WindowBackend::Destroy(TWinControl& control)
{
    // The handle stays valid while WM_DESTROY is handled; the window
    // procedure clears it at the window's last message.
    const win::HWND hwnd = HwndOf(control);
    if (hwnd)
        win::DestroyWindow(hwnd);
    SetHandle(control, 0);
}

void WindowBackend::DefaultHandling(TWinControl& control, TMessage& m)
{
    const win::HWND hwnd = HwndOf(control);
    WindowRecord* record = RecordOf(hwnd);
    switch (m.Msg) {
    case win::WM_PAINT:
        if (record)
            PaintControl(control, hwnd, *record);
        return;
    case win::WM_SIZE:
        SizeFromWindow(control, LowWord(m.LParam) & 0xFFFF, HighWord(m.LParam) & 0xFFFF);
        return;
    case win::WM_ERASEBKGND:
        // Painting covers the whole client area: nothing to erase.
        m.Result = 1;
        return;
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONUP:
    case win::WM_MBUTTONDOWN:
    case win::WM_MBUTTONUP:
        if (record)
            RouteMouse(control, *record, m);
        return;
    case win::WM_QUERYNEWPALETTE:
    case win::WM_PALETTECHANGED:
        // The window system tells top-level windows; controls with palettes
        // of their own sit inside them.
        m.Result = ForwardToChildren(control, m);
        return;
    case win::WM_CLOSE:
        if (&control == Application->MainForm()) {
            control.DestroyHandle();
            win::PostQuitMessage(0);
        } else {
            control.DestroyHandle();
        }
        return;
    default:
        m.Result = win::DefWindowProc(hwnd, m.Msg, m.WParam, m.LParam);
        return;
    }
}

void WindowBackend::Invalidate(TWinControl& control) { win::InvalidateRect(HwndOf(control), nullptr, win::FALSE); }

void WindowBackend::Update(TWinControl& control)
{
    const win::HWND hwnd = HwndOf(control);
    win::InvalidateRect(hwnd, nullptr, win::FALSE);
    win::UpdateWindow(hwnd);
}

void WindowBackend::Show(TWinControl& control, bool visible)
{
    win::ShowWindow(HwndOf(control), visible ? win::SW_SHOW : win::SW_HIDE);
}

void WindowBackend::Move(TWinControl& control)
{
    win::MoveWindow(HwndOf(control), control.Left(), control.Top(), control.ClientWidth(), control.ClientHeight(), win::TRUE);
}

void WindowBackend::Raise(TWinControl& control)
{
    win::SetWindowPos(HwndOf(control), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
}

PixelSurface* WindowBackend::BackBuffer(TWinControl& control)
{
    WindowRecord* record = RecordOf(HwndOf(control));
    if (!record)
        return nullptr;
    if (record->backBuffer.width != control.ClientWidth() || record->backBuffer.height != control.ClientHeight())
        record->backBuffer.Resize(control.ClientWidth(), control.ClientHeight());
    record->backBufferDrawn = true;
    return &record->backBuffer;
}

void WindowBackend::Forget(TControl& control)
{
    for (auto& [handle, record] : Records())
        if (record.captured == &control)
            record.captured = nullptr;
}

bool WindowBackend::DisplayAvailable() { return win::OpenDisplay() != win::FALSE; }

void WindowBackend::RunMessageLoop(TApplication& app)
{
    if (!DisplayAvailable())
        throw Exception("Quellor needs an X display: none could be opened (is DISPLAY set?)");
    app.MainForm()->Show();
    win::MSG msg;
    while (!app.Terminated()) {
        const win::BOOL r = win::GetMessage(&msg, win::HWND(), 0, 0);
        if (r == 0)
            break;
        if (r < 0)
            throw Exception("the connection to the X display was lost");
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
}

void WindowBackend::ProcessMessages(TApplication&)
{
    win::MSG msg;
    while (win::PeekMessage(&msg, win::HWND(), 0, 0, win::PM_REMOVE)) {
        if (msg.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
}

void WindowBackend::ShowMessageBox(const AnsiString& text, const AnsiString& caption)
{
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    RunMessageDialog(text, caption);
}
