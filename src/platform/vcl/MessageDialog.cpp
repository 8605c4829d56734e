// The modal message box, drawn with the software canvas and presented into
// a top-level window of its own.
#include "MessageDialog.h"

#include "SurfaceCanvas.h"

#include "win/window.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kGap = 14;
constexpr int kMinWidth = 180;
constexpr int kMaxWidth = 600;

struct Dialog {
    std::vector<AnsiString> lines;
    PixelSurface surface;
    TRect button;
    bool pressed = false;
    bool done = false;

    static void SetFont(TCanvas& c)
    {
        c.Font()->Name = "MS Sans Serif";
        c.Font()->Height = -11;
        c.Font()->Color = clWindowText;
    }

    void Layout(const AnsiString& text)
    {
        std::size_t start = 0;
        while (true) {
            const std::size_t nl = text.find('\n', start);
            lines.push_back(text.substr(start, nl == AnsiString::npos ? AnsiString::npos : nl - start));
            if (nl == AnsiString::npos)
                break;
            start = nl + 1;
        }
        surface.Resize(1, 1);
        SurfaceCanvas measure(surface);
        SetFont(measure);
        int textWidth = 0;
        for (const AnsiString& l : lines)
            textWidth = std::max(textWidth, measure.TextWidth(l));
        const int lineHeight = measure.TextHeight("Ag");
        const int width = std::clamp(textWidth + 2 * kMargin, kMinWidth, kMaxWidth);
        const int height = kMargin + lineHeight * static_cast<int>(lines.size()) + kGap + kButtonHeight + kMargin;
        surface.Resize(width, height, ColorToPixel(ColorToRGB(clBtnFace)));
        button = Rect((width - kButtonWidth) / 2, height - kMargin - kButtonHeight, (width + kButtonWidth) / 2,
                      height - kMargin);
    }

    void Draw()
    {
        SurfaceCanvas c(surface);
        SetFont(c);
        c.Brush()->Style = bsSolid;
        c.Brush()->Color = clBtnFace;
        c.FillRect(Rect(0, 0, surface.width, surface.height));
        c.Brush()->Style = bsClear;
        const int lineHeight = c.TextHeight("Ag");
        for (std::size_t i = 0; i < lines.size(); ++i)
            c.TextOut(kMargin, kMargin + static_cast<int>(i) * lineHeight, lines[i]);
        c.Brush()->Style = bsSolid;
        c.Brush()->Color = clBtnFace;
        c.Pen()->Color = pressed ? clBtnShadow : cl3DDkShadow;
        c.Rectangle(button);
        c.Brush()->Style = bsClear;
        const int shift = pressed ? 1 : 0;
        const AnsiString ok = "OK";
        c.TextOut(button.Left + (button.Width() - c.TextWidth(ok)) / 2 + shift,
                  button.Top + (button.Height() - c.TextHeight(ok)) / 2 + shift, ok);
    }

    bool InButton(win::LPARAM lParam) const
    {
        const int x = win::GET_X_LPARAM(lParam);
        const int y = win::GET_Y_LPARAM(lParam);
        return x >= button.Left && x < button.Right && y >= button.Top && y < button.Bottom;
    }
};

win::LRESULT DialogProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam)
{
    auto* d = static_cast<Dialog*>(win::GetWindowUserData(hwnd));
    if (!d)
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case win::WM_PAINT: {
        win::PAINTSTRUCT ps;
        win::BeginPaint(hwnd, &ps);
        d->Draw();
        win::PresentPixels(hwnd, 0, 0, d->surface.width, d->surface.height, d->surface.pixels.data(),
                           static_cast<std::size_t>(d->surface.width) * 4);
        win::EndPaint(hwnd, &ps);
        return 0;
    }
    case win::WM_ERASEBKGND:
        return 1;
    case win::WM_LBUTTONDOWN:
        if (d->InButton(lParam)) {
            d->pressed = true;
            win::InvalidateRect(hwnd, nullptr, win::FALSE);
        }
        return 0;
    case win::WM_LBUTTONUP:
        if (d->pressed && d->InButton(lParam))
            d->done = true;
        d->pressed = false;
        win::InvalidateRect(hwnd, nullptr, win::FALSE);
        return 0;
    case win::WM_KEYDOWN:
        if (wParam == win::VK_RETURN || wParam == win::VK_SPACE || wParam == win::VK_ESCAPE)
            d->done = true;
        return 0;
    case win::WM_CLOSE:
        d->done = true;
        return 0;
    default:
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RunMessageDialog(const AnsiString& text, const AnsiString& caption)
{
    Dialog dialog;
    dialog.Layout(text);
    win::WindowSpec spec;
    spec.proc = DialogProc;
    spec.user_data = &dialog;
    spec.caption = caption.c_str();
    spec.style = win::WS_CAPTION | win::WS_SYSMENU;
    spec.width = dialog.surface.width;
    spec.height = dialog.surface.height;
    spec.x = std::max(0, (win::GetScreenWidth() - spec.width) / 2);
    spec.y = std::max(0, (win::GetScreenHeight() - spec.height) / 2);
    const win::HWND hwnd = win::CreateWindow(spec);
    if (!hwnd)
        return;
    win::ShowWindow(hwnd, win::SW_SHOW);
    win::SetFocus(hwnd);
    win::RunModalLoop(hwnd, [&dialog] { return dialog.done; });
    if (win::IsWindow(hwnd))
        win::DestroyWindow(hwnd);
}
