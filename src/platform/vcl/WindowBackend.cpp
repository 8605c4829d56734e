// Windows of windowed objects over the platform's window layer: creation,
// the window procedure that reports messages to the clients (painting, sizes,
// mouse, keys, palette news, close requests), painting into a
// back buffer that is then presented, the message loop's steps and modal
// message boxes.
#include "WindowBackend.h"

#include "MessageDialog.h"
#include "SurfaceCanvas.h"
#include "win/display_lost.h"

#include <cstdio>
#include <map>

namespace {

// The per-window state the backend keeps beside the client.
struct WindowRecord {
    WindowClient* client = nullptr;
    PixelSurface backBuffer;
    // Drawn on outside painting (through a control's canvas): the next
    // paint presents it even when the paint itself draws nothing.
    bool backBufferDrawn = false;
    // The paint under way was asked for a part of the window only
    // (UpdateRect): only that part goes to the screen.
    bool presentPartOnly = false;
};

std::map<std::uintptr_t, WindowRecord>& Records()
{
    // Never destroyed: forms owned by static objects (the application) are
    // destroyed after function-local statics made later, and their windows
    // still look their records up then.
    static auto* records = new std::map<std::uintptr_t, WindowRecord>;
    return *records;
}

WindowRecord* RecordOf(win::HWND hwnd)
{
    auto it = Records().find(hwnd.value());
    return it == Records().end() ? nullptr : &it->second;
}

WindowBackend::ExceptionHandler& ExceptionHook()
{
    static WindowBackend::ExceptionHandler handler;
    return handler;
}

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

void SizeBackBuffer(WindowRecord& record)
{
    int w = 0;
    int h = 0;
    record.client->WindowClientSize(w, h);
    if (record.backBuffer.width != w || record.backBuffer.height != h)
        record.backBuffer.Resize(w, h);
}

void PaintClient(win::HWND hwnd, WindowRecord& record)
{
    win::PAINTSTRUCT ps;
    win::BeginPaint(hwnd, &ps);
    SizeBackBuffer(record);
    SurfaceCanvas canvas(record.backBuffer);
    record.client->WindowPaint(canvas);
    // A client that paints without the canvas (OpenGL) keeps what it drew.
    const bool drawn = canvas.Used() || record.backBufferDrawn;
    record.backBufferDrawn = false;
    // A paint asked for a part of the window presents only what was
    // invalid (the rest of the buffer is what the screen already shows);
    // any other paint presents the whole buffer.
    const PixelSurface& b = record.backBuffer;
    int left = 0, top = 0, right = b.width, bottom = b.height;
    if (record.presentPartOnly) {
        left = std::max(0, static_cast<int>(ps.rcPaint.left));
        top = std::max(0, static_cast<int>(ps.rcPaint.top));
        right = std::min(b.width, static_cast<int>(ps.rcPaint.right));
        bottom = std::min(b.height, static_cast<int>(ps.rcPaint.bottom));
    }
    if (drawn && left < right && top < bottom)
        win::PresentPixels(hwnd, left, top, right - left, bottom - top,
                           b.pixels.data() + static_cast<std::size_t>(top) * b.width + left,
                           static_cast<std::size_t>(b.width) * 4);
    win::EndPaint(hwnd, &ps);
}

// The Shift, Ctrl and Alt keys held with the key being handled.
TShiftState ShiftFromKeyState()
{
    TShiftState s;
    if (win::GetKeyState(static_cast<int>(win::VK_SHIFT)) < 0)
        s.insert(ssShift);
    if (win::GetKeyState(static_cast<int>(win::VK_CONTROL)) < 0)
        s.insert(ssCtrl);
    if (win::GetKeyState(static_cast<int>(win::VK_MENU)) < 0)
        s.insert(ssAlt);
    return s;
}

// Mouse input, reported to the client in its client coordinates.
void ReportMouse(win::HWND hwnd, WindowClient& client, const TMessage& m)
{
    const int x = win::GET_X_LPARAM(m.LParam);
    const int y = win::GET_Y_LPARAM(m.LParam);
    const TShiftState shift = ShiftFromKeys(m.WParam);
    switch (m.Msg) {
    case win::WM_MOUSEMOVE:
        client.WindowMouse(TMouseAction::Move, mbLeft, shift, x, y);
        break;
    case win::WM_LBUTTONDOWN:
        client.WindowMouse(TMouseAction::Down, mbLeft, shift, x, y);
        break;
    case win::WM_RBUTTONDOWN:
        client.WindowMouse(TMouseAction::Down, mbRight, shift, x, y);
        break;
    case win::WM_MBUTTONDOWN:
        client.WindowMouse(TMouseAction::Down, mbMiddle, shift, x, y);
        break;
    case win::WM_LBUTTONUP:
        client.WindowMouse(TMouseAction::Up, mbLeft, shift, x, y);
        break;
    case win::WM_RBUTTONUP:
        client.WindowMouse(TMouseAction::Up, mbRight, shift, x, y);
        break;
    case win::WM_MBUTTONUP:
        client.WindowMouse(TMouseAction::Up, mbMiddle, shift, x, y);
        break;
    case win::WM_MOUSEWHEEL: {
        // The keys in the low word, the signed turn in the high word, the
        // pointer in screen coordinates.
        win::POINT p{x, y};
        if (!win::ScreenToClient(hwnd, &p))
            break;
        const auto delta = static_cast<std::int16_t>((static_cast<std::uintptr_t>(m.WParam) >> 16) & 0xFFFF);
        client.WindowMouseWheel(ShiftFromKeys(m.WParam & 0xFFFF), delta, p.x, p.y);
        break;
    }
    default:
        break;
    }
}

win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam)
{
    WindowRecord* record = RecordOf(hwnd);
    if (!record) {
        auto* client = static_cast<WindowClient*>(win::GetWindowUserData(hwnd));
        if (!client)
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        record = &Records()[hwnd.value()];
        record->client = client;
    }
    WindowClient& client = *record->client;
    if (msg == win::WM_CREATE)
        client.WindowAttached(hwnd.value());
    TMessage m{msg, wParam, lParam, 0};
    try {
        client.WindowMessage(m);
    } catch (const std::exception& e) {
        // An exception that escapes a handler is reported; the window stays open.
        if (ExceptionHook())
            ExceptionHook()(e);
        else
            std::fprintf(stderr, "%s\n", e.what());
    }
    if (msg == win::WM_NCDESTROY) {
        client.WindowDetached(hwnd.value());
        Records().erase(hwnd.value());
    }
    return m.Result;
}

