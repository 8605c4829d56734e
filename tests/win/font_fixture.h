// The fixture of the display-list font tests: a window with a GL context
// current on a real X server, fonts selected into its device context and
// released after the test, and a pixel-unit projection to read glyphs back.
#pragma once

#include "x_helpers.h"  // first: gtest before the X headers and their macros

#include <GL/gl.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "win/font.h"
#include "win/wgl_font.h"

namespace wintest {

using PixelSet = std::set<std::pair<int, int>>;

constexpr int kSide = 300;  // the drawing window, pixels

inline win::LOGFONT arial(win::LONG height, win::LONG weight = win::FW_NORMAL)
{
    win::LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::strcpy(lf.lfFaceName, "Arial");
    return lf;
}

class FontTest : public XTest {
protected:
    void SetUp() override
    {
        XTest::SetUp();
        if (HasFatalFailure())
            return;
        hwnd = window(&recorder, 40, 500, kSide, kSide, win::WS_VISIBLE, nullptr, win::CS_OWNDC);
        dc = win::GetDC(hwnd);
        win::PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = win::PFD_DRAW_TO_WINDOW | win::PFD_SUPPORT_OPENGL | win::PFD_DOUBLEBUFFER;
        pfd.cColorBits = 32;
        pfd.cDepthBits = 24;
        ASSERT_TRUE(win::SetPixelFormat(dc, win::ChoosePixelFormat(dc, &pfd), &pfd));
        // On screen at its final size before anything is drawn: a drawable that
        // changes size meanwhile loses what its back buffer held.
        ASSERT_TRUE(wait_painted(recorder));
        rc = win::wglCreateContext(dc);
        ASSERT_TRUE(rc);
        ASSERT_TRUE(win::wglMakeCurrent(dc, rc));
        glViewport(0, 0, kSide, kSide);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
    void TearDown() override
    {
        win::wglMakeCurrent(nullptr, nullptr);
        if (rc)
            win::wglDeleteContext(rc);
        for (win::HFONT f : fonts)
            if (f)
                win::DeleteObject(f);
        XTest::TearDown();
    }

    win::HFONT select(const win::LOGFONT& lf)
    {
        const win::HFONT f = win::CreateFontIndirect(&lf);
        fonts.push_back(f);
        win::SelectObject(dc, f);
        return f;
    }

    // Clears to black and sets a pixel-unit projection (origin bottom left).
    static void pixel_projection()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSide, 0, kSide, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
    }

    // Pixels of the back buffer whose red is at least `threshold`, rows upward.
    static PixelSet lit(int threshold = 128)
    {
        glFinish();
        std::vector<unsigned char> rgba(static_cast<std::size_t>(kSide) * kSide * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        PixelSet out;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (rgba[(static_cast<std::size_t>(y) * kSide + x) * 4] >= threshold)
                    out.insert({x, y});
        return out;
    }

    static std::size_t mismatches(const PixelSet& a, const PixelSet& b)
    {
        std::size_t n = 0;
        for (const auto& p : a)
            n += !b.count(p);
        for (const auto& p : b)
            n += !a.count(p);
        return n;
    }

    Recorder recorder;
    win::HWND hwnd{};
    win::HDC dc{};
    win::HGLRC rc{};
    std::vector<win::HFONT> fonts;
};

}  // namespace wintest
