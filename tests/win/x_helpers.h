// Helpers for the windowing tests that talk to an X server: a fixture that
// insists on a display, a window procedure that records what it receives, a
// message pump with a deadline, and a second, independent X connection that
// plays the part of the user or the window manager.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win/error.h"
#include "win/gdi.h"
#include "win/wgl.h"
#include "win/window.h"
#include "win/x11.h"

namespace wintest {

struct Received {
    win::HWND hwnd;
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
};

// Window procedure target: every message is logged; `on_message` may answer
// one instead of DefWindowProc by returning a value.
struct Recorder {
    std::vector<Received> log;
    std::function<std::optional<win::LRESULT>(win::HWND, win::UINT, win::WPARAM, win::LPARAM)> on_message;

    std::vector<Received> of(win::UINT msg) const
    {
        std::vector<Received> out;
        for (const auto& r : log) {
            if (r.msg == msg)
                out.push_back(r);
        }
        return out;
    }
    std::size_t count(win::UINT msg) const { return of(msg).size(); }
    // Message numbers in order, keeping only those in `interesting`.
    std::vector<win::UINT> sequence(std::initializer_list<win::UINT> interesting) const
    {
        std::vector<win::UINT> out;
        for (const auto& r : log) {
            for (win::UINT m : interesting) {
                if (r.msg == m)
                    out.push_back(r.msg);
            }
        }
        return out;
    }
};

inline win::LRESULT recording_proc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l)
{
    if (auto* r = static_cast<Recorder*>(win::GetWindowUserData(h))) {
        r->log.push_back({h, m, w, l});
        if (r->on_message) {
            if (auto answer = r->on_message(h, m, w, l))
                return *answer;
        }
    }
    return win::DefWindowProc(h, m, w, l);
}

inline win::HWND make_window(Recorder* recorder, int x, int y, int w, int h, win::DWORD style = win::WS_VISIBLE,
                             win::HWND parent = nullptr, win::UINT class_style = 0)
{
    win::WindowSpec spec;
    spec.proc = recording_proc;
    spec.user_data = recorder;
    spec.caption = "test";
    spec.style = style;
    spec.class_style = class_style;
    spec.x = x;
    spec.y = y;
    spec.width = w;
    spec.height = h;
    spec.parent = parent;
    return win::CreateWindow(spec);
}

// Dispatches messages until `done` holds or the deadline passes.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Display* d = win::x11::display();
    for (;;) {
        win::MSG msg;
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
            if (msg.message == win::WM_QUIT) {
                win::PostQuitMessage(static_cast<int>(msg.wParam));
                return done();
            }
            win::DispatchMessage(&msg);
            if (done())
                return true;
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (d)
            XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Dispatches whatever arrives within a short while (for checking that
// something does not happen).
inline void pump_for(std::chrono::milliseconds span)
{
    pump_until([] { return false; }, span);
}

// A connection of its own, standing for another program.
class OtherClient {
public:
    OtherClient() : d_(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;
    Display* get() const { return d_; }

private:
    Display* d_;
};

// Runs xdotool with the given arguments; true when it succeeded.
inline bool xdotool(const std::string& args)
{
    const std::string command = std::string(XDOTOOL_PATH) + " " + args + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Tests that need an X server: they fail, not skip, when there is none.
class XTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X server (run them under with-xvfb)";
        ASSERT_TRUE(win::OpenDisplay()) << "cannot open the display, error " << win::GetLastError();
    }
    void TearDown() override
    {
        win::wglMakeCurrent(nullptr, nullptr);
        // The recorders lived in the test body and are gone by now.
        for (win::HWND h : windows_) {
            if (win::IsWindow(h))
                win::SetWindowUserData(h, nullptr);
        }
        for (win::HWND h : windows_) {
            if (win::IsWindow(h))
                win::DestroyWindow(h);
        }
    }

    // A window destroyed at the end of the test.
    win::HWND window(Recorder* recorder, int x, int y, int w, int h, win::DWORD style = win::WS_VISIBLE,
                     win::HWND parent = nullptr, win::UINT class_style = 0)
    {
        win::HWND hwnd = make_window(recorder, x, y, w, h, style, parent, class_style);
        if (hwnd)
            windows_.push_back(hwnd);
        return hwnd;
    }

    // Waits until the window has been painted once (it is then on screen).
    static bool wait_painted(const Recorder& r)
    {
        return pump_until([&] { return r.count(win::WM_PAINT) > 0; });
    }

private:
    std::vector<win::HWND> windows_;
};

}  // namespace wintest