void SetIcon(win::HWND hwnd, const PixelSurface& icon)
{
    std::vector<std::uint32_t> argb(icon.pixels.size());
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | icon.pixels[i];
    win::SetWindowIcon(hwnd, icon.width, icon.height, argb.data());
}

}  // namespace

std::uintptr_t WindowBackend::Create(WindowClient& client, const TCreateParams& params, std::uintptr_t parent)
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
    spec.parent = win::HWND(parent);
    // The window procedure binds the window to the client at its first
    // message (WM_CREATE arrives before CreateWindow returns).
    spec.user_data = &client;
    const win::HWND hwnd = win::CreateWindow(spec);
    // At once, before anything else is made: the window may be on screen already.
    if (hwnd && !params.Icon.pixels.empty())
        SetIcon(hwnd, params.Icon);
    return hwnd.value();
}

void WindowBackend::Destroy(std::uintptr_t handle)
{
    // The client hears of it at the window's last message.
    if (handle)
        win::DestroyWindow(win::HWND(handle));
}

void WindowBackend::DefaultHandling(std::uintptr_t handle, TMessage& m)
{
    const win::HWND hwnd(handle);
    WindowRecord* record = RecordOf(hwnd);
    switch (m.Msg) {
    case win::WM_PAINT:
        if (record)
            PaintClient(hwnd, *record);
        return;
    case win::WM_SIZE:
        if (record)
            record->client->WindowResized(win::LOWORD(static_cast<std::uintptr_t>(m.LParam)),
                                          win::HIWORD(static_cast<std::uintptr_t>(m.LParam)));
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
    case win::WM_MOUSEWHEEL:
        if (record)
            ReportMouse(hwnd, *record->client, m);
        return;
    case win::WM_KEYDOWN:
        if (record)
            record->client->WindowKeyDown(static_cast<std::uint16_t>(m.WParam), ShiftFromKeyState());
        return;
    case win::WM_QUERYNEWPALETTE:
    case win::WM_PALETTECHANGED:
        // The window system tells top-level windows; windows with palettes
        // of their own sit inside them.
        if (record)
            m.Result = record->client->WindowPaletteNews(m);
        return;
    case win::WM_CLOSE:
        if (record)
            record->client->WindowCloseRequested();
        return;
    default:
        m.Result = win::DefWindowProc(hwnd, m.Msg, m.WParam, m.LParam);
        return;
    }
}

