// The modal message box, drawn with the software canvas and presented into
// a top-level window of its own: a dialog owned by the program's window,
// centred on it, with the text laid out in columns at its tabs and wrapped
// at word boundaries so that all of it shows.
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
// Text lines longer than this wrap, unless the wrapped text would then be
// taller than the screen: it is given the screen's width instead.
constexpr int kPreferredTextWidth = 568;
// Room left around the box on the screen for a window manager's frame.
constexpr int kScreenAllowance = 48;
// The message font: 9 points at the 96 pixels per inch the layout is made for.
constexpr int kFontHeight = -12;
// Tab stops are this many average character widths apart.
constexpr int kTabStopChars = 8;

// A piece of text at a horizontal position of its line.
struct Piece {
    int x = 0;
    AnsiString text;
};
using Line = std::vector<Piece>;

std::vector<AnsiString> Split(const AnsiString& text, char separator)
{
    std::vector<AnsiString> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == AnsiString::npos ? AnsiString::npos : at - start));
        if (at == AnsiString::npos)
            return parts;
        start = at + 1;
    }
}

// Where each tab-separated column starts: at the first tab stop past the
// widest cell of the column before it (with a space's room), so that the
// cells of every line line up.
std::vector<int> ColumnStarts(TCanvas& c, const std::vector<std::vector<AnsiString>>& rows)
{
    const int tabWidth = kTabStopChars * c.TextWidth("x");
    const int spaceWidth = c.TextWidth(" ");
    std::vector<int> starts{0};
    for (std::size_t column = 1;; ++column) {
        int end = -1;
        for (const auto& cells : rows) {
            if (cells.size() > column)
                end = std::max(end, starts[column - 1] + c.TextWidth(cells[column - 1]));
        }
        if (end < 0)
            return starts;
        const int room = end + spaceWidth;
        starts.push_back(tabWidth > 0 ? (room + tabWidth - 1) / tabWidth * tabWidth : room);
    }
}

// Breaks `text` into lines no wider than `width`, at spaces where it can;
// a word wider than a whole line is broken between characters.
std::vector<AnsiString> Wrap(TCanvas& c, const AnsiString& text, int width)
{
    std::vector<AnsiString> out;
    AnsiString line;
    const auto fits = [&](const AnsiString& s) { return c.TextWidth(s) <= width; };
    for (AnsiString word : Split(text, ' ')) {
        const AnsiString joined = line.empty() ? word : line + " " + word;
        if (fits(joined) || (line.empty() && word.empty())) {
            line = joined;
            continue;
        }
        if (!line.empty())
            out.push_back(line);
        line.clear();
        while (!word.empty() && !fits(word)) {
            std::size_t n = 1;
            while (n < word.size() && fits(word.substr(0, n + 1)))
                ++n;
            out.push_back(word.substr(0, n));
            word.erase(0, n);
        }
        line = word;
    }
    out.push_back(line);
    return out;
}

// The text's lines with their cells at their columns, the last cell of each
// line wrapped within `width`.
std::vector<Line> LayOut(TCanvas& c, const std::vector<std::vector<AnsiString>>& rows, const std::vector<int>& starts,
                         int width)
{
    std::vector<Line> lines;
    for (const auto& cells : rows) {
        Line first;
        for (std::size_t i = 0; i + 1 < cells.size(); ++i)
            first.push_back({starts[i], cells[i]});
        const int x = starts[cells.size() - 1];
        const std::vector<AnsiString> wrapped = Wrap(c, cells.back(), std::max(width - x, 1));
        first.push_back({x, wrapped.front()});
        lines.push_back(std::move(first));
        for (std::size_t i = 1; i < wrapped.size(); ++i)
            lines.push_back(Line{{x, wrapped[i]}});
    }
    return lines;
}

int TextWidthOf(TCanvas& c, const std::vector<Line>& lines)
{
    int width = 0;
    for (const Line& line : lines)
        for (const Piece& p : line)
            width = std::max(width, p.x + c.TextWidth(p.text));
    return width;
}

struct Dialog {
    std::vector<Line> lines;
    PixelSurface surface;
    TRect button;
    int lineHeight = 0;
    bool pressed = false;
    bool done = false;

    static void SetFont(TCanvas& c)
    {
        c.Font()->Name = "MS Sans Serif";
        c.Font()->Height = kFontHeight;
        c.Font()->Color = clWindowText;
    }

    int HeightFor(std::size_t lineCount) const
    {
        return kMargin + lineHeight * static_cast<int>(lineCount) + kGap + kButtonHeight + kMargin;
    }

    void Layout(const AnsiString& text, int screenWidth, int screenHeight)
    {
        std::vector<std::vector<AnsiString>> rows;
        for (const AnsiString& line : Split(text, '\n'))
            rows.push_back(Split(line, '\t'));
        surface.Resize(1, 1);
        SurfaceCanvas measure(surface);
        SetFont(measure);
        lineHeight = measure.TextHeight("Ag");
        const std::vector<int> starts = ColumnStarts(measure, rows);

        const int widest = std::max(screenWidth - kScreenAllowance - 2 * kMargin, 1);
        const int tallest = screenHeight - kScreenAllowance;
        lines = LayOut(measure, rows, starts, std::min(kPreferredTextWidth, widest));
        if (HeightFor(lines.size()) > tallest)
            lines = LayOut(measure, rows, starts, widest);

        const int width = std::max(TextWidthOf(measure, lines) + 2 * kMargin, kMinWidth);
        const int height = HeightFor(lines.size());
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
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (const Piece& p : lines[i])
                c.TextOut(kMargin + p.x, kMargin + static_cast<int>(i) * lineHeight, p.text);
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

// Centred on the owner's client area, or on the screen without an owner;
// kept on the screen.
void Place(win::WindowSpec& spec, win::HWND owner, int screenWidth, int screenHeight)
{
    win::RECT area{0, 0, screenWidth, screenHeight};
    if (owner)
        win::GetWindowRect(owner, &area);
    const int x = area.left + (area.right - area.left - spec.width) / 2;
    const int y = area.top + (area.bottom - area.top - spec.height) / 2;
    spec.x = std::max(0, std::min(x, screenWidth - spec.width));
    spec.y = std::max(0, std::min(y, screenHeight - spec.height));
}

}  // namespace

void RunMessageDialog(const AnsiString& text, const AnsiString& caption, std::uintptr_t owner)
{
    const win::HWND ownerWindow(owner);
    const bool owned = ownerWindow && win::IsWindow(ownerWindow);
    const int screenWidth = win::GetScreenWidth();
    const int screenHeight = win::GetScreenHeight();
    Dialog dialog;
    dialog.Layout(text, screenWidth, screenHeight);
    win::WindowSpec spec;
    spec.proc = DialogProc;
    spec.user_data = &dialog;
    spec.caption = caption.c_str();
    spec.style = win::WS_CAPTION | win::WS_SYSMENU;
    spec.ex_style = win::WS_EX_DLGMODALFRAME;
    spec.width = dialog.surface.width;
    spec.height = dialog.surface.height;
    spec.parent = owned ? ownerWindow : win::HWND();
    Place(spec, spec.parent, screenWidth, screenHeight);
    const win::HWND hwnd = win::CreateWindow(spec);
    if (!hwnd)
        return;
    win::ShowWindow(hwnd, win::SW_SHOW);
    win::SetFocus(hwnd);
    win::RunModalLoop(hwnd, [&dialog] { return dialog.done; });
    if (win::IsWindow(hwnd))
        win::DestroyWindow(hwnd);
}