std::intptr_t WindowBackend::Send(std::uintptr_t handle, const TMessage& m)
{
    return win::SendMessage(win::HWND(handle), m.Msg, m.WParam, m.LParam);
}

void WindowBackend::Invalidate(std::uintptr_t handle) { win::InvalidateRect(win::HWND(handle), nullptr, win::FALSE); }

void WindowBackend::Update(std::uintptr_t handle)
{
    const win::HWND hwnd(handle);
    win::InvalidateRect(hwnd, nullptr, win::FALSE);
    win::UpdateWindow(hwnd);
}

void WindowBackend::UpdateRect(std::uintptr_t handle, int left, int top, int right, int bottom)
{
    const win::HWND hwnd(handle);
    const win::RECT rect{left, top, right, bottom};
    win::InvalidateRect(hwnd, &rect, win::FALSE);
    WindowRecord* record = RecordOf(hwnd);
    if (record)
        record->presentPartOnly = true;
    win::UpdateWindow(hwnd);
    if ((record = RecordOf(hwnd)))
        record->presentPartOnly = false;
}

void WindowBackend::Show(std::uintptr_t handle, bool visible)
{
    win::ShowWindow(win::HWND(handle), visible ? win::SW_SHOW : win::SW_HIDE);
}

void WindowBackend::Move(std::uintptr_t handle, int x, int y, int clientWidth, int clientHeight)
{
    win::MoveWindow(win::HWND(handle), x, y, clientWidth, clientHeight, win::TRUE);
}

void WindowBackend::Raise(std::uintptr_t handle)
{
    win::SetWindowPos(win::HWND(handle), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
}

PixelSurface* WindowBackend::BackBuffer(std::uintptr_t handle)
{
    WindowRecord* record = RecordOf(win::HWND(handle));
    if (!record)
        return nullptr;
    SizeBackBuffer(*record);
    record->backBufferDrawn = true;
    return &record->backBuffer;
}

void WindowBackend::SetExceptionHandler(ExceptionHandler handler) { ExceptionHook() = std::move(handler); }

bool WindowBackend::DisplayAvailable() { return win::OpenDisplay() != win::FALSE; }

bool WindowBackend::DisplayLost() { return win::DisplayLost(); }

void WindowBackend::SetDisplayLostExit(DisplayLostExit exit) { win::SetDisplayLostExit(exit); }

bool WindowBackend::HandleMessage()
{
    win::MSG msg;
    const win::BOOL r = win::GetMessage(&msg, win::HWND(), 0, 0);
    if (r == 0)
        return false;
    if (r < 0)
        throw EDisplayLost();
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
    return true;
}

void WindowBackend::ProcessMessages()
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

void WindowBackend::PostQuit(int exitCode) { win::PostQuitMessage(exitCode); }

void WindowBackend::ShowMessageBox(const AnsiString& text, const AnsiString& caption, std::uintptr_t mainWindow)
{
    if (DisplayLost())
        return;
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    win::HWND owner = win::GetActiveWindow();
    if (!owner || !win::IsWindowVisible(owner))
        owner = win::HWND(mainWindow);
    if (owner && !win::IsWindowVisible(owner))
        owner = win::HWND();
    RunMessageDialog(text, caption, owner.value());
}
